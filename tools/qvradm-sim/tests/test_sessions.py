import base64
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

from . import support
from .support import CLIENTES, LOGIN, PEDIDOS

COLECOES = "TQvrSrvDbaQvrAdmColecoes"


class AuthenticationTest(unittest.TestCase):
    """Basic authentication with the two digests of the application constant."""

    OTHER_CONSTANT = "0123456789ABCDEF" * 4

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator("--auth-constant", cls.OTHER_CONSTANT)

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def test_DerivedTextsOfConfiguredConstant_Accepted(self):
        session = self.sim.session(auth=support.basic_auth(self.OTHER_CONSTANT))
        self.assertEqual(200, session.call("DSAdmin", "GetPlatformName")[0])
        session.close()

    def test_WrongCredentials_401WithErrorAndNoSession(self):
        user = support.sha256_upper(self.OTHER_CONSTANT)
        password = support.sha256_upper(user)

        def basic(text):
            return "Basic " + base64.b64encode(text.encode()).decode()

        cases = {
            "default constant": support.basic_auth(),
            "password swapped": basic("%s:%s" % (password, user)),
            "wrong password": basic("%s:%s" % (user, user)),
            "empty password": basic("%s:" % user),
            "lower-case user": basic("%s:%s" % (user.lower(), password)),
            "constant itself": basic("%s:%s" % (self.OTHER_CONSTANT, password)),
            "no colon": basic(user + password),
            "not base64": "Basic ***",
            "other scheme": "Bearer " + user,
            "missing": "",
        }
        sessions = len(self.sim.state()["sessions"])
        for name, header in cases.items():
            with self.subTest(name):
                session = self.sim.session(auth=header)
                status, reply, data = session.request("DSAdmin", "GetPlatformName",
                                                      '{"_parameters":[]}')
                self.assertEqual(401, status)
                self.assertIn("error", json.loads(data))
                self.assertIsNone(reply.getheader("Pragma"))
                session.close()
        self.assertEqual(sessions, len(self.sim.state()["sessions"]))


class SessionTest(unittest.TestCase):
    """Sessions: created on first call, kept by Pragma, ended by CloseSession."""

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator()

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def test_FirstCall_CreatesSessionAnnouncedInPragma(self):
        session = self.sim.session()
        status, reply, _ = session.request("DSAdmin", "GetPlatformName", '{"_parameters":[]}')
        self.assertEqual(200, status)
        self.assertRegex(reply.getheader("Pragma"), r"^dssession=\d+\.\d+\.\d+,dssessionexpires=1200000$")
        first = session.session_id
        session.call(LOGIN, "GetMensagem")
        self.assertEqual(first, session.session_id)
        self.assertIn(first, [s["id"] for s in self.sim.state()["sessions"]])
        session.close()

    def test_UnknownSession_403SessionExpired(self):
        session = self.sim.session()
        session.session_id = "999.1234.56"
        status, reply = session.call(LOGIN, "GetMensagem")
        self.assertEqual(403, status)
        self.assertIn("999.1234.56", reply["SessionExpired"])
        session.close()

    def test_CloseSession_EndsSession(self):
        session = self.sim.session()
        session.call(LOGIN, "GetMensagem")
        closed = session.session_id
        self.assertIn(closed, self.sim.state()["openSessions"])
        self.assertEqual(200, session.close_session())
        self.assertNotIn(closed, self.sim.state()["openSessions"])
        session.session_id = closed
        self.assertEqual(403, session.call(LOGIN, "GetMensagem")[0])
        session.close()


class ExpiryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator("--session-timeout", "0.3")

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def test_IdleLongerThanTimeout_SessionExpires(self):
        session = self.sim.session()
        session.call(LOGIN, "SetLogin", "REPRESENTANTE")
        stale = session.session_id
        self.assertIn(stale, self.sim.state()["openSessions"])
        time.sleep(0.6)
        # Idle past the timeout: no longer open, even before anyone asks for it.
        self.assertNotIn(stale, self.sim.state()["openSessions"])
        status, reply = session.call(LOGIN, "GetMensagem")
        self.assertEqual(403, status)
        self.assertIn(stale, reply["SessionExpired"])
        self.assertNotIn(stale, [s["id"] for s in self.sim.state()["sessions"]])
        session.close()


class SetterStateTest(unittest.TestCase):
    """Setter values stay on the session's instance of that class only."""

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator()

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def test_SetUsuarioLogado_KeptForLaterCallsOfSameSessionAndClass(self):
        session = self.sim.session()
        self.assertEqual(500, session.call(CLIENTES, "GetClientes", support.DAY_ZERO, 12)[0])
        session.result(CLIENTES, "SetUsuarioLogado", 10)
        session.result(LOGIN, "GetMensagem")  # other classes in between
        self.assertTrue(session.table(CLIENTES, "GetClientes", support.DAY_ZERO, 12))
        # The value belongs to the Clientes instance, not to the session at large.
        self.assertEqual(500, session.call(COLECOES, "GetColecoes")[0])
        other = self.sim.session()
        status, reply = other.call(CLIENTES, "GetClientes", support.DAY_ZERO, 12)
        self.assertEqual((500, "Usuário logado não informado (SetUsuarioLogado)."),
                         (status, reply["error"]))
        self.assertEqual(reply["error"], other.result(CLIENTES, "GetMensagem"))
        session.close()
        other.close()

    def test_CloseAndDefault_ForgetSetterValues(self):
        for reset in ("Close", "Default"):
            with self.subTest(reset):
                session = self.sim.session()
                session.result(CLIENTES, "SetUsuarioLogado", 10)
                session.result(CLIENTES, reset)
                self.assertEqual(500, session.call(CLIENTES, "GetClientes",
                                                   support.DAY_ZERO, 12)[0])
                session.close()

    def test_LoginThenClose_GettersNoLongerAnswerForTheUser(self):
        session = self.sim.session()
        self.assertTrue(session.login())
        self.assertEqual(12, session.result(LOGIN, "GetCodigoVendedor"))
        session.result(LOGIN, "Close")
        self.assertEqual(0, session.result(LOGIN, "GetCodigoVendedor"))
        session.close()

    def test_State_ShowsInstancesWithPasswordMaskedAndCallCounts(self):
        session = self.sim.session()
        session.login()
        session.result(PEDIDOS, "SetListaOrcamento", "1001,1002")
        mine = next(s for s in self.sim.state()["sessions"] if s["id"] == session.session_id)
        login = mine["instancias"][LOGIN]["valores"]
        self.assertEqual({"Login": "REPRESENTANTE", "Senha": "***", "Usuario": 10}, login)
        self.assertEqual({"ListaOrcamento": "1001,1002"},
                         mine["instancias"][PEDIDOS]["valores"])
        state = self.sim.state()
        self.assertGreaterEqual(state["calls"]["TQvrSrvDbaLoginUsuario.SetSenha"], 1)
        logged = [c for c in state["callLog"] if c["metodo"].endswith(".SetSenha")]
        self.assertTrue(logged)
        self.assertTrue(all(c["parametros"] == ["***"] for c in logged))
        session.close()


if __name__ == "__main__":
    unittest.main()


class LatencyTest(unittest.TestCase):
    """Every back-office reply waits the round trip of a slow link; control
    requests do not."""

    def elapsed(self, sim, method):
        session = sim.session()
        started = time.monotonic()
        status = session.call(LOGIN, method)[0]
        took = time.monotonic() - started
        session.close()
        self.assertEqual(200, status)
        return took

    def test_LatencyFromOptionFixtureOrControl_DelaysEachReply(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        fixture = os.path.join(folder.name, "slow.json")
        subprocess.run([sys.executable, support.SCRIPT, "--today", support.TODAY,
                        "--customers", "2", "--products", "2", "--dump-fixture", fixture],
                       check=True)
        with open(fixture, encoding="utf-8") as handle:
            data = json.load(handle)
        data["latency_ms"] = 300
        with open(fixture, "w", encoding="utf-8") as handle:
            json.dump(data, handle)
        cases = {"option": ["--latency-ms", "300"], "fixture": ["--fixture", fixture]}
        for name, arguments in cases.items():
            with self.subTest(name):
                sim = support.Simulator(*arguments)
                try:
                    self.assertEqual(300, sim.state()["latencyMs"])
                    self.assertGreaterEqual(self.elapsed(sim, "GetMensagem"), 0.3)
                    self.assertEqual(200, sim.control("/sim/latency", {"ms": 0})[0])
                    self.assertLess(self.elapsed(sim, "GetMensagem"), 0.3)
                finally:
                    sim.stop()

    def test_NegativeLatency_Refused(self):
        sim = support.Simulator()
        try:
            self.assertEqual(400, sim.control("/sim/latency", {"ms": -1})[0])
            self.assertEqual(0, sim.state()["latencyMs"])
        finally:
            sim.stop()
