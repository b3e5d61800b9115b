import itertools
import re
import unittest

from . import support
from .support import CLIENTES, PEDIDOS, PRODUTOS, XML, order_document, parse_reply


class OrderUploadTest(unittest.TestCase):
    """Order documents through SetXml: budgets, `erro` replies, de-duplication."""

    hashes = itertools.count(1)

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator("--progress", "none")
        session = cls.sim.session()
        session.result(CLIENTES, "SetUsuarioLogado", 10)
        customers = session.table(CLIENTES, "GetClientes", support.DAY_ZERO, 12)
        cls.customer = next(c for c in customers if c["CLIENTE_SITUACAO"] == 1)
        cls.blocked = next(c for c in customers if c["CLIENTE_SITUACAO"] == 5)
        session.result(PRODUTOS, "SetUsuarioLogado", 10)
        products = session.table(PRODUTOS, "GetProdutos", support.DAY_ZERO)
        for product in products:
            product["PRODUTO"] = product["PRODUTO"].strip()
        cls.shirt = next(p["PRODUTO"] for p in products if p["GRADE"] == "1"
                         and p["ATIVO"] == "S" and p["REFERENCIA_BASE"] == "N")
        cls.belt = next(p["PRODUTO"] for p in products if p["GRADE"] == "S"
                        and p["ATIVO"] == "S")
        cls.inactive = next(p["PRODUTO"] for p in products if p["ATIVO"] == "N")
        session.close()

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def setUp(self):
        self.session = self.sim.session()

    def tearDown(self):
        self.session.close()

    def upload(self, document):
        return parse_reply(self.session.result(XML, "SetXml", document))

    def document(self, customer=None, items=None, **fields):
        fields.setdefault("pedidohashcode", "HASH-%d" % next(self.hashes))
        items = items or [(self.shirt, "12", "59,90", {1: "2", 2: "4", 3: "4", 4: "2"}),
                          (self.belt, "2,5", "1069,9", {})]
        return order_document(customer or self.customer, items, **fields)

    def test_ValidDocument_AcceptedWithNewBudgetAndRecorded(self):
        first, error = self.upload(self.document(pedidohashcode="HASH-VALID-1",
                                                 lancamento="101"))
        self.assertEqual("", error)
        self.assertGreater(first, 0)
        second, _ = self.upload(self.document(pedidohashcode="HASH-VALID-2",
                                              lancamento="102"))
        self.assertEqual(first + 1, second)

        order = next(o for o in self.sim.state()["orders"] if o["orcamento"] == first)
        self.assertEqual(101, order["lancamento"])
        self.assertEqual(self.customer["CLIENTE"], order["cliente"])
        self.assertEqual(12, order["vendedor"])
        shirt = order["documento"]["itens"][0]
        self.assertEqual(self.shirt, shirt["codigoproduto"])
        self.assertEqual({"gd01": 2.0, "gd02": 4.0, "gd03": 4.0, "gd04": 2.0}, shirt["grades"])
        self.assertEqual(2.5, order["documento"]["itens"][1]["quantidade"])
        self.assertEqual(1069.9, order["documento"]["itens"][1]["valorunitario"])
        self.assertEqual(1234.5, order["documento"]["totalprodutos"])
        self.assertEqual("Orçamento %d gerado." % second,
                         self.session.result(XML, "GetMensagem"))

    def test_SameHashSentAgain_AnswersFirstBudgetWithoutNewOne(self):
        document = self.document(pedidohashcode="HASH-DUP", lancamento="201")
        first, _ = self.upload(document)
        accepted = len(self.sim.state()["orders"])
        # A resend after a lost reply, possibly through a new session.
        again, error = parse_reply(self.sim.session().result(XML, "SetXml", document))
        changed, _ = self.upload(self.document(pedidohashcode="HASH-DUP",
                                               lancamento="201", observacoes="alterado"))

        self.assertEqual(("", first, first), (error, again, changed))
        state = self.sim.state()
        self.assertEqual(accepted, len(state["orders"]))
        self.assertEqual(2, next(o for o in state["orders"] if o["orcamento"] == first)["reenvios"])

    def test_BadDocuments_ErroReplyAndNothingAccepted(self):
        valid = self.document(pedidohashcode="HASH-BAD")
        cases = [
            ("not XML", "<pedidos><pedido>", "XML inválido"),
            ("DTD", '<?xml version="1.0"?><!DOCTYPE p [<!ENTITY a "x">]><pedidos/>', "DTD"),
            ("wrong root", "<orders/>", "raiz"),
            ("two orders", valid.replace("</pedido></pedidos>",
                                         "</pedido><pedido/></pedidos>"), "exatamente um"),
            ("missing element", valid.replace("<tipocobranca>BOL</tipocobranca>", ""),
             "pedido/tipocobranca"),
            ("missing address part", valid.replace("<uf>", "<estado>", 1)
             .replace("</uf>", "</estado>", 1), "pedido/cliente/endereco/uf"),
            ("unknown branch", self.document(codigoempresa="9"), "Filial 9"),
            ("bad date", self.document(dataemissao="2026-03-16"), "dataemissao"),
            ("delivery before issue", self.document(dataentrega="01-03-2026"), "entrega"),
            ("money with point", self.document(percdesconto="5.00"), "percdesconto"),
            ("unknown product", self.document(items=[("NAO-EXISTE", "1", "1,00", {})]),
             "NAO-EXISTE"),
            ("inactive product", self.document(items=[(self.inactive, "1", "1,00", {})]),
             "inativo"),
            ("size outside grade", self.document(items=[(self.shirt, "1", "1,00", {5: "1"})]),
             "gd05"),
            ("size on product without grade",
             self.document(items=[(self.belt, "1", "1,00", {1: "1"})]), "gd01"),
            ("no items", re.sub("<item>.*?</item>", "", valid), "sem itens"),
            ("zero quantity", self.document(items=[(self.shirt, "0", "1,00", {})]),
             "maior que zero"),
            ("invalid CNPJ", self.document(customer=dict(self.customer,
                                                         CNPJ="11.111.111/1111-11")),
             "CPF/CNPJ"),
            ("blocked customer", self.document(customer=self.blocked), "bloqueado"),
        ]
        accepted = len(self.sim.state()["orders"])
        for name, document, expected in cases:
            with self.subTest(name):
                budget, error = self.upload(document)
                self.assertEqual(0, budget)
                self.assertIn(expected, error)
                self.assertEqual(error, self.session.result(XML, "GetMensagem"))
        state = self.sim.state()
        self.assertEqual(accepted, len(state["orders"]))
        self.assertGreaterEqual(len(state["rejected"]), len(cases))

    def test_RejectedHash_AcceptedOnceCorrected(self):
        budget, error = self.upload(self.document(pedidohashcode="HASH-FIX", codigoempresa="9"))
        self.assertEqual((0, "Filial 9 não cadastrada."), (budget, error))
        budget, error = self.upload(self.document(pedidohashcode="HASH-FIX"))
        self.assertGreater(budget, 0)
        self.assertEqual("", error)

    def test_MessageWithMarkup_EscapedInReply(self):
        self.sim.fault(method="TQvrSrvXmlOrcamentos.SetXml", kind="reject", times=1,
                       message="Cliente <b>A&B</b> sem limite")
        text = self.session.result(XML, "SetXml", self.document(pedidohashcode="HASH-REJ"))
        self.assertEqual((0, "Cliente <b>A&B</b> sem limite"), parse_reply(text))
        self.assertNotIn("HASH-REJ", [o["pedidohashcode"] for o in self.sim.state()["orders"]])

    def test_NewCustomerInOrder_RegisteredForItsSalesman(self):
        newcomer = dict(self.customer, CNPJ="529.982.247-25", PESSOA="F",
                        RAZAO_SOCIAL="Cliente Novo da Silva", FANTASIA="Cliente Novo")
        budget, error = self.upload(self.document(customer=newcomer, codigovendedor="15",
                                                  pedidohashcode="HASH-NEW"))
        self.assertEqual("", error)
        code = self.session.result(CLIENTES, "GetClienteCpfCnpj", "52998224725")
        self.assertGreater(code, 0)
        self.session.result(CLIENTES, "SetUsuarioLogado", 11)
        mine = self.session.table(CLIENTES, "GetClientes", "2026-03-16", 15)
        self.assertIn(("Cliente Novo da Silva", "529.982.247-25"),
                      [(c["RAZAO_SOCIAL"], c["CNPJ"]) for c in mine])
        addresses = self.session.table(CLIENTES, "GetClientesCpfCnpj", "529.982.247-25")
        self.assertEqual([1, 2, 3], [a["TIPO"] for a in addresses])


class OrderStatusTest(unittest.TestCase):
    """Back-office progress of accepted budgets through GetOrcamentos."""

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator()
        session = cls.sim.session()
        session.result(CLIENTES, "SetUsuarioLogado", 10)
        cls.customer = next(c for c in session.table(CLIENTES, "GetClientes",
                                                     support.DAY_ZERO, 12)
                            if c["CLIENTE_SITUACAO"] == 1)
        session.result(PRODUTOS, "SetUsuarioLogado", 10)
        cls.product = next(p["PRODUTO"].strip()
                           for p in session.table(PRODUTOS, "GetProdutos", support.DAY_ZERO)
                           if p["GRADE"] == "2" and p["ATIVO"] == "S")
        session.close()

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def setUp(self):
        self.session = self.sim.session()

    def tearDown(self):
        self.session.close()

    def accept(self, hash_code, local_order):
        document = order_document(self.customer, [(self.product, "3", "149,90", {2: "3"})],
                                  pedidohashcode=hash_code, lancamento=str(local_order),
                                  dataentrega="20-04-2026")
        budget, error = parse_reply(self.session.result(XML, "SetXml", document))
        self.assertEqual("", error)
        return budget

    def statuses(self, budgets, generated_only=True, salesman=12):
        self.session.result(PEDIDOS, "SetIsOrcamentoGerado", generated_only)
        self.session.result(PEDIDOS, "SetListaOrcamento", ",".join(map(str, budgets)))
        return self.session.table(PEDIDOS, "GetOrcamentos", salesman)

    def test_StepMode_EachRequestRevealsNextMilestone(self):
        budget = self.accept("HASH-STEP", 301)
        self.sim.control("/sim/orders", {"orcamento": budget, "stage": 0,
                                         "plan": ["pedido", "op", "expedicao", "faturamento"]})
        seen = []
        for _ in range(5):
            row = self.statuses([budget])[0]
            seen.append((row["CODIGO_PEDIDO"] > 0, row["EMISSAO_OP"] != support.DAY_ZERO,
                         row["DATA_EXPEDICAO"] != support.DAY_ZERO,
                         row["CHAVE_ACESSO_NFE"].strip() != ""))
        self.assertEqual([(True, False, False, False), (True, True, False, False),
                          (True, True, True, False), (True, True, True, True),
                          (True, True, True, True)], seen)
        self.assertEqual(301, row["QVRREP_PEDIDO"])
        self.assertEqual("2026-04-20 00:00:00.000", row["ENTREGA_PEDIDO"])
        self.assertEqual(44, len(row["CHAVE_ACESSO_NFE"]))
        self.assertEqual(row["NOTA_FISCAL"].strip(), row["NOTA_FISCAL"].strip().zfill(6))

    def test_MilestonePlans_RowsCarryTheirValues(self):
        cases = [
            ("nothing yet", [], dict(CODIGO_PEDIDO=0, EMISSAO_PEDIDO=support.DAY_ZERO,
                                     ENTREGA_PEDIDO=support.DAY_ZERO)),
            ("cancelled", ["pedido", "op", "cancelamento"],
             dict(DATA_EXPEDICAO=support.DAY_ZERO, DATA_FATURAMENTO=support.DAY_ZERO)),
            ("production", ["pedido", "op"], dict(DATA_CANCELAMENTO=support.DAY_ZERO,
                                                  DATA_CONCLUSAO=support.DAY_ZERO)),
        ]
        for number, (name, plan, expected) in enumerate(cases):
            with self.subTest(name):
                budget = self.accept("HASH-PLAN-%d" % number, 400 + number)
                self.sim.control("/sim/orders", {"orcamento": budget, "stage": len(plan),
                                                 "plan": plan})
                row = self.statuses([budget], generated_only=False)[0]
                for column, value in expected.items():
                    self.assertEqual(value, row[column], column)
                if "cancelamento" in plan:
                    self.assertNotEqual(support.DAY_ZERO, row["DATA_CANCELAMENTO"])
                    self.assertNotEqual("", row["MOVIMENTO_CANCELAMENTO"].strip())
                    self.assertNotEqual("", row["USUARIO_CANCELAMENTO"].strip())
                    self.assertGreater(row["CODIGO_OP"], 0)

    def test_ListFilters_GeneratedOnlyAndSalesman(self):
        pending = self.accept("HASH-FILTER-1", 501)
        ordered = self.accept("HASH-FILTER-2", 502)
        self.sim.control("/sim/orders", {"orcamento": pending, "stage": 0, "plan": []})
        self.sim.control("/sim/orders", {"orcamento": ordered, "stage": 1, "plan": ["pedido"]})
        generated = self.statuses([pending, ordered, 999999])
        everything = self.statuses([pending, ordered, 999999], generated_only=False)
        self.assertEqual([ordered], [r["CODIGO_ORCAMENTO"] for r in generated])
        self.assertEqual([pending, ordered], [r["CODIGO_ORCAMENTO"] for r in everything])
        self.assertEqual([], self.statuses([pending, ordered], salesman=15))
        self.assertEqual([], self.statuses([]))
        status, reply = self.session.call(PEDIDOS, "SetListaOrcamento", "12,abc")
        self.assertEqual(200, status)
        status, reply = self.session.call(PEDIDOS, "GetOrcamentos", 12)
        self.assertEqual(500, status)
        self.assertIn("inválida", reply["error"])


if __name__ == "__main__":
    unittest.main()
