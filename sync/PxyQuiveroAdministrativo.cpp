/*
 * Implements every back-office client method as one call to TDSAdminClient::Execute. The call
 * passes the server method's name and the arguments, packed into a QVariantList in parameter
 * order. It then reads the command accessor that matches the declared return type. Methods
 * declared void send their inputs and read nothing back. Getters read Int32, Int64, Double,
 * Boolean, Text or Stream results. Table-returning methods read TableResult, except the two whose
 * names end in Cds, which read DataSetResult.
 */
#include "PxyQuiveroAdministrativo.h"

#include "ServerMethodCommand.h"

// SetLogin and SetSenha each get their own command in the base, so calling one never rebuilds the
// other's.
void TQvrSrvDbaLoginUsuarioClient::SetLogin(const QString &Value)
{
    Execute(u"SetLogin", {Value});
}

void TQvrSrvDbaLoginUsuarioClient::SetSenha(const QString &Value)
{
    Execute(u"SetSenha", {Value});
}

// Int32Result is read straight into the int return value.
int TQvrSrvDbaLoginUsuarioClient::GetCodigoVendedor()
{
    return Execute(u"GetCodigoVendedor").Int32Result();
}

QString TQvrSrvDbaLoginUsuarioClient::GetNomeVendedor()
{
    return Execute(u"GetNomeVendedor").TextResult();
}

// This server class's GetTabelas returns text, unlike TQvrSrvDbaQvrAdmTabelasClient::GetTabelas,
// which returns a table. Each name resolves only in the method list of its own client's server
// class.
QString TQvrSrvDbaLoginUsuarioClient::GetTabelas()
{
    return Execute(u"GetTabelas").TextResult();
}

int TQvrSrvDbaLoginUsuarioClient::GetFilial()
{
    return Execute(u"GetFilial").Int32Result();
}

// The stream result is handed back by value as a QByteArray, not as a pointer into the command.
QByteArray TQvrSrvDbaLoginUsuarioClient::GetLogoRomaneio()
{
    return Execute(u"GetLogoRomaneio").StreamResult();
}

int TQvrSrvDbaLoginUsuarioClient::GetCodigoUsuario()
{
    return Execute(u"GetCodigoUsuario").Int32Result();
}

// The double result is returned unchanged, with no rounding here.
double TQvrSrvDbaLoginUsuarioClient::GetDescontoMaximo()
{
    return Execute(u"GetDescontoMaximo").DoubleResult();
}

// Boolean result with no inputs; each call runs the server method again because nothing is cached.
bool TQvrSrvDbaLoginUsuarioClient::IsLogin()
{
    return Execute(u"IsLogin").BooleanResult();
}

// Sends the date first, then ACodigoVendedor. Nothing here checks the types or the order against
// the server method's parameters, so the list order must follow its declaration.
TDataSetVirtual *TQvrSrvDbaQvrAdmClientesClient::GetClientes(double ADataUpdate, int ACodigoVendedor)
{
    return Execute(u"GetClientes", {ADataUpdate, ACodigoVendedor}).TableResult();
}

// Both values are qint64 and travel as 64-bit QVariants, so codes beyond the int range keep their
// value.
void TQvrSrvDbaQvrAdmClientesClient::SetUpdate(qint64 ClienteOrigem, qint64 ClienteQvrRep)
{
    Execute(u"SetUpdate", {ClienteOrigem, ClienteQvrRep});
}

// Returns a single Int32 for the given text. GetClientesCpfCnpj below takes the same kind of input
// but returns a table.
int TQvrSrvDbaQvrAdmClientesClient::GetClienteCpfCnpj(const QString &CpfCnpj)
{
    return Execute(u"GetClienteCpfCnpj", {CpfCnpj}).Int32Result();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmClientesClient::GetClientesCpfCnpj(const QString &ACpfCnpj)
{
    return Execute(u"GetClientesCpfCnpj", {ACpfCnpj}).TableResult();
}

// Returns nothing and reads no result from the command.
void TQvrSrvDbaQvrAdmColecoesClient::SetCodigoColecao(int Value)
{
    Execute(u"SetCodigoColecao", {Value});
}

TDataSetVirtual *TQvrSrvDbaQvrAdmColecoesClient::GetColecoes()
{
    // No inputs. If the client is the instance owner, calling GetColecoes again can end the life
    // of the previously returned table.
    return Execute(u"GetColecoes").TableResult();
}

// TQvrSrvDbaQvrAdmProdutosGradesClient, TQvrSrvDbaQvrAdmProdutosTabelasClient and
// TQvrSrvDbaQvrAdmProdutosEstoquesClient have methods of the same name. Each of those clients
// executes it against its own server class.
void TQvrSrvDbaQvrAdmProdutosClient::SetCodigoProduto(const QString &Value)
{
    Execute(u"SetCodigoProduto", {Value});
}

// The double day count is sent as is; no conversion from another date type happens here.
TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetProdutos(double DataUpdate)
{
    return Execute(u"GetProdutos", {DataUpdate}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetProdutosImagens(double DataUpdate)
{
    return Execute(u"GetProdutosImagens", {DataUpdate}).TableResult();
}

// GetProduto and GetProdutoGrade take the same code but have separate commands. Both tables can
// therefore be held at once; only a repeat of the same method replaces its table.
TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetProduto(const QString &ACodigoProduto)
{
    return Execute(u"GetProduto", {ACodigoProduto}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetProdutoGrade(const QString &ACodigoProduto)
{
    return Execute(u"GetProdutoGrade", {ACodigoProduto}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetTamanhosAll()
{
    // GetTamanhosAll sends no input while GetTamanhos sends the grade code; they are distinct
    // server methods with distinct commands.
    return Execute(u"GetTamanhosAll").TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetTamanhos(int ACodigoGrade)
{
    return Execute(u"GetTamanhos", {ACodigoGrade}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetImagens(const QString &ACodigoProduto)
{
    return Execute(u"GetImagens", {ACodigoProduto}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetProdutosInativos()
{
    return Execute(u"GetProdutosInativos").TableResult();
}

// Inputs go in the order code, then status; the bool travels as a QVariant bool.
TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetCategoriasTemp(const QString &ACodigoProduto, bool AStatus)
{
    return Execute(u"GetCategoriasTemp", {ACodigoProduto, AStatus}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosClient::GetAvisos()
{
    return Execute(u"GetAvisos").TableResult();
}

// SetUpdateCategoriaTemp and SetDeleteCategoriaTemp send no input and read no result. Nothing here
// requires any other method to run first.
void TQvrSrvDbaQvrAdmProdutosClient::SetUpdateCategoriaTemp()
{
    Execute(u"SetUpdateCategoriaTemp");
}

void TQvrSrvDbaQvrAdmProdutosClient::SetDeleteCategoriaTemp()
{
    Execute(u"SetDeleteCategoriaTemp");
}

void TQvrSrvDbaQvrAdmProdutosGradesClient::SetCodigoProduto(const QString &ACodigoProduto)
{
    Execute(u"SetCodigoProduto", {ACodigoProduto});
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosGradesClient::GetProdutoGrades(double DataUpdate)
{
    return Execute(u"GetProdutoGrades", {DataUpdate}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosGradesClient::GetProdutoGradesAcresc(const QString &ACodigoProduto)
{
    return Execute(u"GetProdutoGradesAcresc", {ACodigoProduto}).TableResult();
}

void TQvrSrvDbaQvrAdmProdutosTabelasClient::SetCodigoProduto(const QString &ACodigoProduto)
{
    Execute(u"SetCodigoProduto", {ACodigoProduto});
}

void TQvrSrvDbaQvrAdmProdutosTabelasClient::SetCodigoTabela(int ACodigoTabela)
{
    Execute(u"SetCodigoTabela", {ACodigoTabela});
}

// Tabelas goes as one text value ahead of the date.
TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosTabelasClient::GetProdutosTabelas(const QString &Tabelas, double DataUpdate)
{
    return Execute(u"GetProdutosTabelas", {Tabelas, DataUpdate}).TableResult();
}

// Reads DataSetResult instead of TableResult. The header allows a nullptr result here, so callers
// must test it before use.
TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosTabelasClient::GetProdutosTabelasCds(const QString &Tabelas, double DataUpdate)
{
    return Execute(u"GetProdutosTabelasCds", {Tabelas, DataUpdate}).DataSetResult();
}

void TQvrSrvDbaQvrAdmTabelasClient::SetCodigoTabela(int Value)
{
    Execute(u"SetCodigoTabela", {Value});
}

TDataSetVirtual *TQvrSrvDbaQvrAdmTabelasClient::GetTabelas(const QString &Tabelas)
{
    return Execute(u"GetTabelas", {Tabelas}).TableResult();
}

// Tipo and Codigo are sent as ints, in that order.
TDataSetVirtual *TQvrSrvDbaQvrAdmTelefonesClient::GetTelefones(int Tipo, int Codigo)
{
    return Execute(u"GetTelefones", {Tipo, Codigo}).TableResult();
}

// The XML goes in as text and the server's text reply comes back by value.
QString TQvrSrvXmlOrcamentosClient::SetXml(const QString &Xml)
{
    return Execute(u"SetXml", {Xml}).TextResult();
}

void TQvrSrvDbaQvrAdmPedidosClient::SetEnviarEmail(bool Value)
{
    Execute(u"SetEnviarEmail", {Value});
}

// GetOrcamentos, GetPedidos and GetReceberVencidos each take the same int and return a table
// through separate commands.
TDataSetVirtual *TQvrSrvDbaQvrAdmPedidosClient::GetOrcamentos(int Vendedor)
{
    return Execute(u"GetOrcamentos", {Vendedor}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmPedidosClient::GetPedidos(int Vendedor)
{
    return Execute(u"GetPedidos", {Vendedor}).TableResult();
}

// TQvrSrvDbaQvrAdmReceberPendentesClient has a method of the same name, but this one is executed
// against this client's own server class.
TDataSetVirtual *TQvrSrvDbaQvrAdmPedidosClient::GetReceberVencidos(int Vendedor)
{
    return Execute(u"GetReceberVencidos", {Vendedor}).TableResult();
}

void TQvrSrvDbaQvrAdmPedidosClient::SetCodigoPedidoOrcamento(int Value)
{
    Execute(u"SetCodigoPedidoOrcamento", {Value});
}

void TQvrSrvDbaQvrAdmPedidosClient::SetCodigoOrcamento(int Value)
{
    Execute(u"SetCodigoOrcamento", {Value});
}

// The bool is sent as a QVariant bool; no result is read.
void TQvrSrvDbaQvrAdmPedidosClient::SetIsOrcamentoGerado(bool Value)
{
    Execute(u"SetIsOrcamentoGerado", {Value});
}

void TQvrSrvDbaQvrAdmPedidosClient::SetListaOrcamento(const QString &Value)
{
    Execute(u"SetListaOrcamento", {Value});
}

TDataSetVirtual *TQvrSrvDbaQvrAdmPedidosClient::GetStatusPedidosMagento()
{
    return Execute(u"GetStatusPedidosMagento").TableResult();
}

// ALancamento is sent as text and no result is read, as in SetUpdateOrcamento.
void TQvrSrvDbaQvrAdmPedidosClient::SetPedidoAcrescimoUnitarioGradeTabela(const QString &ALancamento)
{
    Execute(u"SetPedidoAcrescimoUnitarioGradeTabela", {ALancamento});
}

void TQvrSrvDbaQvrAdmPedidosClient::SetUpdateOrcamento(const QString &ALancamento)
{
    Execute(u"SetUpdateOrcamento", {ALancamento});
}

TDataSetVirtual *TQvrSrvDbaQvrAdmPedidosClient::GetTiposEntregas()
{
    return Execute(u"GetTiposEntregas").TableResult();
}

void TQvrSrvDbaQvrAdmProdutosEstoquesClient::SetCodigoProduto(const QString &ACodigoProduto)
{
    Execute(u"SetCodigoProduto", {ACodigoProduto});
}

void TQvrSrvDbaQvrAdmProdutosEstoquesClient::SetCodigoUsuario(int ACodigoUsuario)
{
    Execute(u"SetCodigoUsuario", {ACodigoUsuario});
}

void TQvrSrvDbaQvrAdmProdutosEstoquesClient::SetCodigoFilial(int ACodigoFilial)
{
    Execute(u"SetCodigoFilial", {ACodigoFilial});
}

// The MGT, plain and Cds variants take the same date; only the Cds one reads DataSetResult.
TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosEstoquesClient::GetProdutoEstoquesMGT(double DataUpdate)
{
    return Execute(u"GetProdutoEstoquesMGT", {DataUpdate}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosEstoquesClient::GetProdutoEstoques(double DataUpdate)
{
    return Execute(u"GetProdutoEstoques", {DataUpdate}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmProdutosEstoquesClient::GetProdutoEstoquesCds(double DataUpdate)
{
    return Execute(u"GetProdutoEstoquesCds", {DataUpdate}).DataSetResult();
}

void TQvrSrvDbaQvrAdmUsuariosFiliaisClient::SetCodigoFilial(int Value)
{
    Execute(u"SetCodigoFilial", {Value});
}

// GetFiliais and GetLogosFiliais take the same user code, and each result belongs to its own
// command.
TDataSetVirtual *TQvrSrvDbaQvrAdmUsuariosFiliaisClient::GetFiliais(int ACodigoUsuario)
{
    return Execute(u"GetFiliais", {ACodigoUsuario}).TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmUsuariosFiliaisClient::GetLogosFiliais(int ACodigoUsuario)
{
    return Execute(u"GetLogosFiliais", {ACodigoUsuario}).TableResult();
}

void TQvrSrvDbaQvrAdmUsuariosCondPgtoClient::SetCondPgto(int Value)
{
    Execute(u"SetCondPgto", {Value});
}

TDataSetVirtual *TQvrSrvDbaQvrAdmUsuariosCondPgtoClient::GetCondPgtos(int ACodigoUsuario)
{
    return Execute(u"GetCondPgtos", {ACodigoUsuario}).TableResult();
}

void TQvrSrvDbaQvrAdmUsuariosTiposCobrancaClient::SetTipoCobranca(const QString &Value)
{
    Execute(u"SetTipoCobranca", {Value});
}

TDataSetVirtual *TQvrSrvDbaQvrAdmUsuariosTiposCobrancaClient::GetTiposCobrancas(int ACodigoUsuario)
{
    return Execute(u"GetTiposCobrancas", {ACodigoUsuario}).TableResult();
}

// Sends the text type first, then the int code; GetTelefones, by contrast, sends both as ints.
void TQvrSrvDbaQvrAdmReceberPendentesClient::SetPessoa(const QString &ATipo, int ACodigo)
{
    Execute(u"SetPessoa", {ATipo, ACodigo});
}

void TQvrSrvDbaQvrAdmReceberPendentesClient::SetListTipoCobranca(const QString &Value)
{
    Execute(u"SetListTipoCobranca", {Value});
}

TDataSetVirtual *TQvrSrvDbaQvrAdmReceberPendentesClient::GetReceberDados()
{
    return Execute(u"GetReceberDados").TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmReceberPendentesClient::GetReceberTitulos()
{
    return Execute(u"GetReceberTitulos").TableResult();
}

TDataSetVirtual *TQvrSrvDbaQvrAdmReceberPendentesClient::GetReceberVencidos(int ACodigoVendedor)
{
    return Execute(u"GetReceberVencidos", {ACodigoVendedor}).TableResult();
}

// Each configuration getter sends no input and reads one scalar. None caches its value, so every
// call runs the server method again.
bool TQvrLibCmmQvrAdmConfigClient::IsPedidoBaixaEstoqueConclusao()
{
    return Execute(u"IsPedidoBaixaEstoqueConclusao").BooleanResult();
}

bool TQvrLibCmmQvrAdmConfigClient::IsOrcamentoAdicionaProdutoIndividual()
{
    return Execute(u"IsOrcamentoAdicionaProdutoIndividual").BooleanResult();
}

QString TQvrLibCmmQvrAdmConfigClient::GetMaskValorUnitarioPedido()
{
    return Execute(u"GetMaskValorUnitarioPedido").TextResult();
}

bool TQvrLibCmmQvrAdmConfigClient::IsReceberEnvioEmail()
{
    return Execute(u"IsReceberEnvioEmail").BooleanResult();
}

// Read through Int64Result and returned unchanged as qint64.
qint64 TQvrLibCmmQvrAdmConfigClient::GetReceberEnvioEmailDias()
{
    return Execute(u"GetReceberEnvioEmailDias").Int64Result();
}

QString TQvrLibCmmQvrAdmConfigClient::GetReceberEnvioEmailTipoCobranca()
{
    return Execute(u"GetReceberEnvioEmailTipoCobranca").TextResult();
}

int TQvrLibCmmQvrAdmConfigClient::GetPedidoDiasEntrega()
{
    return Execute(u"GetPedidoDiasEntrega").Int32Result();
}

// Reads BooleanResult despite the Get prefix, as do GetPedidoAcrescimoUnitarioGradeTabela and
// GetPedidoAlteraValorUnitario.
bool TQvrLibCmmQvrAdmConfigClient::GetPedidoBloqueiaEntrega()
{
    return Execute(u"GetPedidoBloqueiaEntrega").BooleanResult();
}

bool TQvrLibCmmQvrAdmConfigClient::GetPedidoAcrescimoUnitarioGradeTabela()
{
    return Execute(u"GetPedidoAcrescimoUnitarioGradeTabela").BooleanResult();
}

bool TQvrLibCmmQvrAdmConfigClient::IsEnviarPedidoEmail()
{
    return Execute(u"IsEnviarPedidoEmail").BooleanResult();
}

int TQvrLibCmmQvrAdmConfigClient::GetSegmentoCliente()
{
    return Execute(u"GetSegmentoCliente").Int32Result();
}

bool TQvrLibCmmQvrAdmConfigClient::GetPedidoAlteraValorUnitario()
{
    return Execute(u"GetPedidoAlteraValorUnitario").BooleanResult();
}
