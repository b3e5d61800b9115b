import json
import os
import subprocess
import sys
import tempfile
import unittest

from qvradmsim import brazil

from . import support
from .support import CLIENTES, DAY_ZERO, LOGIN, PEDIDOS, PRODUTOS

SALESMEN = (12, 15, 18, 99)
ESTOQUES = "TQvrSrvDbaQvrAdmProdutosEstoques"


def snapshot(sim):
    """The raw bodies of the replies that carry most of the generated data."""
    session = sim.session()
    bodies = []
    for server_class in (CLIENTES, PRODUTOS, ESTOQUES):
        session.result(server_class, "SetUsuarioLogado", 10)
    for server_class, name, params in (
            (CLIENTES, "GetClientes", [DAY_ZERO, 12]), (PRODUTOS, "GetProdutos", [DAY_ZERO]),
            (PRODUTOS, "GetProdutosImagens", [DAY_ZERO]), (ESTOQUES, "GetProdutoEstoques", [DAY_ZERO]),
            (PRODUTOS, "GetAvisos", []), ("TQvrSrvDbaQvrAdmTelefones", "GetTelefones", [1, 503])):
        status, _, data = session.request(server_class, name,
                                          json.dumps({"_parameters": params}))
        assert status == 200, data
        bodies.append(data)
    session.close()
    return bodies


class GeneratedDataTest(unittest.TestCase):
    def run_simulators(self, *argument_lists):
        sims = [support.Simulator(*arguments) for arguments in argument_lists]
        try:
            return [snapshot(sim) for sim in sims]
        finally:
            for sim in sims:
                sim.stop()

    def test_Seed_SameDataForSameSeedOtherDataForAnother(self):
        first, again, other = self.run_simulators(
            ("--seed", "7"), ("--seed", "7"), ("--seed", "8"))
        self.assertEqual(first, again)
        for mine, theirs in zip(first, other):
            self.assertNotEqual(mine, theirs)

    def test_Sizes_RowsAsRequestedAndSectionsIndependent(self):
        sim = support.Simulator("--products", "57", "--customers", "13", "--orders", "5")
        try:
            session = sim.session()
            session.result(PRODUTOS, "SetUsuarioLogado", 10)
            self.assertEqual(57, len(session.table(PRODUTOS, "GetProdutos", DAY_ZERO)))
            session.result(CLIENTES, "SetUsuarioLogado", 10)
            customers = [c for salesman in SALESMEN
                         for c in session.table(CLIENTES, "GetClientes", DAY_ZERO, salesman)]
            self.assertEqual(13, len(customers))
            self.assertEqual(13, len({brazil.digits(c["CNPJ"]) for c in customers}))
            for customer in customers:
                valid = brazil.is_valid_cnpj if customer["PESSOA"] == "J" else brazil.is_valid_cpf
                self.assertTrue(valid(customer["CNPJ"]), customer["CNPJ"])
            orders = [o for salesman in SALESMEN
                      for o in session.table(PEDIDOS, "GetPedidos", salesman)]
            self.assertEqual(5, len(orders))
            session.close()
            default_customers = snapshot(sim)[0]
        finally:
            sim.stop()
        # Fewer products and orders leave the customers as the default run has them.
        self.assertEqual(self.run_simulators(("--customers", "13"))[0][0], default_customers)

    def test_NoData_MethodsStillAnswer(self):
        sim = support.Simulator("--products", "0", "--customers", "0", "--orders", "0")
        try:
            bodies = snapshot(sim)
            self.assertTrue(all(b'"table"' in body for body in bodies))
        finally:
            sim.stop()

    def test_Fixture_DumpedDataLoadsBackAndEditsTakeEffect(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "dados.json")
            subprocess.run([sys.executable, support.SCRIPT, "--seed", "3", "--today",
                            support.TODAY, "--dump-fixture", path], check=True)
            generated, = self.run_simulators(("--seed", "3"))
            loaded, = self.run_simulators(("--fixture", path))
            self.assertEqual(generated, loaded)

            with open(path, encoding="utf-8") as handle:
                data = json.load(handle)
            data["users"][0]["nome"] = "ANA REPRESENTANTE TESTE"
            data["customers"] = data["customers"][:1]
            with open(path, "w", encoding="utf-8") as handle:
                json.dump(data, handle)
            sim = support.Simulator("--fixture", path)
            try:
                session = sim.session()
                session.login()
                self.assertEqual("ANA REPRESENTANTE TESTE",
                                 session.result(LOGIN, "GetNomeVendedor"))
                session.result(CLIENTES, "SetUsuarioLogado", 10)
                salesman = data["customers"][0]["VENDEDOR_UM"]
                self.assertEqual([data["customers"][0]["CLIENTE"]],
                                 [c["CLIENTE"] for c in session.table(
                                     CLIENTES, "GetClientes", DAY_ZERO, salesman)])
                session.close()
            finally:
                sim.stop()

    def test_Reset_ForgetsUploadsAndRegisteredCustomers(self):
        sim = support.Simulator()
        try:
            session = sim.session()
            session.result(CLIENTES, "SetUsuarioLogado", 10)
            customer = session.table(CLIENTES, "GetClientes", DAY_ZERO, 12)[0]
            newcomer = dict(customer, CNPJ="11.222.333/0001-81")
            session.result(PRODUTOS, "SetUsuarioLogado", 10)
            product = next(p["PRODUTO"].strip() for p in session.table(
                PRODUTOS, "GetProdutos", DAY_ZERO) if p["GRADE"] == "S" and p["ATIVO"] == "S")
            document = support.order_document(newcomer, [(product, "1", "10", {})])
            budget, error = support.parse_reply(session.result(support.XML, "SetXml", document))
            self.assertEqual("", error)
            self.assertEqual(200, sim.control("/sim/reset", {})[0])
            state = sim.state()
            self.assertEqual(([], [], {}), (state["orders"], state["sessions"], state["calls"]))
            fresh = sim.session()
            self.assertEqual(0, fresh.result(CLIENTES, "GetClienteCpfCnpj", "11222333000181"))
            again, _ = support.parse_reply(fresh.result(support.XML, "SetXml", document))
            self.assertEqual(budget, again)
            fresh.close()
            session.close()
        finally:
            sim.stop()


if __name__ == "__main__":
    unittest.main()
