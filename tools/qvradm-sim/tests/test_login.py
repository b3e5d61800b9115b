import unittest

from . import support
from .support import LOGIN


class LoginTest(unittest.TestCase):
    """Representative logins: SetLogin, SetSenha (digest), IsLogin, getters."""

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator()

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def setUp(self):
        self.session = self.sim.session()

    def tearDown(self):
        self.session.close()

    def getters(self):
        return tuple(self.session.result(LOGIN, name) for name in (
            "GetCodigoUsuario", "GetCodigoVendedor", "GetNomeVendedor", "GetTabelas",
            "GetFilial", "GetDescontoMaximo"))

    def test_AcceptedLogins_GettersGiveTheRepresentative(self):
        cases = [
            ("REPRESENTANTE", "quivero",
             (10, 12, "JOÃO CARLOS DA SILVA REPRESENTAÇÕES", "1,2,3", 1, 10.0)),
            ("REPRESENTANTE", "QUIVERO",
             (10, 12, "JOÃO CARLOS DA SILVA REPRESENTAÇÕES", "1,2,3", 1, 10.0)),
            ("MARIA", "Senha@2026", (11, 15, "MARIA APARECIDA OLIVEIRA", "2,4", 2, 5.5)),
        ]
        for login, password, expected in cases:
            with self.subTest(login=login, password=password):
                self.assertTrue(self.session.login(login, password))
                self.assertEqual("", self.session.result(LOGIN, "GetMensagem"))
                self.assertEqual(expected, self.getters())

    def test_RefusedLogins_FalseWithReasonAndNoIdentity(self):
        invalid = "Usuário ou senha inválidos."
        cases = [
            ("REPRESENTANTE", "errada", invalid),
            ("NINGUEM", "quivero", invalid),
            ("representante", "quivero", invalid),  # the program sends it upper-cased
            ("BLOQUEADO", "errada", invalid),       # does not tell that the user exists
            ("BLOQUEADO", "1234",
             "Usuário \"BLOQUEADO\" bloqueado. Procure o administrador do sistema."),
            ("", "quivero", "Usuário não informado."),
        ]
        for login, password, message in cases:
            with self.subTest(login=login, password=password):
                self.assertTrue(self.session.login())  # a previous success is forgotten
                self.assertFalse(self.session.login(login, password))
                self.assertEqual(message, self.session.result(LOGIN, "GetMensagem"))
                self.assertEqual((0, 0, "", "", 0, 0.0), self.getters())

    def test_DigestInLowerCaseHex_Refused(self):
        self.session.result(LOGIN, "SetLogin", "REPRESENTANTE")
        self.session.result(LOGIN, "SetSenha", support.password_digest("quivero").lower())
        self.assertFalse(self.session.result(LOGIN, "IsLogin"))

    def test_GetLogoRomaneio_JpegOfTheUsersBranch(self):
        self.assertIsNone(self.session.result(LOGIN, "GetLogoRomaneio"))
        self.session.login()
        logo = bytes(self.session.result(LOGIN, "GetLogoRomaneio"))
        self.assertEqual((b"\xff\xd8", b"\xff\xd9"), (logo[:2], logo[-2:]))


if __name__ == "__main__":
    unittest.main()
