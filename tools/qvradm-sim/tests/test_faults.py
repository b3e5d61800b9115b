import http.client
import json
import socket
import time
import unittest

from . import support
from .support import LOGIN, PEDIDOS

TIPOS = "TQvrSrvDbaQvrAdmPedidos.GetTiposEntregas"


class FaultInjectionTest(unittest.TestCase):
    """Faults set by POST /sim/fault change exactly the chosen method's reply."""

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator()

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def setUp(self):
        self.sim.fault(clear=True)
        self.session = self.sim.session(timeout=5)

    def tearDown(self):
        self.session.close()

    def assertServerStillAnswers(self):
        session = self.sim.session()
        self.assertEqual(4, len(session.table(PEDIDOS, "GetTiposEntregas")))
        session.close()

    def test_ErrorFault_500WithMessageAndMethodNotRun(self):
        self.sim.fault(method="TQvrSrvDbaLoginUsuario.SetLogin", kind="error",
                       message="Falha de banco no servidor")
        status, reply = self.session.call(LOGIN, "SetLogin", "REPRESENTANTE")
        self.assertEqual((500, {"error": "Falha de banco no servidor"}), (status, reply))
        self.session.result(LOGIN, "SetSenha", support.password_digest("quivero"))
        self.assertFalse(self.session.result(LOGIN, "IsLogin"))
        self.assertEqual("Usuário não informado.", self.session.result(LOGIN, "GetMensagem"))

    def test_BodyFaults_ReplyIsNotTheExpectedJson(self):
        cases = {
            "nonjson": lambda status, data: status == 200 and data.startswith(b"<html>"),
            "truncated": lambda status, data: status == 200 and data.startswith(b'{"result"')
            and not _is_json(data),
            "raw": lambda status, data: status == 200 and data == b'{"result":["sem fim"',
        }
        for kind, check in cases.items():
            with self.subTest(kind):
                self.sim.fault(method=TIPOS, kind=kind, body='{"result":["sem fim"', times=1)
                status, _, data = self.session.request(PEDIDOS, "GetTiposEntregas",
                                                       '{"_parameters":[]}')
                self.assertTrue(check(status, data), data[:100])
                self.assertEqual(200, self.session.call(PEDIDOS, "GetTiposEntregas")[0])

    def test_Delay_AnswersCorrectlyAfterTheDelay(self):
        self.sim.fault(method=TIPOS, kind="delay", seconds=0.5, times=1)
        started = time.monotonic()
        rows = self.session.table(PEDIDOS, "GetTiposEntregas")
        self.assertGreaterEqual(time.monotonic() - started, 0.5)
        self.assertEqual(4, len(rows))

    def test_Reset_ConnectionDroppedMidReply(self):
        self.sim.fault(method=TIPOS, kind="reset", times=1)
        with self.assertRaises((ConnectionError, http.client.HTTPException)):
            self.session.request(PEDIDOS, "GetTiposEntregas", '{"_parameters":[]}')
        self.assertServerStillAnswers()

    def test_Hang_RequestNeverAnswered(self):
        self.sim.fault(method=TIPOS, kind="hang", times=1)
        silent = self.sim.session(timeout=0.5)
        with self.assertRaises(socket.timeout):
            silent.request(PEDIDOS, "GetTiposEntregas", '{"_parameters":[]}')
        silent.close()
        self.assertServerStillAnswers()

    def test_Huge_StreamsValidReplyOfRequestedSize(self):
        self.sim.fault(method=TIPOS, kind="huge", size_mb=3, times=1)
        status, reply, data = self.session.request(PEDIDOS, "GetTiposEntregas",
                                                   '{"_parameters":[]}')
        self.assertEqual(200, status)
        self.assertEqual(3 * 1024 * 1024 + 15, int(reply.getheader("Content-Length")))
        self.assertEqual(3 * 1024 * 1024, len(json.loads(data)["result"][0]))

    def test_Expired_SessionDroppedWith403(self):
        self.session.result(LOGIN, "SetLogin", "REPRESENTANTE")
        old = self.session.session_id
        self.sim.fault(method="TQvrSrvDbaLoginUsuario.IsLogin", kind="expired", times=1)
        status, reply = self.session.call(LOGIN, "IsLogin")
        self.assertEqual(403, status)
        self.assertIn("SessionExpired", reply)
        self.session.session_id = old
        self.assertEqual(403, self.session.call(LOGIN, "GetMensagem")[0])

    def test_RejectLogin_FalseWithTheGivenMessage(self):
        self.sim.fault(method="TQvrSrvDbaLoginUsuario.IsLogin", kind="reject",
                       message="Servidor em manutenção.", times=1)
        self.assertFalse(self.session.login())
        self.assertEqual("Servidor em manutenção.", self.session.result(LOGIN, "GetMensagem"))
        self.assertTrue(self.session.login())

    def test_Times_FaultOnlyForThatManyCalls(self):
        self.sim.fault(method=TIPOS, kind="error", times=2)
        statuses = [self.session.call(PEDIDOS, "GetTiposEntregas")[0] for _ in range(3)]
        self.assertEqual([500, 500, 200], statuses)
        self.assertEqual({}, self.sim.state()["faults"])

    def test_After_StrikesOnlyOnceThatManyCallsWereAnswered(self):
        self.sim.fault(method=TIPOS, kind="error", after=2, times=1)
        statuses = [self.session.call(PEDIDOS, "GetTiposEntregas")[0] for _ in range(4)]
        self.assertEqual([200, 200, 500, 200], statuses)

    def test_Wildcard_AppliesToEveryMethodUntilCleared(self):
        self.sim.fault(method="*", kind="error", message="fora do ar")
        self.assertEqual(500, self.session.call(LOGIN, "GetMensagem")[0])
        self.assertEqual(500, self.session.call(PEDIDOS, "GetTiposEntregas")[0])
        self.sim.fault(method="*", kind="none")
        self.assertEqual(200, self.session.call(PEDIDOS, "GetTiposEntregas")[0])

    def test_BadFaultRequests_Refused(self):
        cases = [{"method": TIPOS, "kind": "explode"},
                 {"method": TIPOS, "kind": "reject"},
                 {"method": TIPOS, "kind": "error", "times": 0},
                 {"method": TIPOS, "kind": "error", "after": -1},
                 {"kind": "error"}]
        for body in cases:
            with self.subTest(body):
                status, reply = self.sim.control("/sim/fault", body)
                self.assertEqual(400, status)
                self.assertIn("error", reply)
        self.assertEqual({}, self.sim.state()["faults"])


class CommandLineFaultTest(unittest.TestCase):
    def test_FaultOption_ActiveFromTheStart(self):
        sim = support.Simulator("--fault", TIPOS + "=error:indisponível",
                                "--fault", "TQvrSrvDbaLoginUsuario.IsLogin=reject:Bloqueio geral")
        try:
            session = sim.session()
            self.assertEqual((500, {"error": "indisponível"}),
                             session.call(PEDIDOS, "GetTiposEntregas"))
            self.assertFalse(session.login())
            self.assertEqual("Bloqueio geral", session.result(LOGIN, "GetMensagem"))
            session.close()
        finally:
            sim.stop()

    def test_BadFaultOption_ProcessRefusesToStart(self):
        with self.assertRaises(RuntimeError):
            support.Simulator("--fault", "SemIgual")


def _is_json(data):
    try:
        json.loads(data)
        return True
    except ValueError:
        return False


if __name__ == "__main__":
    unittest.main()
