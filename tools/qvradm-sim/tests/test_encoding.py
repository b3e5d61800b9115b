import datetime as dt
import io
import json
import unittest

from qvradmsim import brazil, encoding, jpeg
from qvradmsim.encoding import Column, Table

from . import support
from .support import CLIENTES, LOGIN, PRODUTOS

PRECOS = "TQvrSrvDbaQvrAdmProdutosTabelas"


class DateTimeTextTest(unittest.TestCase):
    def test_AcceptedForms_ReadAsTheirMoment(self):
        cases = {
            "2026-12-01 14:37:00.000": dt.datetime(2026, 12, 1, 14, 37),
            "2026-12-01 14:37:05.123": dt.datetime(2026, 12, 1, 14, 37, 5, 123000),
            "2026-12-01 14:37:05.5": dt.datetime(2026, 12, 1, 14, 37, 5, 5000),
            "2026-12-01 14:37:05.50": dt.datetime(2026, 12, 1, 14, 37, 5, 50000),
            "2026-12-01 14:37:05": dt.datetime(2026, 12, 1, 14, 37, 5),
            "2026-12-01": dt.datetime(2026, 12, 1),
            "2026-12-01.0": dt.datetime(2026, 12, 1),
            "1899-12-30 00:00:00.000": encoding.DAY_ZERO,
        }
        for text, moment in cases.items():
            with self.subTest(text):
                self.assertEqual(moment, encoding.parse_datetime(text))

    def test_OtherForms_Refused(self):
        for text in ("01/12/2026", "2026-12-01T14:37:00", "2026-12-01 14:37",
                     "2026-13-01", "2026-12-01 14:37:05.1234", "", None, 20261201):
            with self.subTest(text):
                with self.assertRaises(ValueError):
                    encoding.parse_datetime(text)

    def test_Format_AlwaysThreeMillisecondDigits(self):
        self.assertEqual("2026-03-05 07:08:09.004",
                         encoding.format_datetime(dt.datetime(2026, 3, 5, 7, 8, 9, 4999)))
        self.assertEqual(encoding.DAY_ZERO_TEXT, encoding.format_datetime(encoding.DAY_ZERO))


class ParameterKindTest(unittest.TestCase):
    def test_Kinds_AcceptTheirJsonValuesOnly(self):
        cases = [
            (encoding.TEXT, "Ação 😀", True), (encoding.TEXT, "\ud800", False),
            (encoding.TEXT, 5, False), (encoding.TEXT, None, False),
            (encoding.INT32, 2**31 - 1, True), (encoding.INT32, 2**31, False),
            (encoding.INT32, -2**31, True), (encoding.INT32, True, False),
            (encoding.INT32, 1.0, False), (encoding.INT32, "1", False),
            (encoding.INT64, 2**63 - 1, True), (encoding.INT64, 2**63, False),
            (encoding.DOUBLE, 2, True), (encoding.DOUBLE, 2.5e-3, True),
            (encoding.DOUBLE, False, False), (encoding.DOUBLE, float("inf"), False),
            (encoding.BOOLEAN, False, True), (encoding.BOOLEAN, 0, False),
            (encoding.DATETIME, "2026-01-01", True), (encoding.DATETIME, 46000, False),
            (encoding.STREAM, [0, 255], True), (encoding.STREAM, None, True),
            (encoding.STREAM, [256], False), (encoding.STREAM, "AAE=", False),
        ]
        for kind, value, accepted in cases:
            with self.subTest(kind=kind, value=value):
                if accepted:
                    encoding.check_parameter(kind, value, 0)
                else:
                    with self.assertRaises(encoding.ParameterError):
                        encoding.check_parameter(kind, value, 0)

    def test_RequestBody_OnlyTheParametersObject(self):
        self.assertEqual([], encoding.parse_request_body(b""))
        self.assertEqual([1, "á"], encoding.parse_request_body(
            '{"_parameters":[1,"\\u00e1"]}'.encode()))
        for body in (b"[1]", b'{"params":[]}', b'{"_parameters":1}', b"{",
                     b'{"_parameters":[NaN]}', b'{"_parameters":["\xff"]}'):
            with self.subTest(body):
                with self.assertRaises(encoding.ParameterError):
                    encoding.parse_request_body(body)


class TableEncodingTest(unittest.TestCase):
    def test_Table_ColumnWiseWithHeadersAndCellKinds(self):
        table = Table([Column("CODIGO", "int32"), Column("NOME", "str", 60),
                       Column("OBS", "memo"), Column("FOTO", "blob"), Column("VALOR", "bcd")],
                      [{"CODIGO": 1, "NOME": "Ação", "OBS": "é", "FOTO": b"\x00\xff",
                        "VALOR": 10},
                       {"CODIGO": 2, "NOME": None, "OBS": None, "FOTO": None, "VALOR": 2.5}])
        encoded = table.to_json()
        self.assertEqual(["CODIGO", 6, 0, 0, 0, 4, 0, 0, True, False, 0, False, False],
                         encoded["table"][0])
        self.assertEqual(["NOME", 26, 1, 0, 0, 120, 60], encoded["table"][1][:7])
        self.assertEqual((3, 1), tuple(encoded["table"][2][1:4:2]))
        self.assertEqual(33, encoded["table"][3][1])
        self.assertEqual([[0xC3, 0xA9], None], encoded["OBS"])
        self.assertEqual([[0, 255], None], encoded["FOTO"])
        self.assertEqual([10.0, 2.5], encoded["VALOR"])
        self.assertEqual(["Ação", None], encoded["NOME"])

    def test_BinaryUnderTheGenericBlobCode_KeepsEveryByte(self):
        picture = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x80\xc3\x28\xff\xd9"
        encoded = Table([Column("LOGO", "binary")], [{"LOGO": picture}, {"LOGO": None}]).to_json()
        self.assertEqual((3, 0), tuple(encoded["table"][0][1:4:2]))
        self.assertEqual([list(picture), None], encoded["LOGO"])

    def test_EmptyTable_ColumnsWithoutRowsOrBare(self):
        table = Table([Column("A", "int32")])
        self.assertEqual({"table": [["A", 6, 0, 0, 0, 4, 0, 0, True, False, 0, False, False]],
                          "A": []}, table.to_json())
        self.assertEqual({"table": []}, table.to_json(bare_empty=True))
        self.assertIsNone(encoding.encode_result(encoding.DATASET, None))


class DocumentNumberTest(unittest.TestCase):
    def test_CpfAndCnpj_CheckDigits(self):
        cases = [("529.982.247-25", brazil.is_valid_cpf, True),
                 ("52998224725", brazil.is_valid_cpf, True),
                 ("529.982.247-26", brazil.is_valid_cpf, False),
                 ("111.111.111-11", brazil.is_valid_cpf, False),
                 ("11.222.333/0001-81", brazil.is_valid_cnpj, True),
                 ("11.222.333/0001-80", brazil.is_valid_cnpj, False),
                 ("00.000.000/0000-00", brazil.is_valid_cnpj, False),
                 ("11.222.333/0001", brazil.is_valid_cnpj, False)]
        for text, check, valid in cases:
            with self.subTest(text):
                self.assertEqual(valid, check(text))


class PictureTest(unittest.TestCase):
    def pixel(self, data, x, y):
        # Pillow decodes here (installed by the bootstrap); the tools on PATH vary by machine.
        from PIL import Image
        with Image.open(io.BytesIO(data)) as picture:
            return picture.size, picture.convert("RGB").getpixel((x, y))

    def test_Mosaic_DecodesToTheCellColours(self):
        colours = [(255, 0, 0), (0, 128, 255), (20, 20, 20), (250, 250, 250)]
        picture = jpeg.mosaic(2, 2, lambda x, y: colours[2 * y + x])
        for (x, y), colour in zip([(3, 3), (12, 4), (4, 12), (12, 12)], colours):
            with self.subTest(colour=colour):
                size, decoded = self.pixel(picture, x, y)
                self.assertEqual((16, 16), size)
                for got, want in zip(decoded, colour):
                    self.assertLessEqual(abs(got - want), 2, (decoded, colour))


class WireTest(unittest.TestCase):
    """Encodings as a client meets them over HTTP."""

    @classmethod
    def setUpClass(cls):
        cls.sim = support.Simulator()

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def setUp(self):
        self.session = self.sim.session()
        self.session.result(CLIENTES, "SetUsuarioLogado", 10)

    def tearDown(self):
        self.session.close()

    def test_DateTimeForms_SameMomentSameRows(self):
        reference = self.session.table(CLIENTES, "GetClientes", "2025-09-01 00:00:00.000", 12)
        self.assertTrue(0 < len(reference) < len(
            self.session.table(CLIENTES, "GetClientes", support.DAY_ZERO, 12)))
        for text in ("2025-09-01", "2025-09-01.0", "2025-09-01 00:00:00"):
            with self.subTest(text):
                self.assertEqual(reference, self.session.table(CLIENTES, "GetClientes", text, 12))
        self.assertTrue(all(r["DATA_UPDATE"] >= "2025-09-01" for r in reference))

    def test_BadInputs_500WithReasonAndNoEffect(self):
        cases = [
            ("GetClientes", ["16/03/2026", 12]), ("GetClientes", [support.DAY_ZERO, "12"]),
            ("GetClientes", [support.DAY_ZERO, 12.0]), ("GetClientes", [support.DAY_ZERO, True]),
            ("GetClientes", [support.DAY_ZERO, 2**31]), ("GetClientes", [support.DAY_ZERO]),
            ("GetClientes", [support.DAY_ZERO, 12, 1]), ("SetUpdate", [501, "1"]),
            ("GetClienteCpfCnpj", [None]), ("GetClienteCpfCnpj", ["\ud800"]),
        ]
        for name, params in cases:
            with self.subTest(name=name, params=params):
                status, reply = self.session.call(CLIENTES, name, *params)
                self.assertEqual(500, status)
                self.assertIn("parâmetro", reply["error"])
        self.assertEqual({}, self.sim.state()["links"])

    def test_MalformedRequests_500Or404(self):
        cases = [(CLIENTES, "GetMensagem", b"{not json", True, 500, "JSON"),
                 (CLIENTES, "GetMensagem", b'{"_parameters":[NaN]}', True, 500, "JSON"),
                 (CLIENTES, "GetMensagem", b'{"params":[]}', True, 500, "_parameters"),
                 (CLIENTES, "GetNada", b"", True, 500, "GetNada"),
                 ("TClasseNenhuma", "GetMensagem", b"", True, 500, "TClasseNenhuma"),
                 (CLIENTES, "GetMensagem", b"", False, 500, "updateGetMensagem")]
        for server_class, name, body, quoted, status, text in cases:
            with self.subTest(name=name, body=body, quoted=quoted):
                got, _, data = self.session.request(server_class, name, body, quoted=quoted)
                self.assertEqual(status, got)
                self.assertIn(text, json.loads(data)["error"])
        self.session.connection.request("GET", "/outra/coisa")
        reply = self.session.connection.getresponse()
        self.assertEqual(404, reply.status)
        reply.read()

    def test_TextWithSurrogatePairs_KeptExactly(self):
        status, _, _ = self.session.request(LOGIN, "SetLogin",
                                            '{"_parameters":["Jo\\u00e3o \\ud83d\\ude00"]}')
        self.assertEqual(200, status)
        mine = next(s for s in self.sim.state()["sessions"] if s["id"] == self.session.session_id)
        self.assertEqual("João 😀", mine["instancias"][LOGIN]["valores"]["Login"])

    def test_MemoColumn_Utf8BytesOfTheText(self):
        table = self.session.result(CLIENTES, "GetClientes", support.DAY_ZERO, 12)
        self.assertEqual(3, support.column_types(table)["OBSERVACOES"])
        texts = [bytes(cell).decode("utf-8") for cell in table["OBSERVACOES"] if cell]
        self.assertTrue(texts)
        self.assertTrue(any(not text.isascii() for text in texts))

    def test_Dataset_NullWhenNoRowsElseTable(self):
        self.assertIsNone(self.session.result(PRECOS, "GetProdutosTabelasCds", "",
                                              support.DAY_ZERO))
        dataset = self.session.result(PRECOS, "GetProdutosTabelasCds", "1", support.DAY_ZERO)
        self.assertTrue(support.rows(dataset))
        self.assertEqual({"PRODUTO", "TABELA", "VALOR"}, set(support.column_types(dataset)))

    def test_EmptyTable_KeepsItsColumns(self):
        table = self.session.result(PRODUTOS, "GetCategoriasTemp", "X", True)
        self.assertEqual([], support.rows(table))
        self.assertTrue(table["table"])


class WireOptionsTest(unittest.TestCase):
    def test_AsciiJsonAndBareEmptyTables_ChangeOnlyTheForm(self):
        sim = support.Simulator("--ascii-json", "--bare-empty-tables")
        try:
            session = sim.session()
            session.login()
            _, _, data = session.request(LOGIN, "GetNomeVendedor", '{"_parameters":[]}')
            self.assertTrue(data.isascii())
            self.assertIn(b"\\u00c3", data)
            self.assertEqual("JOÃO CARLOS DA SILVA REPRESENTAÇÕES", json.loads(data)["result"][0])
            self.assertEqual({"table": []},
                             session.result(PRODUTOS, "GetCategoriasTemp", "X", True))
            session.close()
        finally:
            sim.stop()


if __name__ == "__main__":
    unittest.main()
