"""Starts the simulator as a subprocess on a free loopback port and talks to it
the way a client does."""
import base64
import hashlib
import http.client
import json
import os
import subprocess
import sys

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                      "qvradm_sim.py")
TODAY = "2026-03-16"
DAY_ZERO = "1899-12-30 00:00:00.000"
AUTH_CONSTANT = "5A17C3E90B4D28F61E7A93C05D8B2F46A1C9E3570B8D24F69E1A7C35B0D84F2E"

LOGIN = "TQvrSrvDbaLoginUsuario"
CLIENTES = "TQvrSrvDbaQvrAdmClientes"
PRODUTOS = "TQvrSrvDbaQvrAdmProdutos"
PEDIDOS = "TQvrSrvDbaQvrAdmPedidos"
XML = "TQvrSrvXmlOrcamentos"


def sha256_upper(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest().upper()


def basic_auth(constant=AUTH_CONSTANT):
    user = sha256_upper(constant)
    return "Basic " + base64.b64encode(
        ("%s:%s" % (user, sha256_upper(user))).encode("ascii")).decode("ascii")


def password_digest(password):
    """What the login window sends: SHA-256 of the upper-cased password."""
    return sha256_upper(password.upper())


def rows(table):
    """The rows of a column-wise table object, as dicts."""
    names = [column[0] for column in table["table"]]
    lengths = {len(table[name]) for name in names}
    assert len(lengths) <= 1, "columns differ in length: %s" % lengths
    count = lengths.pop() if lengths else 0
    return [{name: table[name][i] for name in names} for i in range(count)]


def column_types(table):
    return {column[0]: column[1] for column in table["table"]}


class Simulator:
    """One simulator process; stop() ends it."""

    def __init__(self, *arguments):
        self.process = subprocess.Popen(
            [sys.executable, SCRIPT, "--port", "0", "--today", TODAY] + list(arguments),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("LISTENING "):
            self.process.kill()
            _, errors = self.process.communicate()
            raise RuntimeError("simulator did not start: %r %s" % (line, errors))
        self.port = int(line.split()[1])

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()

    def session(self, **options):
        return Session(self.port, **options)

    def control(self, path, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            if body is None:
                connection.request("GET", path)
            else:
                connection.request("POST", path, json.dumps(body))
            reply = connection.getresponse()
            return reply.status, json.loads(reply.read())
        finally:
            connection.close()

    def state(self):
        status, state = self.control("/sim/state")
        assert status == 200
        return state

    def fault(self, **fault):
        status, reply = self.control("/sim/fault", fault)
        assert status == 200, reply
        return reply


class Session:
    """A client connection that keeps the session id the server hands out."""

    def __init__(self, port, auth=None, timeout=30):
        self.port = port
        self.auth = auth or basic_auth()
        self.timeout = timeout
        self.session_id = None
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)

    def close(self):
        self.connection.close()

    def request(self, server_class, name, body, method="POST", quoted=True, headers=None):
        """Sends one request; returns (status, headers, body bytes)."""
        all_headers = {"Content-Type": "text/plain;charset=UTF-8",
                       "Accept": "application/json"}
        if self.auth:
            all_headers["Authorization"] = self.auth
        if self.session_id:
            all_headers["Pragma"] = "dssession=" + self.session_id
        all_headers.update(headers or {})
        path = "/datasnap/rest/%s/%s/" % (server_class, "%%22%s%%22" % name if quoted else name)
        self.connection.request(method, path, body, all_headers)
        reply = self.connection.getresponse()
        data = reply.read()
        pragma = reply.getheader("Pragma") or ""
        if pragma.startswith("dssession="):
            self.session_id = pragma.split(",")[0].split("=", 1)[1]
        if reply.status == 403:
            self.session_id = None
        return reply.status, reply, data

    def call(self, server_class, name, *params):
        """Returns (status, decoded JSON reply)."""
        status, _, data = self.request(server_class, name,
                                       json.dumps({"_parameters": list(params)}))
        return status, json.loads(data)

    def result(self, server_class, name, *params):
        """The result value of a successful call (None for a procedure)."""
        status, reply = self.call(server_class, name, *params)
        if status != 200:
            raise AssertionError("%s.%s answered %d: %s" % (server_class, name, status, reply))
        return reply["result"][0] if reply["result"] else None

    def table(self, server_class, name, *params):
        return rows(self.result(server_class, name, *params))

    def close_session(self):
        headers = {"Authorization": self.auth, "Pragma": "dssession=%s" % self.session_id}
        self.connection.request("GET", "/datasnap/rest/CloseSession/", headers=headers)
        reply = self.connection.getresponse()
        reply.read()
        self.session_id = None
        return reply.status

    def login(self, user="REPRESENTANTE", password="quivero"):
        self.result(LOGIN, "Default")
        self.result(LOGIN, "SetLogin", user)
        self.result(LOGIN, "SetSenha", password_digest(password))
        return self.result(LOGIN, "IsLogin")


ADDRESS = ("logradouro", "numero", "complemento", "bairro", "codigocidade",
           "nomecidade", "uf", "cep")


def order_document(customer, items, **fields):
    """An order document laid out as the program writes it. `customer` is a
    customer row (GetClientes); `items` are (product, quantity, unit price,
    {grade position: quantity}). Keyword arguments replace header values."""
    header = {"lancamento": "41", "logusuario": "REPRESENTANTE", "codigoempresa": "1",
              "dataemissao": "16-03-2026", "dataentrega": "15-04-2026", "tipoentrega": "1",
              "pedidohashcode": "A1B2C3D4E5F6", "tabelapreco": "1", "codigovendedor": "12",
              "nomevendedor": "JOÃO CARLOS DA SILVA REPRESENTAÇÕES", "percdesconto": "5,00",
              "observacoes": "Entregar no período da manhã"}
    header.update(fields)

    def element(name, value):
        return "<%s>%s</%s>" % (name, _escape(value), name)

    def address(name):
        values = {"logradouro": customer["ENDER_LOGRAD"], "numero": customer["ENDER_NUMERO"],
                  "complemento": customer["ENDER_COMPLEM"] or "",
                  "bairro": customer["ENDER_BAIRRO"],
                  "codigocidade": str(customer["ENDER_CODIGO_CIDADE"]),
                  "nomecidade": customer["ENDER_NOME_CIDADE"], "uf": customer["ENDER_UF"],
                  "cep": customer["ENDER_CEP"]}
        return "<%s>%s</%s>" % (name, "".join(element(k, values[k]) for k in ADDRESS), name)

    parts = ['<?xml version="1.0" encoding="UTF-8"?><pedidos><pedido>']
    for name in ("lancamento", "logusuario", "codigoempresa", "dataemissao", "dataentrega",
                 "tipoentrega", "pedidohashcode"):
        parts.append(element(name, header[name]))
    parts.append("<condpgto>%s%s</condpgto>" % (element("codigo", "2"),
                                                element("descricao", "30 Dias")))
    parts.append(element("tipocobranca", "BOL"))
    for name in ("tabelapreco", "codigovendedor", "nomevendedor", "percdesconto",
                 "observacoes"):
        parts.append(element(name, header[name]))
    parts.append("<cliente>")
    customer_values = {
        "codigo": "7", "pessoa": customer["PESSOA"], "razaosocial": customer["RAZAO_SOCIAL"],
        "fantasia": customer["FANTASIA"], "cnpj": customer["CNPJ"], "ie": customer["IE"] or "",
        "im": customer["IM"] or "", "contato": customer["CONTATO"] or "",
        "email": customer["EMAIL"] or "", "http": customer["HTTP"] or "", "facebook": "",
        "instagram": "", "twitter": "", "observacoes": "", "dddfone": "44",
        "telefone": "3025-1234", "dddcel": "44", "celular": "99876-5432", "dddfax": "",
        "fax": ""}
    for name in ("codigo", "pessoa", "razaosocial", "fantasia", "cnpj", "ie", "im", "contato",
                 "email", "http", "facebook", "instagram", "twitter", "observacoes",
                 "dddfone", "telefone", "dddcel", "celular", "dddfax", "fax"):
        parts.append(element(name, customer_values[name]))
    parts += [address("endereco"), address("endercobr"), address("enderentr"), "</cliente>"]
    parts.append("<itens>")
    for sequence, (product, quantity, price, sizes) in enumerate(items, start=1):
        parts.append("<item>")
        parts += [element("sequencia", str(sequence)), element("codigoproduto", product),
                  element("descricaoproduto", "PRODUTO " + product),
                  element("unidadeproduto", "PC"), element("quantidade", quantity),
                  element("valorunitario", price), element("valortotal", "100,00"),
                  element("codigograde", "0")]
        for position, size_quantity in sorted(sizes.items()):
            parts.append(element("gd%02d" % position, size_quantity))
        parts.append("</item>")
    parts.append("</itens><totais>%s%s%s</totais></pedido></pedidos>" % (
        element("totalprodutos", "1.234,50"), element("totaldescontos", "61,73"),
        element("totalpedido", "1.172,77")))
    return "".join(parts)


def _escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def parse_reply(text):
    """(budget number, error text) of a `retPedidos` reply."""
    import xml.etree.ElementTree as ElementTree
    root = ElementTree.fromstring(text.encode("utf-8"))
    assert root.tag == "retPedidos", text
    return int(root.findtext("orcamento")), root.findtext("erro") or ""
