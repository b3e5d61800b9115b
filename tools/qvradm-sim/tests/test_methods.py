import base64
import re
import unittest

from . import support
from .support import CLIENTES, DAY_ZERO, PEDIDOS, PRODUTOS, TODAY

# The server classes as the program calls them: Name(inputs)result, with
# T text, I Int32, L Int64, D Double, B Boolean, W date-time, S stream,
# R table, X dataset; no result letter for a procedure.
COMMON = "Close() SetWhere(B) GetMensagem()T SetUsuarioLogado(I)"
SIGNATURES = {
    "TQvrSrvDbaLoginUsuario": "AfterConstruction() Default() " + COMMON + " SetLogin(T) "
    "SetSenha(T) GetCodigoVendedor()I GetNomeVendedor()T GetTabelas()T GetFilial()I "
    "GetLogoRomaneio()S GetCodigoUsuario()I GetDescontoMaximo()D IsLogin()B",
    "TQvrSrvDbaQvrAdmClientes": "Default() " + COMMON + " GetClientes(WI)R SetUpdate(LL) "
    "GetClienteCpfCnpj(T)I GetClientesCpfCnpj(T)R",
    "TQvrSrvDbaQvrAdmColecoes": "Default() " + COMMON + " SetCodigoColecao(I) GetColecoes()R",
    "TQvrSrvDbaQvrAdmProdutos": "Default() " + COMMON + " SetCodigoProduto(T) "
    "GetProdutos(W)R GetProdutosImagens(W)R GetProduto(T)R GetProdutoGrade(T)R "
    "GetTamanhosAll()R GetTamanhos(I)R GetImagens(T)R GetProdutosInativos()R "
    "GetCategoriasTemp(TB)R GetAvisos()R SetUpdateCategoriaTemp() SetDeleteCategoriaTemp()",
    "TQvrSrvDbaQvrAdmProdutosGrades": COMMON + " SetCodigoProduto(T) GetProdutoGrades(W)R "
    "GetProdutoGradesAcresc(T)R",
    "TQvrSrvDbaQvrAdmProdutosTabelas": "Default() " + COMMON + " SetCodigoProduto(T) "
    "SetCodigoTabela(I) GetProdutosTabelas(TW)R GetProdutosTabelasCds(TW)X",
    "TQvrSrvDbaQvrAdmTabelas": COMMON + " SetCodigoTabela(I) GetTabelas(T)R",
    "TQvrSrvDbaQvrAdmTelefones": COMMON + " GetTelefones(II)R",
    "TQvrSrvXmlOrcamentos": "SetXml(T)T GetMensagem()T",
    "TQvrSrvDbaQvrAdmPedidos": "AfterConstruction() Default() " + COMMON + " SetEnviarEmail(B) "
    "GetOrcamentos(I)R GetPedidos(I)R GetReceberVencidos(I)R SetCodigoPedidoOrcamento(I) "
    "SetCodigoOrcamento(I) SetIsOrcamentoGerado(B) SetListaOrcamento(T) "
    "GetStatusPedidosMagento()R SetPedidoAcrescimoUnitarioGradeTabela(T) "
    "SetUpdateOrcamento(T) GetTiposEntregas()R",
    "TQvrSrvDbaQvrAdmProdutosEstoques": "Default() " + COMMON + " SetCodigoProduto(T) "
    "SetCodigoUsuario(I) SetCodigoFilial(I) GetProdutoEstoquesMGT(W)R "
    "GetProdutoEstoques(W)R GetProdutoEstoquesCds(W)X",
    "TQvrSrvDbaQvrAdmUsuariosFiliais": "Default() " + COMMON + " SetCodigoFilial(I) "
    "GetFiliais(I)R GetLogosFiliais(I)R",
    "TQvrSrvDbaQvrAdmUsuariosCondPgto": "Default() " + COMMON + " SetCondPgto(I) "
    "GetCondPgtos(I)R",
    "TQvrSrvDbaQvrAdmUsuariosTiposCobranca": "Default() " + COMMON + " SetTipoCobranca(T) "
    "GetTiposCobrancas(I)R",
    "TQvrSrvDbaQvrAdmReceberPendentes": "Default() " + COMMON + " SetPessoa(TI) "
    "SetListTipoCobranca(T) GetReceberDados()R GetReceberTitulos()R GetReceberVencidos(I)R",
    "TQvrLibCmmQvrAdmConfig": "Default() " + COMMON + " IsPedidoBaixaEstoqueConclusao()B "
    "IsOrcamentoAdicionaProdutoIndividual()B GetMaskValorUnitarioPedido()T "
    "IsReceberEnvioEmail()B GetReceberEnvioEmailDias()L GetReceberEnvioEmailTipoCobranca()T "
    "GetPedidoDiasEntrega()I GetPedidoBloqueiaEntrega()B "
    "GetPedidoAcrescimoUnitarioGradeTabela()B IsEnviarPedidoEmail()B GetSegmentoCliente()I "
    "GetPedidoAlteraValorUnitario()B",
    "DSAdmin": "GetPlatformName()T",
}
SAMPLE_INPUT = {"T": "1,2", "I": 10, "L": 501, "B": True, "W": DAY_ZERO}
WRONG_INPUT = {"T": 1, "I": "10", "L": 1.5, "B": 1, "W": "16/03/2026"}


def _signatures():
    for server_class, text in SIGNATURES.items():
        for name, inputs, result in re.findall(r"(\w+)\((\w*)\)(\w?)", text):
            yield server_class, name, inputs, result


def _is_kind(letter, value):
    return {"": lambda v: v is None,
            "T": lambda v: isinstance(v, str),
            "I": lambda v: isinstance(v, int) and not isinstance(v, bool) and abs(v) < 2**31,
            "L": lambda v: isinstance(v, int) and not isinstance(v, bool),
            "D": lambda v: isinstance(v, (int, float)) and not isinstance(v, bool),
            "B": lambda v: isinstance(v, bool),
            "S": lambda v: v is None or (isinstance(v, list) and all(0 <= b < 256 for b in v)),
            "R": lambda v: isinstance(v, dict) and "table" in v,
            "X": lambda v: v is None or (isinstance(v, dict) and "table" in v)}[letter](value)


class EveryMethodTest(unittest.TestCase):
    """All 157 methods of the sixteen classes and the session opener answer
    with the declared kind and check their inputs."""

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator()

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def test_Signatures_ReplyOfDeclaredKind(self):
        methods = list(_signatures())
        self.assertEqual(158, len(methods))
        session = self.sim.session()
        for server_class, name, inputs, result in methods:
            with self.subTest("%s.%s" % (server_class, name)):
                if "SetUsuarioLogado" in SIGNATURES[server_class]:
                    session.result(server_class, "SetUsuarioLogado", 10)
                status, reply = session.call(server_class, name,
                                             *[SAMPLE_INPUT[k] for k in inputs])
                self.assertEqual(200, status, reply)
                self.assertEqual(1 if result else 0, len(reply["result"]))
                self.assertTrue(_is_kind(result, reply["result"][0] if result else None),
                                reply["result"])
        session.close()

    def test_WrongInputs_500(self):
        session = self.sim.session()
        for server_class, name, inputs, _ in _signatures():
            with self.subTest("%s.%s" % (server_class, name)):
                too_many = [SAMPLE_INPUT[k] for k in inputs] + [1]
                self.assertEqual(500, session.call(server_class, name, *too_many)[0])
                if inputs:
                    wrong = [WRONG_INPUT[inputs[0]]] + [SAMPLE_INPUT[k] for k in inputs[1:]]
                    self.assertEqual(500, session.call(server_class, name, *wrong)[0])
        session.close()


class ReplyContentTest(unittest.TestCase):
    """The columns and values the synchronization relies on."""

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator()
        cls.session = cls.sim.session()
        for server_class in (CLIENTES, PRODUTOS, "TQvrSrvDbaQvrAdmProdutosGrades",
                             "TQvrSrvDbaQvrAdmProdutosTabelas", "TQvrSrvDbaQvrAdmTabelas",
                             "TQvrSrvDbaQvrAdmProdutosEstoques", "TQvrSrvDbaQvrAdmColecoes",
                             "TQvrSrvDbaQvrAdmReceberPendentes"):
            cls.session.result(server_class, "SetUsuarioLogado", 10)
        cls.products = cls.session.table(PRODUTOS, "GetProdutos", DAY_ZERO)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.sim.stop()

    def columns(self, server_class, name, *params):
        return list(support.column_types(self.session.result(server_class, name, *params)))

    def test_Customers_SalesmansRowsWithMainAddressPhonesAndThreeAddresses(self):
        expected = ("CLIENTE PESSOA FANTASIA RAZAO_SOCIAL CNPJ IE IM CONTATO EMAIL HTTP "
                    "OBSERVACOES VENDEDOR_UM DATA_UPDATE CLIENTE_SITUACAO LIMITE_TOTAL "
                    "LIMITE_UTILIZADO TIPO ORIGEM ENDER_LOGRAD ENDER_NUMERO ENDER_COMPLEM "
                    "ENDER_BAIRRO ENDER_NOME_CIDADE ENDER_CODIGO_CIDADE ENDER_UF ENDER_CEP")
        self.assertEqual(expected.split(), self.columns(CLIENTES, "GetClientes", DAY_ZERO, 12))
        customers = self.session.table(CLIENTES, "GetClientes", DAY_ZERO, 12)
        self.assertGreater(len(customers), 10)
        self.assertTrue(all(c["VENDEDOR_UM"] == 12 and c["TIPO"] == 1 for c in customers))
        self.assertEqual({1, 2, 3, 4, 5}, {c["CLIENTE_SITUACAO"] for c in customers})
        self.assertTrue(any(c["LIMITE_UTILIZADO"] > c["LIMITE_TOTAL"] for c in customers))
        ddd_forms = set()
        for customer in customers:
            self.assertTrue(re.fullmatch(r"\d{2}\.\d{3}-\d{3}", customer["ENDER_CEP"]))
            addresses = self.session.table(CLIENTES, "GetClientesCpfCnpj", customer["CNPJ"])
            self.assertEqual([1, 2, 3], [a["TIPO"] for a in addresses])
            phones = self.session.table("TQvrSrvDbaQvrAdmTelefones", "GetTelefones", 1,
                                        customer["CLIENTE"])
            self.assertIn(1, [p["TIPO"] for p in phones])
            self.assertTrue(all(p["ORIGEM"] == 1 for p in phones))
            ddd_forms |= {re.sub(r"\d", "9", p["DDD"]) for p in phones}
        self.assertTrue({"99", "(99)", ""} <= ddd_forms, ddd_forms)
        later = self.session.table(CLIENTES, "GetClientes", "2026-01-01 00:00:00.000", 12)
        self.assertEqual(sorted(c["CLIENTE"] for c in customers
                                if c["DATA_UPDATE"] >= "2026-01-01"),
                         sorted(c["CLIENTE"] for c in later))

    def test_SetUpdate_RecordsLinkOrRefusesUnknownCustomer(self):
        self.session.result(CLIENTES, "SetUpdate", 501, 7)
        self.assertEqual(7, self.sim.state()["links"]["501"])
        status, reply = self.session.call(CLIENTES, "SetUpdate", 99999, 8)
        self.assertEqual((500, "Cliente 99999 não cadastrado."), (status, reply["error"]))

    def test_Products_VariationsGradesAndPaddedCodes(self):
        expected = ("PRODUTO DESCRICAO UNIDADE GRADE COLECAO REFERENCIA CODIGO_COR "
                    "DESCRICAO_COR REFERENCIA_BASE ATIVO GERENCIA_ESTOQUE TIPO_ENTREGA_ITEM "
                    "TEITEM_DESCRICAO TEITEM_DIAS_ENTREGA")
        self.assertEqual(expected.split(), self.columns(PRODUTOS, "GetProdutos", DAY_ZERO))
        self.assertEqual(240, len(self.products))
        self.assertTrue(all(p["PRODUTO"] != p["PRODUTO"].strip() for p in self.products))
        bases = [p for p in self.products if p["REFERENCIA_BASE"] == "S"]
        self.assertTrue(bases)
        for base in bases:
            colours = [p for p in self.products if p["REFERENCIA"] == base["REFERENCIA"]
                       and p["REFERENCIA_BASE"] == "N"]
            self.assertGreaterEqual(len(colours), 2)
            self.assertEqual(len(colours), len({p["CODIGO_COR"] for p in colours}))
            self.assertEqual(base["REFERENCIA"], base["PRODUTO"].strip())
        self.assertEqual({"1", "2", "3", "S"}, {p["GRADE"] for p in self.products})
        self.assertEqual({0, 1, 2}, {p["GERENCIA_ESTOQUE"] for p in self.products})
        self.assertEqual({"S", "N"}, {p["ATIVO"] for p in self.products})
        for product in self.products:
            self.assertEqual(product["TIPO_ENTREGA_ITEM"] > 0,
                             product["TEITEM_DIAS_ENTREGA"] > 0)

        grades = self.session.table("TQvrSrvDbaQvrAdmProdutosGrades", "GetProdutoGrades",
                                    DAY_ZERO)
        jeans = next(p["PRODUTO"].strip() for p in self.products if p["GRADE"] == "2")
        self.assertEqual([(1, "34"), (2, "36"), (3, "38"), (4, "40"), (5, "42"), (6, "44")],
                         [(g["GRADE"], g["TAMANHO"]) for g in grades if g["PRODUTO"] == jeans])
        graded = {g["PRODUTO"] for g in grades}
        self.assertFalse(graded & {p["PRODUTO"].strip() for p in self.products
                                   if p["GRADE"] == "S"})

    def test_Collections_EndedOneNotSentButItsProductsAre(self):
        collections = self.session.table("TQvrSrvDbaQvrAdmColecoes", "GetColecoes")
        self.assertEqual([2, 3, 4, 5], [c["COLECAO"] for c in collections])
        self.assertTrue(all(c["DATA_TERMINO"] >= TODAY for c in collections))
        self.assertIn(1, {p["COLECAO"] for p in self.products})

    def test_SurchargesAndPrices_PerTableAndGradePosition(self):
        found = False
        for product in self.products:
            rows = self.session.table("TQvrSrvDbaQvrAdmProdutosGrades",
                                      "GetProdutoGradesAcresc", product["PRODUTO"].strip())
            if rows:
                found = True
                self.assertTrue(all(r["CODIGO_PRODUTO"].strip() == product["PRODUTO"].strip()
                                    and r["POSICAO_GRADE"] > 0 for r in rows))
                self.assertEqual({1, 2, 3, 4, 5}, {r["CODIGO_TABELA"] for r in rows})
                self.assertTrue(any(r["VALOR_ACRESCIMO"] > 0 for r in rows))
                self.assertTrue(all(r["VALOR_ACRESCIMO"] == 0 for r in rows
                                    if r["CODIGO_TABELA"] == 5))
        self.assertTrue(found)
        prices = self.session.table("TQvrSrvDbaQvrAdmProdutosTabelas", "GetProdutosTabelas",
                                    "2,4", DAY_ZERO)
        self.assertEqual({2, 4}, {p["TABELA"] for p in prices})
        self.assertEqual(len(self.products), len([p for p in prices if p["TABELA"] == 2]))
        self.assertTrue(all(p["VALOR"] > 0 for p in prices))
        tables = self.session.table("TQvrSrvDbaQvrAdmTabelas", "GetTabelas", "1, 3")
        self.assertEqual([(1, "Varejo"), (3, "Atacado Especial")],
                         [(t["TABELA"], t["DESCRICAO"]) for t in tables])

    def test_Stock_PerBranchAndGradePosition(self):
        table = self.session.result("TQvrSrvDbaQvrAdmProdutosEstoques", "GetProdutoEstoques",
                                    DAY_ZERO)
        self.assertEqual(["CODIGO_PRODUTO", "CODIGO_FILIAL", "SALDO_ESTOQUE"]
                         + ["ESGD%02d" % n for n in range(1, 31)],
                         list(support.column_types(table)))
        rows = support.rows(table)
        sizes = {p["PRODUTO"].strip(): {"1": 4, "2": 6, "3": 6, "S": 0}[p["GRADE"]]
                 for p in self.products}
        self.assertEqual({1, 2, 3}, {r["CODIGO_FILIAL"] for r in rows})
        for row in rows:
            size = sizes[row["CODIGO_PRODUTO"].strip()]
            self.assertTrue(all(row["ESGD%02d" % n] == 0 for n in range(size + 1, 31)))
        self.assertTrue(any(row["SALDO_ESTOQUE"] < 0 for row in rows))
        self.assertTrue(any(row["ESGD01"] < 0 for row in rows))
        maria = self.sim.session()
        maria.result("TQvrSrvDbaQvrAdmProdutosEstoques", "SetUsuarioLogado", 11)
        theirs = maria.table("TQvrSrvDbaQvrAdmProdutosEstoques", "GetProdutoEstoques",
                             DAY_ZERO)
        maria.close()
        self.assertEqual({2}, {r["CODIGO_FILIAL"] for r in theirs})

    def test_Notices_BlockingNonBlockingAndExpired(self):
        table = self.session.result(PRODUTOS, "GetAvisos")
        columns = table["table"]
        self.assertEqual([6, 26, 26, 2, 2, 3, 6], [c[1] for c in columns])
        notices = [[table[c[0]][i] for c in columns] for i in range(len(table[columns[0][0]]))]
        kinds = set()
        for _, _, product, start, end, remark, block in notices:
            self.assertIn(product, {p["PRODUTO"].strip() for p in self.products})
            self.assertLessEqual(start, end)
            self.assertNotEqual("", bytes(remark).decode("utf-8").strip())
            kinds.add((block, end >= TODAY))
        self.assertEqual({(1, True), (0, True), (0, False)}, kinds)

    def test_Pictures_Base64JpegsAndSomeEmpty(self):
        table = self.session.result(PRODUTOS, "GetProdutosImagens", DAY_ZERO)
        self.assertEqual(3, support.column_types(table)["IMAGEM144X144"])
        texts = [bytes(cell).decode("ascii").strip() for cell in table["IMAGEM144X144"]]
        self.assertIn("", texts)
        for text in {t for t in texts if t}:
            picture = base64.b64decode(text)
            self.assertEqual(b"\xff\xd8", picture[:2])
            self.assertIn(b"\x00\x90\x00\x90", picture[:200])  # 144 x 144

    def test_Branches_PaddedTextsAndLogos(self):
        expected = ("CNPJ CODIGO_FILIAL FANTASIA RAZAO_SOCIAL ENDER_LOGRADOURO ENDER_NUMERO "
                    "ENDER_COMPLEMENTO ENDER_BAIRRO ENDER_CIDADE ENDER_UF ENDER_CEP TELEFONE "
                    "FAX EMAIL HTTP")
        filiais = "TQvrSrvDbaQvrAdmUsuariosFiliais"
        self.assertEqual(expected.split(), self.columns(filiais, "GetFiliais", 10))
        branches = self.session.table(filiais, "GetFiliais", 10)
        self.assertEqual([1, 2, 3], [b["CODIGO_FILIAL"] for b in branches])
        self.assertTrue(all(len(b["ENDER_LOGRADOURO"]) == 60 for b in branches))
        self.assertEqual([2], [b["CODIGO_FILIAL"]
                               for b in self.session.table(filiais, "GetFiliais", 11)])
        self.assertEqual({"QVRREP_LOGO_ROMANEIO": 3, "CNPJ_FILIAL": 26},
                         support.column_types(self.session.result(filiais, "GetLogosFiliais", 10)))
        logos = self.session.table(filiais, "GetLogosFiliais", 10)
        self.assertEqual([b["CNPJ"] for b in branches],
                         [logo["CNPJ_FILIAL"].strip() for logo in logos])
        self.assertEqual([True, True, False],
                         [logo["QVRREP_LOGO_ROMANEIO"] is not None for logo in logos])
        self.assertEqual([0xFF, 0xD8], logos[0]["QVRREP_LOGO_ROMANEIO"][:2])
        status, reply = self.session.call(filiais, "GetFiliais", 77)
        self.assertEqual((500, "Usuário 77 não cadastrado."), (status, reply["error"]))

    def test_Receivables_OnlyOverdueTitlesOfTheSalesman(self):
        receber = "TQvrSrvDbaQvrAdmReceberPendentes"
        self.assertEqual(["CODIGO_CLIENTE", "NUMERO_DOCUMENTO", "DATA_VENCIMENTO",
                          "VALOR_RECEBER", "CODIGO_PEDIDO", "NOTA_FISCAL"],
                         self.columns(receber, "GetReceberVencidos", 12))
        overdue = self.session.table(receber, "GetReceberVencidos", 12)
        self.assertTrue(overdue)
        mine = {c["CLIENTE"] for c in self.session.table(CLIENTES, "GetClientes", DAY_ZERO, 12)}
        self.assertTrue(all(t["DATA_VENCIMENTO"] < TODAY and t["CODIGO_CLIENTE"] in mine
                            for t in overdue))
        titles = self.session.table(receber, "GetReceberTitulos")
        self.assertTrue(any(t["DATA_VENCIMENTO"] >= TODAY for t in titles))

    def test_LookupTables_AsTheUserMaySeeThem(self):
        self.assertEqual([(1, "Transportadora"), (2, "Retira na Fábrica"), (3, "Correios"),
                          (4, "Entrega Própria")],
                         [(t["TIPO_ENTREGA_ID"], t["TIPENT_DESCRICAO"])
                          for t in self.session.table(PEDIDOS, "GetTiposEntregas")])
        conditions = self.session.table("TQvrSrvDbaQvrAdmUsuariosCondPgto", "GetCondPgtos", 11)
        self.assertEqual([1, 2, 3], [c["COND_PGTO"] for c in conditions])
        self.assertEqual("À Vista", conditions[0]["DESCRICAO_COND_PGTO"])
        billing = self.session.table("TQvrSrvDbaQvrAdmUsuariosTiposCobranca",
                                     "GetTiposCobrancas", 11)
        self.assertEqual(["BOL", "PIX"], [b["TIPO_COBRANCA"] for b in billing])

    def test_Config_DefaultsAndChangedThroughControl(self):
        config = "TQvrLibCmmQvrAdmConfig"
        self.assertEqual((30, False, True), tuple(self.session.result(config, name) for name in (
            "GetPedidoDiasEntrega", "GetPedidoBloqueiaEntrega", "GetPedidoAlteraValorUnitario")))
        status, _ = self.sim.control("/sim/config", {"GetPedidoDiasEntrega": 45,
                                                     "GetPedidoBloqueiaEntrega": True})
        self.assertEqual(200, status)
        self.assertEqual(45, self.session.result(config, "GetPedidoDiasEntrega"))
        self.assertTrue(self.session.result(config, "GetPedidoBloqueiaEntrega"))
        for bad in ({"GetPedidoDiasEntrega": "45"}, {"Inexistente": 1}):
            with self.subTest(bad):
                self.assertEqual(400, self.sim.control("/sim/config", bad)[0])
        self.assertEqual(45, self.session.result(config, "GetPedidoDiasEntrega"))
        self.sim.control("/sim/config", {"GetPedidoDiasEntrega": 30,
                                         "GetPedidoBloqueiaEntrega": False})


if __name__ == "__main__":
    unittest.main()
