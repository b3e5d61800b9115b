/*
 * Builds, once, the flat list of every server method with its input kinds and result kind, and
 * serves lookups into it. build reads a nested table of classes and their methods, written with
 * UTF-16 literals and a few shared entries, and turns each method into a TServerMethod carrying
 * its class name. All keeps the list in a function-local static, so the entries never move and the
 * references and pointers handed out by All and OfClass stay valid for the rest of the program.
 */
#include "ServerMethodCatalog.h"

namespace {

using enum TRemoteKind;

// A method as written in the table; Name is a UTF-16 literal turned into a QString only when build
// flattens the table.
struct TEntry
{
    const char16_t *Name;
    std::vector<TRemoteKind> Inputs;
    TRemoteKind Result;
};

// One server class and its methods in table order, which becomes the order OfClass returns.
struct TClassEntry
{
    const char16_t *ServerClass;
    std::vector<TEntry> Methods;
};

// The entries and the nested table are local and discarded once the flat vector is returned; only
// the converted copies survive.
std::vector<TServerMethod> build()
{
    // Methods that many server classes share.
    const TEntry AfterConstruction{u"AfterConstruction", {}, None};
    // Each shared entry is copied into every class list that names it, so a class that omits one,
    // as several omit Default or AfterConstruction, has no such method.
    const TEntry Default{u"Default", {}, None};
    const TEntry Close{u"Close", {}, None};
    const TEntry SetWhere{u"SetWhere", {Boolean}, None};
    const TEntry GetMensagem{u"GetMensagem", {}, Text};
    const TEntry SetUsuarioLogado{u"SetUsuarioLogado", {Int32}, None};

    // A method name may repeat across classes, as GetReceberVencidos does, and is told apart only
    // by its class. Inputs are listed in the order the server takes them, which is the order
    // ExecuteUpdate sends its inputs.
    const std::vector<TClassEntry> classes{
        {u"TQvrSrvDbaLoginUsuario",
         {AfterConstruction, Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetLogin", {Text}, None},
          {u"SetSenha", {Text}, None},
          {u"GetCodigoVendedor", {}, Int32},
          {u"GetNomeVendedor", {}, Text},
          {u"GetTabelas", {}, Text},
          {u"GetFilial", {}, Int32},
          {u"GetLogoRomaneio", {}, Stream},
          {u"GetCodigoUsuario", {}, Int32},
          {u"GetDescontoMaximo", {}, Double},
          {u"IsLogin", {}, Boolean}}},
        {u"TQvrSrvDbaQvrAdmClientes",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"GetClientes", {DateTime, Int32}, Table},
          {u"SetUpdate", {Int64, Int64}, None},
          {u"GetClienteCpfCnpj", {Text}, Int32},
          {u"GetClientesCpfCnpj", {Text}, Table}}},
        {u"TQvrSrvDbaQvrAdmColecoes",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetCodigoColecao", {Int32}, None},
          {u"GetColecoes", {}, Table}}},
        {u"TQvrSrvDbaQvrAdmProdutos",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetCodigoProduto", {Text}, None},
          {u"GetProdutos", {DateTime}, Table},
          {u"GetProdutosImagens", {DateTime}, Table},
          {u"GetProduto", {Text}, Table},
          {u"GetProdutoGrade", {Text}, Table},
          {u"GetTamanhosAll", {}, Table},
          {u"GetTamanhos", {Int32}, Table},
          {u"GetImagens", {Text}, Table},
          {u"GetProdutosInativos", {}, Table},
          {u"GetCategoriasTemp", {Text, Boolean}, Table},
          {u"GetAvisos", {}, Table},
          {u"SetUpdateCategoriaTemp", {}, None},
          {u"SetDeleteCategoriaTemp", {}, None}}},
        {u"TQvrSrvDbaQvrAdmProdutosGrades",
         {Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetCodigoProduto", {Text}, None},
          {u"GetProdutoGrades", {DateTime}, Table},
          {u"GetProdutoGradesAcresc", {Text}, Table}}},
        {u"TQvrSrvDbaQvrAdmProdutosTabelas",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetCodigoProduto", {Text}, None},
          {u"SetCodigoTabela", {Int32}, None},
          {u"GetProdutosTabelas", {Text, DateTime}, Table},
          {u"GetProdutosTabelasCds", {Text, DateTime}, DataSet}}},
        {u"TQvrSrvDbaQvrAdmTabelas",
         {Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetCodigoTabela", {Int32}, None},
          {u"GetTabelas", {Text}, Table}}},
        {u"TQvrSrvDbaQvrAdmTelefones",
         {Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"GetTelefones", {Int32, Int32}, Table}}},
        {u"TQvrSrvXmlOrcamentos",
         {{u"SetXml", {Text}, Text},
          GetMensagem}},
        {u"TQvrSrvDbaQvrAdmPedidos",
         {AfterConstruction, Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetEnviarEmail", {Boolean}, None},
          {u"GetOrcamentos", {Int32}, Table},
          {u"GetPedidos", {Int32}, Table},
          {u"GetReceberVencidos", {Int32}, Table},
          {u"SetCodigoPedidoOrcamento", {Int32}, None},
          {u"SetCodigoOrcamento", {Int32}, None},
          {u"SetIsOrcamentoGerado", {Boolean}, None},
          {u"SetListaOrcamento", {Text}, None},
          {u"GetStatusPedidosMagento", {}, Table},
          {u"SetPedidoAcrescimoUnitarioGradeTabela", {Text}, None},
          {u"SetUpdateOrcamento", {Text}, None},
          {u"GetTiposEntregas", {}, Table}}},
        {u"TQvrSrvDbaQvrAdmProdutosEstoques",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetCodigoProduto", {Text}, None},
          {u"SetCodigoUsuario", {Int32}, None},
          {u"SetCodigoFilial", {Int32}, None},
          {u"GetProdutoEstoquesMGT", {DateTime}, Table},
          {u"GetProdutoEstoques", {DateTime}, Table},
          {u"GetProdutoEstoquesCds", {DateTime}, DataSet}}},
        {u"TQvrSrvDbaQvrAdmUsuariosFiliais",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetCodigoFilial", {Int32}, None},
          {u"GetFiliais", {Int32}, Table},
          {u"GetLogosFiliais", {Int32}, Table}}},
        {u"TQvrSrvDbaQvrAdmUsuariosCondPgto",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetCondPgto", {Int32}, None},
          {u"GetCondPgtos", {Int32}, Table}}},
        {u"TQvrSrvDbaQvrAdmUsuariosTiposCobranca",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetTipoCobranca", {Text}, None},
          {u"GetTiposCobrancas", {Int32}, Table}}},
        {u"TQvrSrvDbaQvrAdmReceberPendentes",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"SetPessoa", {Text, Int32}, None},
          {u"SetListTipoCobranca", {Text}, None},
          {u"GetReceberDados", {}, Table},
          {u"GetReceberTitulos", {}, Table},
          {u"GetReceberVencidos", {Int32}, Table}}},
        {u"TQvrLibCmmQvrAdmConfig",
         {Default, Close, SetWhere, GetMensagem, SetUsuarioLogado,
          {u"IsPedidoBaixaEstoqueConclusao", {}, Boolean},
          {u"IsOrcamentoAdicionaProdutoIndividual", {}, Boolean},
          {u"GetMaskValorUnitarioPedido", {}, Text},
          {u"IsReceberEnvioEmail", {}, Boolean},
          {u"GetReceberEnvioEmailDias", {}, Int64},
          {u"GetReceberEnvioEmailTipoCobranca", {}, Text},
          {u"GetPedidoDiasEntrega", {}, Int32},
          {u"GetPedidoBloqueiaEntrega", {}, Boolean},
          {u"GetPedidoAcrescimoUnitarioGradeTabela", {}, Boolean},
          {u"IsEnviarPedidoEmail", {}, Boolean},
          {u"GetSegmentoCliente", {}, Int32},
          {u"GetPedidoAlteraValorUnitario", {}, Boolean}}},
    };

    // Class order, then method order within each class, so the methods of one class sit together
    // in the result.
    std::vector<TServerMethod> methods;
    for (const TClassEntry &serverClass : classes) {
        for (const TEntry &entry : serverClass.Methods) {
            methods.push_back(TServerMethod{QString::fromUtf16(serverClass.ServerClass), QString::fromUtf16(entry.Name),
                                            entry.Inputs, entry.Result});
        }
    }
    return methods;
}

} // namespace

const std::vector<TServerMethod> &TServerMethodCatalog::All()
{
    // Built on the first call only, with thread-safe static initialisation; the vector is never
    // changed afterwards, so its element addresses stay fixed.
    static const std::vector<TServerMethod> methods = build();
    return methods;
}

// A linear scan of All comparing class names exactly, case included; an unknown class gives an
// empty vector.
std::vector<const TServerMethod *> TServerMethodCatalog::OfClass(QStringView serverClass)
{
    std::vector<const TServerMethod *> methods;
    for (const TServerMethod &method : All()) {
        if (method.ServerClass == serverClass)
            methods.push_back(&method);
    }
    return methods;
}
