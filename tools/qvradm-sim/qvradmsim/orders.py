"""Order documents sent by the representatives and the budgets made of them.

A document is read, checked and turned into a budget; the budget then moves
through the back-office milestones (order generated, production order,
shipping, invoicing or cancellation) that the order-status download reports.
"""
import datetime as dt
import random
import re
import threading
import xml.etree.ElementTree as ElementTree

from . import brazil
from .encoding import DAY_ZERO_TEXT, format_datetime

_ADDRESS = ("logradouro", "numero", "complemento", "bairro", "codigocidade",
            "nomecidade", "uf", "cep")
_CUSTOMER = ("codigo", "pessoa", "razaosocial", "fantasia", "cnpj", "ie", "im",
             "contato", "email", "http", "facebook", "instagram", "twitter",
             "observacoes", "dddfone", "telefone", "dddcel", "celular",
             "dddfax", "fax")
_HEADER = ("lancamento", "logusuario", "codigoempresa", "dataemissao",
           "dataentrega", "tipoentrega", "pedidohashcode", "condpgto/codigo",
           "condpgto/descricao", "tipocobranca", "tabelapreco",
           "codigovendedor", "nomevendedor", "percdesconto", "observacoes")
REQUIRED = (_HEADER
            + tuple("cliente/" + name for name in _CUSTOMER)
            + tuple("cliente/%s/%s" % (block, name)
                    for block in ("endereco", "endercobr", "enderentr")
                    for name in _ADDRESS)
            + ("itens", "totais/totalprodutos", "totais/totaldescontos",
               "totais/totalpedido"))
ITEM_REQUIRED = ("sequencia", "codigoproduto", "descricaoproduto",
                 "unidadeproduto", "quantidade", "valorunitario", "valortotal",
                 "codigograde")

# Numbers as the regional settings write them: decimal comma, "." grouping.
_MONEY_RE = re.compile(r"^-?(\d{1,3}(\.\d{3})+|\d+)(,\d+)?$")
_QUANTITY_RE = re.compile(r"^-?\d+(,\d{1,4})?$")
_SIZE_RE = re.compile(r"^gd(\d{2})$")

MILESTONES = ("pedido", "op", "expedicao", "faturamento", "cancelamento")
_PLANS = (
    (60, ("pedido", "op", "expedicao", "faturamento")),
    (10, ("pedido", "op", "expedicao", "faturamento-sem-chave")),
    (10, ("pedido", "cancelamento")),
    (5, ("pedido", "op", "cancelamento")),
    (15, ("pedido", "op")),
)


class DocumentError(Exception):
    """A document the back office refuses; the text goes back in `erro`."""


def parse_money(text, path):
    if not _MONEY_RE.match(text):
        raise DocumentError("Valor inválido em %s: \"%s\"." % (path, text))
    return float(text.replace(".", "").replace(",", "."))


def parse_quantity(text, path):
    if not _QUANTITY_RE.match(text):
        raise DocumentError("Quantidade inválida em %s: \"%s\"." % (path, text))
    return float(text.replace(",", "."))


def _parse_int(text, path):
    try:
        return int(text.strip())
    except ValueError:
        raise DocumentError("Valor inválido em %s: \"%s\"." % (path, text)) from None


def _parse_date(text, path):
    try:
        return dt.datetime.strptime(text, "%d-%m-%Y").date()
    except ValueError:
        raise DocumentError("Data inválida em %s: \"%s\"." % (path, text)) from None


def parse_document(text):
    """Reads an order document into a dict; raises DocumentError."""
    if "<!DOCTYPE" in text.upper():
        # Entity declarations only live in a DTD: refusing it keeps entity
        # expansion out.
        raise DocumentError("Documento XML com DTD não é aceito.")
    try:
        root = ElementTree.fromstring(text.strip().encode("utf-8"))
    except ElementTree.ParseError as error:
        raise DocumentError("Documento XML inválido: %s." % error) from None
    if root.tag != "pedidos":
        raise DocumentError("Documento sem o elemento raiz \"pedidos\".")
    orders = root.findall("pedido")
    if len(orders) != 1:
        raise DocumentError("O documento deve conter exatamente um pedido "
                            "(recebidos %d)." % len(orders))
    order = orders[0]

    def value(path, element=order, prefix="pedido/"):
        found = element.find(path)
        if found is None:
            raise DocumentError("Elemento obrigatório ausente: %s%s."
                                % (prefix, path))
        return (found.text or "").strip()

    for path in REQUIRED:
        value(path)
    customer = {name: value("cliente/" + name) for name in _CUSTOMER}
    for block in ("endereco", "endercobr", "enderentr"):
        customer[block] = {name: value("cliente/%s/%s" % (block, name))
                           for name in _ADDRESS}
    document = {
        "lancamento": _parse_int(value("lancamento"), "pedido/lancamento"),
        "logusuario": value("logusuario"),
        "codigoempresa": _parse_int(value("codigoempresa"), "pedido/codigoempresa"),
        "dataemissao": _parse_date(value("dataemissao"), "pedido/dataemissao"),
        "dataentrega": _parse_date(value("dataentrega"), "pedido/dataentrega"),
        "tipoentrega": _parse_int(value("tipoentrega"), "pedido/tipoentrega"),
        "pedidohashcode": value("pedidohashcode"),
        "condpgto": value("condpgto/codigo"),
        "tipocobranca": value("tipocobranca"),
        "tabelapreco": value("tabelapreco"),
        "codigovendedor": _parse_int(value("codigovendedor"), "pedido/codigovendedor"),
        "nomevendedor": value("nomevendedor"),
        "percdesconto": parse_money(value("percdesconto"), "pedido/percdesconto"),
        "observacoes": value("observacoes"),
        "cliente": customer,
        "itens": [],
    }
    for path in ("totalprodutos", "totaldescontos", "totalpedido"):
        document[path] = parse_money(value("totais/" + path), "pedido/totais/" + path)
    if document["lancamento"] <= 0:
        raise DocumentError("Lançamento do pedido deve ser maior que zero.")
    if document["dataentrega"] < document["dataemissao"]:
        raise DocumentError("Data de entrega anterior à data de emissão.")
    for number, item in enumerate(order.find("itens").findall("item"), start=1):
        prefix = "pedido/itens/item[%d]/" % number
        for path in ITEM_REQUIRED:
            value(path, item, prefix)
        sizes = {}
        for child in item:
            match = _SIZE_RE.match(child.tag)
            if match:
                sizes[int(match.group(1))] = parse_quantity(
                    (child.text or "").strip(), prefix + child.tag)
        document["itens"].append({
            "sequencia": value("sequencia", item, prefix),
            "codigoproduto": value("codigoproduto", item, prefix),
            "quantidade": parse_quantity(value("quantidade", item, prefix),
                                         prefix + "quantidade"),
            "valorunitario": parse_quantity(value("valorunitario", item, prefix),
                                            prefix + "valorunitario"),
            "valortotal": parse_money(value("valortotal", item, prefix),
                                      prefix + "valortotal"),
            "grades": sizes,
        })
    if not document["itens"]:
        raise DocumentError("Pedido sem itens.")
    return document


def reply_xml(budget, error):
    """The `retPedidos` reply; ElementTree escapes the message."""
    root = ElementTree.Element("retPedidos")
    ElementTree.SubElement(root, "orcamento").text = str(budget)
    ElementTree.SubElement(root, "erro").text = error
    return '<?xml version="1.0" encoding="UTF-8"?>' + ElementTree.tostring(
        root, encoding="unicode")


class BudgetBook:
    """Budgets known to the back office: earlier ones and accepted uploads."""

    def __init__(self, catalogue, progress="step"):
        self.catalogue = catalogue
        self.progress = progress
        self.lock = threading.RLock()
        self.budgets = {}
        self.by_hash = {}
        self.accepted = []
        self.rejected = []
        for order in catalogue.data["orders"]:
            budget = dict(order)
            budget["plan"] = [m for m in MILESTONES if m in order["milestones"]]
            budget["stage"] = len(budget["plan"])
            self.budgets[budget["CODIGO_ORCAMENTO"]] = budget
        self._next_budget = max(self.budgets, default=1000) + 1
        self._next_order = max((b["CODIGO_PEDIDO"] for b in self.budgets.values()),
                               default=20000) + 1

    # ---- upload ---------------------------------------------------------------
    def submit(self, text, session_id):
        """Handles one upload; returns (budget number, error text)."""
        try:
            document = parse_document(text)
        except DocumentError as error:
            return self._reject(str(error), None, session_id)
        with self.lock:
            digest = document["pedidohashcode"]
            if digest and digest in self.by_hash:
                budget = self.by_hash[digest]
                budget["duplicates"] += 1
                return budget["CODIGO_ORCAMENTO"], ""
            try:
                customer = self._check(document)
            except DocumentError as error:
                return self._reject(str(error), document, session_id)
            return self._accept(document, customer, session_id), ""

    def _reject(self, message, document, session_id):
        with self.lock:
            self.rejected.append({
                "erro": message, "session": session_id,
                "lancamento": document["lancamento"] if document else None,
                "pedidohashcode": document["pedidohashcode"] if document else None,
                "recebidoEm": format_datetime(dt.datetime.now())})
        return 0, message

    def _check(self, document):
        catalogue = self.catalogue
        if document["codigoempresa"] not in catalogue.branches_by_code:
            raise DocumentError("Filial %d não cadastrada." % document["codigoempresa"])
        customer_data = document["cliente"]
        number = customer_data["cnpj"]
        if not (brazil.is_valid_cnpj(number) or brazil.is_valid_cpf(number)):
            raise DocumentError("CPF/CNPJ do cliente inválido: \"%s\"." % number)
        customer = catalogue.customers_by_document.get(brazil.digits(number))
        if customer and customer["CLIENTE_SITUACAO"] == 5:
            raise DocumentError("Cliente %d - %s bloqueado. Pedido não aceito."
                                % (customer["CLIENTE"], customer["RAZAO_SOCIAL"]))
        for item in document["itens"]:
            code = item["codigoproduto"]
            product = catalogue.products_by_code.get(code)
            if product is None:
                raise DocumentError("Produto \"%s\" não cadastrado." % code)
            if product["ATIVO"] != "S":
                raise DocumentError("Produto \"%s\" inativo." % code)
            if item["quantidade"] <= 0:
                raise DocumentError("Quantidade do produto \"%s\" deve ser maior "
                                    "que zero." % code)
            sizes = catalogue.sizes(product)
            for position, quantity in item["grades"].items():
                if not 1 <= position <= len(sizes):
                    raise DocumentError("Tamanho gd%02d não existe na grade do "
                                        "produto \"%s\"." % (position, code))
                if quantity <= 0:
                    raise DocumentError("Quantidade do tamanho gd%02d do produto "
                                        "\"%s\" deve ser maior que zero."
                                        % (position, code))
        return customer

    def _accept(self, document, customer, session_id):
        if customer is None:
            customer = self._register_customer(document)
        number = self._next_budget
        self._next_budget += 1
        rng = random.Random("%s/budget/%d" % (self.catalogue.data.get("seed"), number))
        plan = list(rng.choices([p for _, p in _PLANS], [w for w, _ in _PLANS])[0])
        branch = self.catalogue.branches_by_code[document["codigoempresa"]]
        now = dt.datetime.now()
        invoice = 500000 + number
        budget = {
            "CODIGO_ORCAMENTO": number, "CODIGO_PEDIDO": self._next_order,
            "VENDEDOR": document["codigovendedor"], "CLIENTE": customer["CLIENTE"],
            "FILIAL": document["codigoempresa"],
            "QVRREP_PEDIDO": document["lancamento"],
            "hash": document["pedidohashcode"],
            "VALOR_TOTAL": document["totalpedido"],
            "ENTREGA_PEDIDO": format_datetime(dt.datetime.combine(
                document["dataentrega"], dt.time())),
            "CODIGO_OP": 80000 + number, "LOTE_OP": rng.randint(1, 40),
            "NOTA_FISCAL": "%06d" % invoice,
            "CHAVE_ACESSO_NFE": "" if "faturamento-sem-chave" in plan else
            brazil.nfe_key(branch["ENDER_UF"], now.year, now.month,
                           branch["CNPJ"], 1, invoice, rng),
            "MOVIMENTO_CANCELAMENTO": rng.choice(
                ("Cliente desistiu da compra", "Falta de limite de crédito",
                 "Pedido duplicado pelo cliente")),
            "USUARIO_CANCELAMENTO": rng.choice(("FINANCEIRO", "COMERCIAL")),
            "plan": ["faturamento" if m == "faturamento-sem-chave" else m
                     for m in plan],
            "stage": 0, "milestones": {}, "duplicates": 0,
            "sessao": session_id, "recebidoEm": format_datetime(now),
            "documento": _summary(document),
        }
        self._next_order += 1
        self.budgets[number] = budget
        self.accepted.append(budget)
        if budget["hash"]:
            self.by_hash[budget["hash"]] = budget
        if self.progress == "full":
            self.set_stage(number, len(budget["plan"]))
        return number

    def _register_customer(self, document):
        """A customer first seen in an order joins the back office's customers."""
        catalogue = self.catalogue
        data = document["cliente"]
        code = max(catalogue.customers_by_code, default=500) + 1

        def address(kind, block):
            return {"TIPO": kind, "ORIGEM": 1,
                    "ENDER_LOGRAD": block["logradouro"],
                    "ENDER_NUMERO": block["numero"],
                    "ENDER_COMPLEM": block["complemento"],
                    "ENDER_BAIRRO": block["bairro"],
                    "ENDER_NOME_CIDADE": block["nomecidade"],
                    "ENDER_CODIGO_CIDADE": int(block["codigocidade"])
                    if block["codigocidade"].isdigit() else 0,
                    "ENDER_UF": block["uf"], "ENDER_CEP": block["cep"]}

        phones = [{"TIPO": kind, "ORIGEM": 1, "DDD": data[ddd], "TELEFONE": data[number]}
                  for kind, ddd, number in ((1, "dddfone", "telefone"),
                                            (2, "dddfax", "fax"),
                                            (3, "dddcel", "celular"))
                  if data[number]]
        customer = {
            "CLIENTE": code, "PESSOA": data["pessoa"], "FANTASIA": data["fantasia"],
            "RAZAO_SOCIAL": data["razaosocial"], "CNPJ": data["cnpj"],
            "IE": data["ie"], "IM": data["im"], "CONTATO": data["contato"],
            "EMAIL": data["email"], "HTTP": data["http"],
            "OBSERVACOES": data["observacoes"],
            "VENDEDOR_UM": document["codigovendedor"],
            "DATA_UPDATE": format_datetime(dt.datetime.now()),
            "CLIENTE_SITUACAO": 1, "LIMITE_TOTAL": 0.0, "LIMITE_UTILIZADO": 0.0,
            "addresses": [address(1, data["endereco"]),
                          address(2, data["endercobr"]),
                          address(3, data["enderentr"])],
            "phones": phones,
        }
        catalogue.data["customers"].append(customer)
        catalogue.reindex()
        return customer

    # ---- progress -------------------------------------------------------------
    def set_stage(self, number, stage, plan=None):
        """Reveals (or hides) milestones of a budget; returns the budget."""
        with self.lock:
            budget = self.budgets[number]
            if plan is not None:
                unknown = [m for m in plan if m not in MILESTONES]
                if unknown:
                    raise ValueError("unknown milestones: %s" % ", ".join(unknown))
                budget["plan"] = list(plan)
            stage = max(0, min(stage, len(budget["plan"])))
            now = dt.datetime.now().replace(microsecond=0)
            for index, name in enumerate(budget["plan"]):
                if index < stage:
                    if name not in budget["milestones"]:
                        budget["milestones"][name] = format_datetime(
                            now + dt.timedelta(seconds=index))
                else:
                    budget["milestones"].pop(name, None)
            budget["stage"] = stage
            return budget

    def status_rows(self, salesman, numbers, generated_only):
        """Rows of the listed budgets of a salesman, advancing them first when
        the simulator moves budgets one milestone per request."""
        with self.lock:
            rows = []
            for number in numbers:
                budget = self.budgets.get(number)
                if budget is None or budget["VENDEDOR"] != salesman:
                    continue
                if self.progress == "step" and budget["stage"] < len(budget["plan"]):
                    self.set_stage(number, budget["stage"] + 1)
                if generated_only and "pedido" not in budget["milestones"]:
                    continue
                rows.append(status_row(budget))
            return rows

    def snapshot(self):
        with self.lock:
            return {"orders": [_public(b) for b in self.accepted],
                    "rejected": list(self.rejected)}


def status_row(budget):
    """One row of the order-status download. Unset dates go out as day 0."""
    reached = budget["milestones"]

    def when(name):
        return reached.get(name, DAY_ZERO_TEXT)

    ordered = "pedido" in reached
    shipped = "expedicao" in reached
    invoiced = "faturamento" in reached
    cancelled = "cancelamento" in reached
    production = "op" in reached
    conclusion = budget.get("DATA_CONCLUSAO") or when("expedicao")
    return {
        "CODIGO_ORCAMENTO": budget["CODIGO_ORCAMENTO"],
        "CODIGO_PEDIDO": budget["CODIGO_PEDIDO"] if ordered else 0,
        "EMISSAO_PEDIDO": when("pedido"),
        "ENTREGA_PEDIDO": budget["ENTREGA_PEDIDO"] if ordered else DAY_ZERO_TEXT,
        "DATA_CONCLUSAO": conclusion if shipped else DAY_ZERO_TEXT,
        "DATA_EXPEDICAO": when("expedicao"),
        "DATA_FATURAMENTO": when("faturamento"),
        "DATA_CANCELAMENTO": when("cancelamento"),
        "NOTA_FISCAL": budget.get("NOTA_FISCAL", "") if invoiced else "",
        "CHAVE_ACESSO_NFE": budget.get("CHAVE_ACESSO_NFE", "") if invoiced else "",
        "MOVIMENTO_CANCELAMENTO": budget.get("MOVIMENTO_CANCELAMENTO", "")
        if cancelled else "",
        "USUARIO_CANCELAMENTO": budget.get("USUARIO_CANCELAMENTO", "")
        if cancelled else "",
        "CODIGO_OP": budget.get("CODIGO_OP", 0) if production else 0,
        "LOTE_OP": budget.get("LOTE_OP", 0) if production else 0,
        "EMISSAO_OP": when("op"),
        "QVRREP_PEDIDO": budget["QVRREP_PEDIDO"],
    }


def _summary(document):
    return {
        "lancamento": document["lancamento"],
        "logusuario": document["logusuario"],
        "codigoempresa": document["codigoempresa"],
        "dataemissao": document["dataemissao"].isoformat(),
        "dataentrega": document["dataentrega"].isoformat(),
        "tipoentrega": document["tipoentrega"],
        "pedidohashcode": document["pedidohashcode"],
        "condpgto": document["condpgto"], "tipocobranca": document["tipocobranca"],
        "tabelapreco": document["tabelapreco"],
        "codigovendedor": document["codigovendedor"],
        "percdesconto": document["percdesconto"],
        "observacoes": document["observacoes"],
        "cliente": {k: v for k, v in document["cliente"].items()},
        "itens": [dict(item, grades={"gd%02d" % p: q for p, q in item["grades"].items()})
                  for item in document["itens"]],
        "totalprodutos": document["totalprodutos"],
        "totaldescontos": document["totaldescontos"],
        "totalpedido": document["totalpedido"],
    }


def _public(budget):
    return {
        "orcamento": budget["CODIGO_ORCAMENTO"], "pedido": budget["CODIGO_PEDIDO"],
        "lancamento": budget["QVRREP_PEDIDO"], "pedidohashcode": budget["hash"],
        "vendedor": budget["VENDEDOR"], "cliente": budget["CLIENTE"],
        "filial": budget["FILIAL"], "plano": budget["plan"],
        "etapa": budget["stage"], "marcos": dict(budget["milestones"]),
        "reenvios": budget["duplicates"], "sessao": budget["sessao"],
        "recebidoEm": budget["recebidoEm"], "documento": budget["documento"],
    }
