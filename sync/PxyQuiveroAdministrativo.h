/*
 * Declares one thin client per back-office server class. Each constructor names its server class
 * to TDSAdminClient, which loads that class's method list and throws when the connection is null
 * or the name is unknown. Every method body funnels into the base's Execute, which builds one
 * command per method and reuses it on later calls. The using-declarations decide which of the
 * base's shared methods each client publishes, and these sets differ between classes.
 */
#pragma once

#include "DSAdminClient.h"

#include <QByteArray>
#include <QString>

// Only declared here, because these declarations pass it around by pointer alone.
class TDataSetVirtual;

// The client classes of the back-office server classes, one each, named after the
// server class with "Client" added. Every method sends its inputs in declaration
// order and returns the server's result. Dates are day counts. Table and dataset
// results belong to the client's command when the client is the instance owner
// (the default) and live until that method is called again or the client is freed;
// otherwise they are the caller's to free. A dataset result may be nullptr.

class TQvrSrvDbaLoginUsuarioClient : public TDSAdminClient
{
public:
    // Passes the literal server class name to the base, which throws std::invalid_argument on a
    // null connection or an unknown name. explicit stops a bare connection pointer from converting
    // into a client, and AInstanceOwner defaults to true. This client publishes all six shared
    // methods.
    explicit TQvrSrvDbaLoginUsuarioClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaLoginUsuario"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::AfterConstruction;
    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    // SetLogin and SetSenha each run through their own command.
    void SetLogin(const QString &Value);
    void SetSenha(const QString &Value);
    int GetCodigoVendedor();
    QString GetNomeVendedor();
    // Returns text, whereas GetTabelas of TQvrSrvDbaQvrAdmTabelasClient returns a table.
    QString GetTabelas();
    int GetFilial();
    // Returned by value from the stream result.
    QByteArray GetLogoRomaneio();
    int GetCodigoUsuario();
    // Read as a double result.
    double GetDescontoMaximo();
    // Boolean result, no inputs.
    bool IsLogin();
};

class TQvrSrvDbaQvrAdmClientesClient : public TDSAdminClient
{
public:
    // Publishes the shared methods except AfterConstruction, like most clients here.
    explicit TQvrSrvDbaQvrAdmClientesClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmClientes"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    // Sends the date first and ACodigoVendedor second; the list order must match the server
    // method.
    TDataSetVirtual *GetClientes(double ADataUpdate, int ACodigoVendedor);
    // Both values are 64-bit, unlike the int codes elsewhere in this client.
    void SetUpdate(qint64 ClienteOrigem, qint64 ClienteQvrRep);
    // Int32 result; GetClientesCpfCnpj returns a table for the same kind of input.
    int GetClienteCpfCnpj(const QString &CpfCnpj);
    TDataSetVirtual *GetClientesCpfCnpj(const QString &ACpfCnpj);
};

class TQvrSrvDbaQvrAdmColecoesClient : public TDSAdminClient
{
public:
    // Same shared-method set as TQvrSrvDbaQvrAdmClientesClient.
    explicit TQvrSrvDbaQvrAdmColecoesClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmColecoes"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    void SetCodigoColecao(int Value);
    // No inputs; the table follows the ownership rule above.
    TDataSetVirtual *GetColecoes();
};

class TQvrSrvDbaQvrAdmProdutosClient : public TDSAdminClient
{
public:
    // Publishes the five shared methods other than AfterConstruction.
    explicit TQvrSrvDbaQvrAdmProdutosClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmProdutos"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    // The same method name exists on three other clients, and each sends it to its own server
    // class.
    void SetCodigoProduto(const QString &Value);
    // GetProdutos and GetProdutosImagens take the same date but run separate commands, so both
    // tables can be held at once.
    TDataSetVirtual *GetProdutos(double DataUpdate);
    TDataSetVirtual *GetProdutosImagens(double DataUpdate);
    TDataSetVirtual *GetProduto(const QString &ACodigoProduto);
    TDataSetVirtual *GetProdutoGrade(const QString &ACodigoProduto);
    // No inputs, unlike GetTamanhos, which takes ACodigoGrade.
    TDataSetVirtual *GetTamanhosAll();
    TDataSetVirtual *GetTamanhos(int ACodigoGrade);
    TDataSetVirtual *GetImagens(const QString &ACodigoProduto);
    TDataSetVirtual *GetProdutosInativos();
    // Code first, status second.
    TDataSetVirtual *GetCategoriasTemp(const QString &ACodigoProduto, bool AStatus);
    TDataSetVirtual *GetAvisos();
    // No inputs and no result, like SetDeleteCategoriaTemp.
    void SetUpdateCategoriaTemp();
    void SetDeleteCategoriaTemp();
};

class TQvrSrvDbaQvrAdmProdutosGradesClient : public TDSAdminClient
{
public:
    // Publishes Close, SetWhere, GetMensagem and SetUsuarioLogado but not Default or
    // AfterConstruction. This is the same reduced set as the Tabelas and Telefones clients.
    explicit TQvrSrvDbaQvrAdmProdutosGradesClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmProdutosGrades"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    void SetCodigoProduto(const QString &ACodigoProduto);
    // Date only; GetProdutoGradesAcresc takes the product code instead.
    TDataSetVirtual *GetProdutoGrades(double DataUpdate);
    TDataSetVirtual *GetProdutoGradesAcresc(const QString &ACodigoProduto);
};

class TQvrSrvDbaQvrAdmProdutosTabelasClient : public TDSAdminClient
{
public:
    // Publishes the five shared methods other than AfterConstruction.
    explicit TQvrSrvDbaQvrAdmProdutosTabelasClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmProdutosTabelas"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    void SetCodigoProduto(const QString &ACodigoProduto);
    void SetCodigoTabela(int ACodigoTabela);
    // The table list goes as one text value, then the date.
    TDataSetVirtual *GetProdutosTabelas(const QString &Tabelas, double DataUpdate);
    // Same inputs as GetProdutosTabelas but read through the dataset accessor, so it may return
    // nullptr.
    TDataSetVirtual *GetProdutosTabelasCds(const QString &Tabelas, double DataUpdate);
};

class TQvrSrvDbaQvrAdmTabelasClient : public TDSAdminClient
{
public:
    // Reduced shared-method set, with neither Default nor AfterConstruction.
    explicit TQvrSrvDbaQvrAdmTabelasClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmTabelas"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    void SetCodigoTabela(int Value);
    // Table result, not the text that the login client's GetTabelas returns.
    TDataSetVirtual *GetTabelas(const QString &Tabelas);
};

class TQvrSrvDbaQvrAdmTelefonesClient : public TDSAdminClient
{
public:
    // Reduced shared-method set, with neither Default nor AfterConstruction.
    explicit TQvrSrvDbaQvrAdmTelefonesClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmTelefones"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    // Two ints, Tipo then Codigo.
    TDataSetVirtual *GetTelefones(int Tipo, int Codigo);
};

class TQvrSrvXmlOrcamentosClient : public TDSAdminClient
{
public:
    // Publishes only GetMensagem of the shared methods.
    explicit TQvrSrvXmlOrcamentosClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvXmlOrcamentos"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::GetMensagem;
    // Text in, text out, with the reply returned by value.
    QString SetXml(const QString &Xml);
};

class TQvrSrvDbaQvrAdmPedidosClient : public TDSAdminClient
{
public:
    // Publishes all six shared methods, as TQvrSrvDbaLoginUsuarioClient does.
    explicit TQvrSrvDbaQvrAdmPedidosClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmPedidos"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::AfterConstruction;
    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    void SetEnviarEmail(bool Value);
    TDataSetVirtual *GetOrcamentos(int Vendedor);
    TDataSetVirtual *GetPedidos(int Vendedor);
    // Shares its name with TQvrSrvDbaQvrAdmReceberPendentesClient::GetReceberVencidos but runs on
    // this client's own server class.
    TDataSetVirtual *GetReceberVencidos(int Vendedor);
    void SetCodigoPedidoOrcamento(int Value);
    void SetCodigoOrcamento(int Value);
    void SetIsOrcamentoGerado(bool Value);
    void SetListaOrcamento(const QString &Value);
    // No inputs; table result.
    TDataSetVirtual *GetStatusPedidosMagento();
    // Both this and SetUpdateOrcamento send ALancamento as text and read no result.
    void SetPedidoAcrescimoUnitarioGradeTabela(const QString &ALancamento);
    void SetUpdateOrcamento(const QString &ALancamento);
    TDataSetVirtual *GetTiposEntregas();
};

class TQvrSrvDbaQvrAdmProdutosEstoquesClient : public TDSAdminClient
{
public:
    // Publishes the five shared methods other than AfterConstruction.
    explicit TQvrSrvDbaQvrAdmProdutosEstoquesClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmProdutosEstoques"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    void SetCodigoProduto(const QString &ACodigoProduto);
    void SetCodigoUsuario(int ACodigoUsuario);
    void SetCodigoFilial(int ACodigoFilial);
    // The MGT, plain and Cds variants take the same date; only GetProdutoEstoquesCds may return
    // nullptr.
    TDataSetVirtual *GetProdutoEstoquesMGT(double DataUpdate);
    TDataSetVirtual *GetProdutoEstoques(double DataUpdate);
    TDataSetVirtual *GetProdutoEstoquesCds(double DataUpdate);
};

class TQvrSrvDbaQvrAdmUsuariosFiliaisClient : public TDSAdminClient
{
public:
    // Publishes the five shared methods other than AfterConstruction.
    explicit TQvrSrvDbaQvrAdmUsuariosFiliaisClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmUsuariosFiliais"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    void SetCodigoFilial(int Value);
    TDataSetVirtual *GetFiliais(int ACodigoUsuario);
    // Same input as GetFiliais, with each result belonging to its own command.
    TDataSetVirtual *GetLogosFiliais(int ACodigoUsuario);
};

class TQvrSrvDbaQvrAdmUsuariosCondPgtoClient : public TDSAdminClient
{
public:
    // Publishes the five shared methods other than AfterConstruction.
    explicit TQvrSrvDbaQvrAdmUsuariosCondPgtoClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmUsuariosCondPgto"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    void SetCondPgto(int Value);
    TDataSetVirtual *GetCondPgtos(int ACodigoUsuario);
};

class TQvrSrvDbaQvrAdmUsuariosTiposCobrancaClient : public TDSAdminClient
{
public:
    // Publishes the five shared methods other than AfterConstruction.
    explicit TQvrSrvDbaQvrAdmUsuariosTiposCobrancaClient(TBackOfficeConnection *ADBXConnection,
                                                         bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmUsuariosTiposCobranca"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    void SetTipoCobranca(const QString &Value);
    TDataSetVirtual *GetTiposCobrancas(int ACodigoUsuario);
};

class TQvrSrvDbaQvrAdmReceberPendentesClient : public TDSAdminClient
{
public:
    // Publishes the five shared methods other than AfterConstruction.
    explicit TQvrSrvDbaQvrAdmReceberPendentesClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrSrvDbaQvrAdmReceberPendentes"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    // Text type first, then the int code.
    void SetPessoa(const QString &ATipo, int ACodigo);
    void SetListTipoCobranca(const QString &Value);
    TDataSetVirtual *GetReceberDados();
    TDataSetVirtual *GetReceberTitulos();
    TDataSetVirtual *GetReceberVencidos(int ACodigoVendedor);
};

class TQvrLibCmmQvrAdmConfigClient : public TDSAdminClient
{
public:
    // Publishes the five shared methods other than AfterConstruction.
    explicit TQvrLibCmmQvrAdmConfigClient(TBackOfficeConnection *ADBXConnection, bool AInstanceOwner = true)
        : TDSAdminClient(QStringLiteral("TQvrLibCmmQvrAdmConfig"), ADBXConnection, AInstanceOwner)
    {
    }

    using TDSAdminClient::Default;
    using TDSAdminClient::Close;
    using TDSAdminClient::SetWhere;
    using TDSAdminClient::GetMensagem;
    using TDSAdminClient::SetUsuarioLogado;
    // The configuration getters send no inputs and cache nothing, so each call runs its server
    // method again.
    bool IsPedidoBaixaEstoqueConclusao();
    bool IsOrcamentoAdicionaProdutoIndividual();
    QString GetMaskValorUnitarioPedido();
    bool IsReceberEnvioEmail();
    // The one getter here that returns qint64.
    qint64 GetReceberEnvioEmailDias();
    QString GetReceberEnvioEmailTipoCobranca();
    int GetPedidoDiasEntrega();
    // Boolean despite the Get prefix, as are GetPedidoAcrescimoUnitarioGradeTabela and
    // GetPedidoAlteraValorUnitario.
    bool GetPedidoBloqueiaEntrega();
    bool GetPedidoAcrescimoUnitarioGradeTabela();
    bool IsEnviarPedidoEmail();
    int GetSegmentoCliente();
    bool GetPedidoAlteraValorUnitario();
};
