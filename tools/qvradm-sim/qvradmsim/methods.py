"""The server classes: every method with its input kinds, result kind and
behaviour, declared once in REGISTRY (key `Class.Method`)."""
import base64
import collections

from . import brazil
from .catalogue import NO_GRADE
from .encoding import (BOOLEAN, DATASET, DATETIME, DOUBLE, INT32, INT64, STREAM,
                       TABLE, TEXT, Column, Table, format_datetime)
from .orders import reply_xml

Method = collections.namedtuple("Method", "server_class name inputs result handler")
REGISTRY = {}

LOGIN = "TQvrSrvDbaLoginUsuario"
CLIENTES = "TQvrSrvDbaQvrAdmClientes"
COLECOES = "TQvrSrvDbaQvrAdmColecoes"
PRODUTOS = "TQvrSrvDbaQvrAdmProdutos"
GRADES = "TQvrSrvDbaQvrAdmProdutosGrades"
PRECOS = "TQvrSrvDbaQvrAdmProdutosTabelas"
TABELAS = "TQvrSrvDbaQvrAdmTabelas"
TELEFONES = "TQvrSrvDbaQvrAdmTelefones"
XML = "TQvrSrvXmlOrcamentos"
PEDIDOS = "TQvrSrvDbaQvrAdmPedidos"
ESTOQUES = "TQvrSrvDbaQvrAdmProdutosEstoques"
FILIAIS = "TQvrSrvDbaQvrAdmUsuariosFiliais"
CONDPGTO = "TQvrSrvDbaQvrAdmUsuariosCondPgto"
COBRANCA = "TQvrSrvDbaQvrAdmUsuariosTiposCobranca"
RECEBER = "TQvrSrvDbaQvrAdmReceberPendentes"
CONFIG = "TQvrLibCmmQvrAdmConfig"
SERVER_CLASSES = (LOGIN, CLIENTES, COLECOES, PRODUTOS, GRADES, PRECOS, TABELAS,
                  TELEFONES, XML, PEDIDOS, ESTOQUES, FILIAIS, CONDPGTO, COBRANCA,
                  RECEBER, CONFIG)


class MethodError(Exception):
    """A server-method exception: answered with status 500 and the text."""


class Context:
    """What a method sees: the simulator, the session and its class instance."""

    def __init__(self, sim, session, server_class, reject_message=None):
        self.sim = sim
        self.session = session
        self.instance = session.instance(server_class)
        self.server_class = server_class
        self.reject_message = reject_message

    @property
    def catalogue(self):
        return self.sim.catalogue

    @property
    def values(self):
        return self.instance.values


def method(server_class, name, inputs=(), result=None):
    def register(handler):
        REGISTRY["%s.%s" % (server_class, name)] = Method(
            server_class, name, tuple(inputs), result, handler)
        return handler
    return register


def setter(server_class, name, kind, key=None):
    """A method that keeps its input on the session's class instance."""
    def store(ctx, value):
        ctx.values[key or name[3:]] = value
    method(server_class, name, (kind,))(store)


# ---- helpers ------------------------------------------------------------------
def _pad(text, width):
    """Fixed-width text columns of the back office arrive blank-padded."""
    return None if text is None else text.ljust(width)


def _since(moment):
    return format_datetime(moment)


def _int_list(text, what):
    numbers = []
    for part in text.split(","):
        part = part.strip()
        if part:
            try:
                numbers.append(int(part))
            except ValueError:
                raise MethodError("Lista de %s inválida: \"%s\"." % (what, text)) from None
    return numbers


def _user(ctx, code):
    user = ctx.catalogue.users_by_code.get(code)
    if user is None:
        raise MethodError("Usuário %d não cadastrado." % code)
    return user


def _logged_user(ctx):
    """Methods that filter by the caller need SetUsuarioLogado first."""
    code = ctx.values.get("UsuarioLogado")
    if code is None:
        raise MethodError("Usuário logado não informado (SetUsuarioLogado).")
    return _user(ctx, code)


def _product(ctx, code):
    return ctx.catalogue.products_by_code.get(code.strip())


# ---- methods common to many classes ------------------------------------------
def _after_construction(ctx):
    pass


def _default(ctx):
    ctx.instance.reset()


def _close(ctx):
    ctx.session.close_instance(ctx.server_class)


def _get_mensagem(ctx):
    return ctx.instance.message


_ALL_BUT_XML = [c for c in SERVER_CLASSES if c != XML]
for _cls in SERVER_CLASSES:
    method(_cls, "GetMensagem", (), TEXT)(_get_mensagem)
for _cls in _ALL_BUT_XML:
    method(_cls, "Close")(_close)
    setter(_cls, "SetWhere", BOOLEAN)
    setter(_cls, "SetUsuarioLogado", INT32)
    if _cls not in (GRADES, TABELAS, TELEFONES):
        method(_cls, "Default")(_default)
for _cls in (LOGIN, PEDIDOS):
    method(_cls, "AfterConstruction")(_after_construction)


# ---- session opener -------------------------------------------------------------
@method("DSAdmin", "GetPlatformName", (), TEXT)
def _platform_name(ctx):
    return "Quivero Administrativo (simulador)"


# ---- TQvrSrvDbaLoginUsuario -------------------------------------------------------
setter(LOGIN, "SetLogin", TEXT)
setter(LOGIN, "SetSenha", TEXT)


@method(LOGIN, "IsLogin", (), BOOLEAN)
def _is_login(ctx):
    ctx.values.pop("Usuario", None)
    if ctx.reject_message is not None:
        ctx.instance.message = ctx.reject_message or "Login recusado pelo servidor."
        return False
    login = ctx.values.get("Login", "")
    user = ctx.catalogue.users_by_login.get(login)
    if not login:
        ctx.instance.message = "Usuário não informado."
    elif user is None or user["senhaSha256"] != ctx.values.get("Senha", ""):
        # One text for both cases: a refusal does not tell which users exist.
        ctx.instance.message = "Usuário ou senha inválidos."
    elif user["bloqueado"]:
        ctx.instance.message = ("Usuário \"%s\" bloqueado. Procure o administrador "
                                "do sistema." % login)
    else:
        ctx.values["Usuario"] = user["codigo"]
        ctx.instance.message = ""
        return True
    return False


def _login_user(ctx):
    return ctx.catalogue.users_by_code.get(ctx.values.get("Usuario"))


def _login_getter(name, kind, field, empty):
    def get(ctx):
        user = _login_user(ctx)
        return empty if user is None else user[field]
    method(LOGIN, name, (), kind)(get)


_login_getter("GetCodigoUsuario", INT32, "codigo", 0)
_login_getter("GetCodigoVendedor", INT32, "vendedor", 0)
_login_getter("GetNomeVendedor", TEXT, "nome", "")
_login_getter("GetTabelas", TEXT, "tabelas", "")
_login_getter("GetFilial", INT32, "filial", 0)
_login_getter("GetDescontoMaximo", DOUBLE, "descontoMaximo", 0.0)


@method(LOGIN, "GetLogoRomaneio", (), STREAM)
def _logo_romaneio(ctx):
    user = _login_user(ctx)
    branch = user and ctx.catalogue.branches_by_code.get(user["filial"])
    if not branch or not branch["LOGO"]:
        return None
    return base64.b64decode(branch["LOGO"])


# ---- TQvrSrvDbaQvrAdmClientes ----------------------------------------------------
CUSTOMER_COLUMNS = [
    Column("CLIENTE", "int32"), Column("PESSOA", "str", 1),
    Column("FANTASIA", "str", 60), Column("RAZAO_SOCIAL", "str", 60),
    Column("CNPJ", "str", 20), Column("IE", "str", 20), Column("IM", "str", 20),
    Column("CONTATO", "str", 60), Column("EMAIL", "str", 120),
    Column("HTTP", "str", 120), Column("OBSERVACOES", "memo"),
    Column("VENDEDOR_UM", "int32"), Column("DATA_UPDATE", "timestamp"),
    Column("CLIENTE_SITUACAO", "int32"), Column("LIMITE_TOTAL", "bcd"),
    Column("LIMITE_UTILIZADO", "bcd"), Column("TIPO", "int16"),
    Column("ORIGEM", "int16"), Column("ENDER_LOGRAD", "str", 60),
    Column("ENDER_NUMERO", "str", 10), Column("ENDER_COMPLEM", "str", 60),
    Column("ENDER_BAIRRO", "str", 60), Column("ENDER_NOME_CIDADE", "str", 60),
    Column("ENDER_CODIGO_CIDADE", "int32"), Column("ENDER_UF", "str", 2),
    Column("ENDER_CEP", "str", 10)]


def _customer_rows(customer, kinds=(1,)):
    return [dict(customer, **address) for address in customer["addresses"]
            if address["TIPO"] in kinds]


@method(CLIENTES, "GetClientes", (DATETIME, INT32), TABLE)
def _get_clientes(ctx, changed_since, salesman):
    _logged_user(ctx)
    since = _since(changed_since)
    rows = []
    for customer in ctx.catalogue.data["customers"]:
        if customer["VENDEDOR_UM"] == salesman and customer["DATA_UPDATE"] >= since:
            rows += _customer_rows(customer)
    return Table(CUSTOMER_COLUMNS, rows)


@method(CLIENTES, "SetUpdate", (INT64, INT64))
def _set_update(ctx, server_code, local_code):
    if server_code not in ctx.catalogue.customers_by_code:
        raise MethodError("Cliente %d não cadastrado." % server_code)
    ctx.sim.links[server_code] = local_code


@method(CLIENTES, "GetClienteCpfCnpj", (TEXT,), INT32)
def _get_cliente_cpf_cnpj(ctx, document):
    customer = ctx.catalogue.customers_by_document.get(brazil.digits(document))
    return customer["CLIENTE"] if customer else 0


@method(CLIENTES, "GetClientesCpfCnpj", (TEXT,), TABLE)
def _get_clientes_cpf_cnpj(ctx, document):
    customer = ctx.catalogue.customers_by_document.get(brazil.digits(document))
    rows = _customer_rows(customer, (1, 2, 3)) if customer else []
    return Table(CUSTOMER_COLUMNS, rows)


# ---- TQvrSrvDbaQvrAdmTelefones ---------------------------------------------------
PHONE_COLUMNS = [Column("TIPO", "int16"), Column("ORIGEM", "int16"),
                 Column("DDD", "str", 5), Column("TELEFONE", "str", 15)]


@method(TELEFONES, "GetTelefones", (INT32, INT32), TABLE)
def _get_telefones(ctx, owner_kind, code):
    customer = ctx.catalogue.customers_by_code.get(code) if owner_kind == 1 else None
    return Table(PHONE_COLUMNS, customer["phones"] if customer else [])


# ---- TQvrSrvDbaQvrAdmColecoes ----------------------------------------------------
COLLECTION_COLUMNS = [Column("COLECAO", "int32"), Column("DESCRICAO", "str", 150),
                      Column("DATA_INICIO", "timestamp"),
                      Column("DATA_TERMINO", "timestamp")]
setter(COLECOES, "SetCodigoColecao", INT32)


@method(COLECOES, "GetColecoes", (), TABLE)
def _get_colecoes(ctx):
    _logged_user(ctx)
    today = ctx.catalogue.data["today"] + " 00:00:00.000"
    only = ctx.values.get("CodigoColecao")
    # Collections that ended are no longer offered.
    rows = [c for c in ctx.catalogue.data["collections"]
            if c["DATA_TERMINO"] >= today and only in (None, 0, c["COLECAO"])]
    return Table(COLLECTION_COLUMNS, rows)


# ---- TQvrSrvDbaQvrAdmTabelas -----------------------------------------------------
PRICE_TABLE_COLUMNS = [Column("TABELA", "int32"), Column("DESCRICAO", "str", 120)]
setter(TABELAS, "SetCodigoTabela", INT32)


@method(TABELAS, "GetTabelas", (TEXT,), TABLE)
def _get_tabelas(ctx, tables):
    _logged_user(ctx)
    wanted = _int_list(tables, "tabelas")
    return Table(PRICE_TABLE_COLUMNS, [t for t in ctx.catalogue.data["priceTables"]
                                       if t["TABELA"] in wanted])


# ---- TQvrSrvDbaQvrAdmProdutos ----------------------------------------------------
PRODUCT_COLUMNS = [
    Column("PRODUTO", "str", 20), Column("DESCRICAO", "str", 150),
    Column("UNIDADE", "str", 20), Column("GRADE", "str", 1),
    Column("COLECAO", "int32"), Column("REFERENCIA", "str", 50),
    Column("CODIGO_COR", "str", 30), Column("DESCRICAO_COR", "str", 120),
    Column("REFERENCIA_BASE", "str", 1), Column("ATIVO", "str", 1),
    Column("GERENCIA_ESTOQUE", "int32"), Column("TIPO_ENTREGA_ITEM", "int32"),
    Column("TEITEM_DESCRICAO", "str", 60), Column("TEITEM_DIAS_ENTREGA", "int32")]
IMAGE_COLUMNS = [Column("PRODUTO", "str", 20), Column("IMAGEM144X144", "memo")]
GRADE_COLUMNS = [Column("PRODUTO", "str", 50), Column("GRADE", "int16"),
                 Column("TAMANHO", "str", 15)]
SIZE_COLUMNS = [Column("GRADE", "int32"), Column("POSICAO", "int16"),
                Column("TAMANHO", "str", 15)]
CATEGORY_COLUMNS = [Column("PRODUTO", "str", 50), Column("CATEGORIA", "int32"),
                    Column("DESCRICAO", "str", 120)]
NOTICE_COLUMNS = [Column("PRODUTO_AVISO", "int32"), Column("MOVIMENTO", "str", 20),
                  Column("PRODUTO", "str", 50), Column("VALIDADE_INICIAL", "date"),
                  Column("VALIDADE_FINAL", "date"), Column("OBSERVACOES", "memo"),
                  Column("BLOQUEAR", "int32")]
setter(PRODUTOS, "SetCodigoProduto", TEXT)


def _product_row(ctx, product):
    items = {i["TIPO_ENTREGA_ITEM"]: i for i in ctx.catalogue.data["deliveryItems"]}
    item = items.get(product["TIPO_ENTREGA_ITEM"], {})
    return dict(product, PRODUTO=_pad(product["PRODUTO"], 20),
                TEITEM_DESCRICAO=item.get("TEITEM_DESCRICAO", ""),
                TEITEM_DIAS_ENTREGA=item.get("TEITEM_DIAS_ENTREGA", 0))


def _image_row(ctx, product):
    return {"PRODUTO": _pad(product["PRODUTO"], 20),
            "IMAGEM144X144": ctx.catalogue.picture(product)}


@method(PRODUTOS, "GetProdutos", (DATETIME,), TABLE)
def _get_produtos(ctx, changed_since):
    _logged_user(ctx)
    since = _since(changed_since)
    return Table(PRODUCT_COLUMNS, [_product_row(ctx, p) for p in ctx.catalogue.data["products"]
                                   if p["DATA_UPDATE"] >= since])


@method(PRODUTOS, "GetProdutosImagens", (DATETIME,), TABLE)
def _get_produtos_imagens(ctx, changed_since):
    _logged_user(ctx)
    since = _since(changed_since)
    return Table(IMAGE_COLUMNS, [_image_row(ctx, p) for p in ctx.catalogue.data["products"]
                                 if p["DATA_UPDATE"] >= since])


@method(PRODUTOS, "GetProduto", (TEXT,), TABLE)
def _get_produto(ctx, code):
    product = _product(ctx, code)
    return Table(PRODUCT_COLUMNS, [_product_row(ctx, product)] if product else [])


def _size_rows(ctx, product):
    return [{"PRODUTO": product["PRODUTO"], "GRADE": position, "TAMANHO": size}
            for position, size in enumerate(ctx.catalogue.sizes(product), start=1)]


@method(PRODUTOS, "GetProdutoGrade", (TEXT,), TABLE)
def _get_produto_grade(ctx, code):
    product = _product(ctx, code)
    return Table(GRADE_COLUMNS, _size_rows(ctx, product) if product else [])


def _family_rows(ctx, family=None):
    return [{"GRADE": int(code), "POSICAO": position, "TAMANHO": size}
            for code, sizes in sorted(ctx.catalogue.data["grades"].items())
            if family in (None, int(code))
            for position, size in enumerate(sizes, start=1)]


@method(PRODUTOS, "GetTamanhosAll", (), TABLE)
def _get_tamanhos_all(ctx):
    return Table(SIZE_COLUMNS, _family_rows(ctx))


@method(PRODUTOS, "GetTamanhos", (INT32,), TABLE)
def _get_tamanhos(ctx, family):
    return Table(SIZE_COLUMNS, _family_rows(ctx, family))


@method(PRODUTOS, "GetImagens", (TEXT,), TABLE)
def _get_imagens(ctx, code):
    product = _product(ctx, code)
    return Table(IMAGE_COLUMNS, [_image_row(ctx, product)]
                 if product and product.get("IMAGEM") else [])


@method(PRODUTOS, "GetProdutosInativos", (), TABLE)
def _get_produtos_inativos(ctx):
    return Table(PRODUCT_COLUMNS, [_product_row(ctx, p) for p in ctx.catalogue.data["products"]
                                   if p["ATIVO"] != "S"])


@method(PRODUTOS, "GetCategoriasTemp", (TEXT, BOOLEAN), TABLE)
def _get_categorias_temp(ctx, code, status):
    return Table(CATEGORY_COLUMNS, [])


@method(PRODUTOS, "GetAvisos", (), TABLE)
def _get_avisos(ctx):
    _logged_user(ctx)
    return Table(NOTICE_COLUMNS, ctx.catalogue.data["notices"])


@method(PRODUTOS, "SetUpdateCategoriaTemp")
def _set_update_categoria_temp(ctx):
    pass


@method(PRODUTOS, "SetDeleteCategoriaTemp")
def _set_delete_categoria_temp(ctx):
    pass


# ---- TQvrSrvDbaQvrAdmProdutosGrades -----------------------------------------------
SURCHARGE_COLUMNS = [Column("CODIGO_PRODUTO", "str", 20), Column("CODIGO_TABELA", "int32"),
                     Column("POSICAO_GRADE", "int32"), Column("VALOR_ACRESCIMO", "bcd")]
setter(GRADES, "SetCodigoProduto", TEXT)


@method(GRADES, "GetProdutoGrades", (DATETIME,), TABLE)
def _get_produto_grades(ctx, changed_since):
    _logged_user(ctx)
    since = _since(changed_since)
    rows = []
    for product in ctx.catalogue.data["products"]:
        if product["DATA_UPDATE"] >= since and product["GRADE"] != NO_GRADE:
            rows += _size_rows(ctx, product)
    return Table(GRADE_COLUMNS, rows)


@method(GRADES, "GetProdutoGradesAcresc", (TEXT,), TABLE)
def _get_produto_grades_acresc(ctx, code):
    product = _product(ctx, code)
    rows = [{"CODIGO_PRODUTO": _pad(product["PRODUTO"], 20), "CODIGO_TABELA": s["TABELA"],
             "POSICAO_GRADE": s["POSICAO"], "VALOR_ACRESCIMO": s["VALOR"]}
            for s in product["surcharges"]] if product else []
    return Table(SURCHARGE_COLUMNS, rows)


# ---- TQvrSrvDbaQvrAdmProdutosTabelas ----------------------------------------------
PRODUCT_PRICE_COLUMNS = [Column("PRODUTO", "str", 50), Column("TABELA", "int32"),
                         Column("VALOR", "bcd")]
setter(PRECOS, "SetCodigoProduto", TEXT)
setter(PRECOS, "SetCodigoTabela", INT32)


def _price_rows(ctx, tables, changed_since):
    wanted = _int_list(tables, "tabelas")
    since = _since(changed_since)
    return [{"PRODUTO": p["PRODUTO"], "TABELA": table, "VALOR": p["prices"][str(table)]}
            for p in ctx.catalogue.data["products"] if p["DATA_UPDATE"] >= since
            for table in wanted if str(table) in p["prices"]]


@method(PRECOS, "GetProdutosTabelas", (TEXT, DATETIME), TABLE)
def _get_produtos_tabelas(ctx, tables, changed_since):
    _logged_user(ctx)
    return Table(PRODUCT_PRICE_COLUMNS, _price_rows(ctx, tables, changed_since))


@method(PRECOS, "GetProdutosTabelasCds", (TEXT, DATETIME), DATASET)
def _get_produtos_tabelas_cds(ctx, tables, changed_since):
    rows = _price_rows(ctx, tables, changed_since)
    return Table(PRODUCT_PRICE_COLUMNS, rows) if rows else None


# ---- TQvrSrvDbaQvrAdmProdutosEstoques ----------------------------------------------
STOCK_COLUMNS = ([Column("CODIGO_PRODUTO", "str", 20), Column("CODIGO_FILIAL", "int32"),
                  Column("SALDO_ESTOQUE", "double")]
                 + [Column("ESGD%02d" % n, "double") for n in range(1, 31)])
setter(ESTOQUES, "SetCodigoProduto", TEXT)
setter(ESTOQUES, "SetCodigoUsuario", INT32)
setter(ESTOQUES, "SetCodigoFilial", INT32)


def _stock_rows(ctx, changed_since, branches):
    since = _since(changed_since)
    only_product = (ctx.values.get("CodigoProduto") or "").strip()
    only_branch = ctx.values.get("CodigoFilial") or 0
    rows = []
    for product in ctx.catalogue.data["products"]:
        if product["stockUpdate"] < since or only_product not in ("", product["PRODUTO"]):
            continue
        for branch, balance in sorted(product["stock"].items()):
            branch = int(branch)
            if branch not in branches or only_branch not in (0, branch):
                continue
            row = {"CODIGO_PRODUTO": _pad(product["PRODUTO"], 20),
                   "CODIGO_FILIAL": branch, "SALDO_ESTOQUE": balance["total"]}
            positions = balance["positions"]
            for n in range(1, 31):
                row["ESGD%02d" % n] = positions[n - 1] if n <= len(positions) else 0.0
            rows.append(row)
    return rows


def _stock_branches(ctx):
    code = ctx.values.get("UsuarioLogado") or ctx.values.get("CodigoUsuario")
    if code:
        return set(_user(ctx, code)["filiais"])
    return set(ctx.catalogue.branches_by_code)


@method(ESTOQUES, "GetProdutoEstoques", (DATETIME,), TABLE)
def _get_produto_estoques(ctx, changed_since):
    user = _logged_user(ctx)
    return Table(STOCK_COLUMNS, _stock_rows(ctx, changed_since, set(user["filiais"])))


@method(ESTOQUES, "GetProdutoEstoquesMGT", (DATETIME,), TABLE)
def _get_produto_estoques_mgt(ctx, changed_since):
    return Table(STOCK_COLUMNS, _stock_rows(ctx, changed_since, _stock_branches(ctx)))


@method(ESTOQUES, "GetProdutoEstoquesCds", (DATETIME,), DATASET)
def _get_produto_estoques_cds(ctx, changed_since):
    rows = _stock_rows(ctx, changed_since, _stock_branches(ctx))
    return Table(STOCK_COLUMNS, rows) if rows else None


# ---- TQvrSrvDbaQvrAdmUsuariosFiliais ----------------------------------------------
BRANCH_COLUMNS = [
    Column("CNPJ", "str", 20), Column("CODIGO_FILIAL", "int32"),
    Column("FANTASIA", "str", 60), Column("RAZAO_SOCIAL", "str", 100),
    Column("ENDER_LOGRADOURO", "str", 60), Column("ENDER_NUMERO", "str", 10),
    Column("ENDER_COMPLEMENTO", "str", 60), Column("ENDER_BAIRRO", "str", 60),
    Column("ENDER_CIDADE", "str", 60), Column("ENDER_UF", "str", 2),
    Column("ENDER_CEP", "str", 10), Column("TELEFONE", "str", 20),
    Column("FAX", "str", 20), Column("EMAIL", "str", 120), Column("HTTP", "str", 120)]
LOGO_COLUMNS = [Column("QVRREP_LOGO_ROMANEIO", "binary"), Column("CNPJ_FILIAL", "str", 20)]
setter(FILIAIS, "SetCodigoFilial", INT32)


def _user_branches(ctx, user_code):
    user = _user(ctx, user_code)
    return [ctx.catalogue.branches_by_code[n] for n in user["filiais"]
            if n in ctx.catalogue.branches_by_code]


@method(FILIAIS, "GetFiliais", (INT32,), TABLE)
def _get_filiais(ctx, user_code):
    rows = []
    for branch in _user_branches(ctx, user_code):
        row = {"CNPJ": branch["CNPJ"], "CODIGO_FILIAL": branch["FILIAL"],
               "FANTASIA": branch["FANTASIA"], "RAZAO_SOCIAL": branch["RAZAO_SOCIAL"]}
        for column in BRANCH_COLUMNS[4:]:
            row[column.name] = _pad(branch[column.name], column.width)
        rows.append(row)
    return Table(BRANCH_COLUMNS, rows)


@method(FILIAIS, "GetLogosFiliais", (INT32,), TABLE)
def _get_logos_filiais(ctx, user_code):
    return Table(LOGO_COLUMNS, [
        {"QVRREP_LOGO_ROMANEIO": base64.b64decode(b["LOGO"]) if b["LOGO"] else None,
         "CNPJ_FILIAL": _pad(b["CNPJ"], 20)}
        for b in _user_branches(ctx, user_code)])


# ---- TQvrSrvDbaQvrAdmUsuariosCondPgto / TiposCobranca --------------------------------
setter(CONDPGTO, "SetCondPgto", INT32)
setter(COBRANCA, "SetTipoCobranca", TEXT)


@method(CONDPGTO, "GetCondPgtos", (INT32,), TABLE)
def _get_cond_pgtos(ctx, user_code):
    allowed = _user(ctx, user_code)["condPgtos"]
    return Table([Column("COND_PGTO", "int32"), Column("DESCRICAO_COND_PGTO", "str", 100)],
                 [c for c in ctx.catalogue.data["paymentConditions"]
                  if c["COND_PGTO"] in allowed])


@method(COBRANCA, "GetTiposCobrancas", (INT32,), TABLE)
def _get_tipos_cobrancas(ctx, user_code):
    allowed = _user(ctx, user_code)["tiposCobranca"]
    return Table([Column("TIPO_COBRANCA", "str", 3),
                  Column("DESCRICAO_TIPO_COBRANCA", "str", 100)],
                 [b for b in ctx.catalogue.data["billingTypes"]
                  if b["TIPO_COBRANCA"] in allowed])


# ---- TQvrSrvXmlOrcamentos ----------------------------------------------------------
@method(XML, "SetXml", (TEXT,), TEXT)
def _set_xml(ctx, document):
    if ctx.reject_message is not None:
        number, error = 0, ctx.reject_message or "Pedido recusado pelo servidor."
    else:
        number, error = ctx.sim.book.submit(document, ctx.session.id)
    ctx.instance.message = error or "Orçamento %d gerado." % number
    return reply_xml(number, error)


# ---- TQvrSrvDbaQvrAdmPedidos ---------------------------------------------------------
STATUS_COLUMNS = [
    Column("CODIGO_ORCAMENTO", "int32"), Column("CODIGO_PEDIDO", "int32"),
    Column("EMISSAO_PEDIDO", "timestamp"), Column("ENTREGA_PEDIDO", "timestamp"),
    Column("DATA_CONCLUSAO", "timestamp"), Column("DATA_EXPEDICAO", "timestamp"),
    Column("DATA_FATURAMENTO", "timestamp"), Column("DATA_CANCELAMENTO", "timestamp"),
    Column("NOTA_FISCAL", "str", 10), Column("CHAVE_ACESSO_NFE", "str", 44),
    Column("MOVIMENTO_CANCELAMENTO", "str", 200), Column("USUARIO_CANCELAMENTO", "str", 20),
    Column("CODIGO_OP", "int32"), Column("LOTE_OP", "int32"),
    Column("EMISSAO_OP", "timestamp"), Column("QVRREP_PEDIDO", "int32")]
ORDER_COLUMNS = [Column("CODIGO_PEDIDO", "int32"), Column("CODIGO_ORCAMENTO", "int32"),
                 Column("CODIGO_CLIENTE", "int32"), Column("CODIGO_FILIAL", "int32"),
                 Column("EMISSAO_PEDIDO", "timestamp"), Column("ENTREGA_PEDIDO", "timestamp"),
                 Column("VALOR_TOTAL", "bcd"), Column("QVRREP_PEDIDO", "int32")]
DELIVERY_TYPE_COLUMNS = [Column("TIPO_ENTREGA_ID", "int32"),
                         Column("TIPENT_DESCRICAO", "str", 60)]
setter(PEDIDOS, "SetEnviarEmail", BOOLEAN)
setter(PEDIDOS, "SetCodigoPedidoOrcamento", INT32)
setter(PEDIDOS, "SetCodigoOrcamento", INT32)
setter(PEDIDOS, "SetIsOrcamentoGerado", BOOLEAN)
setter(PEDIDOS, "SetListaOrcamento", TEXT)
setter(PEDIDOS, "SetPedidoAcrescimoUnitarioGradeTabela", TEXT)
setter(PEDIDOS, "SetUpdateOrcamento", TEXT)


@method(PEDIDOS, "GetOrcamentos", (INT32,), TABLE)
def _get_orcamentos(ctx, salesman):
    numbers = _int_list(ctx.values.get("ListaOrcamento", ""), "orçamentos")
    rows = ctx.sim.book.status_rows(salesman, numbers,
                                    ctx.values.get("IsOrcamentoGerado", False))
    for row in rows:
        row["NOTA_FISCAL"] = _pad(row["NOTA_FISCAL"], 10)
        row["USUARIO_CANCELAMENTO"] = _pad(row["USUARIO_CANCELAMENTO"], 20)
    return Table(STATUS_COLUMNS, rows)


@method(PEDIDOS, "GetPedidos", (INT32,), TABLE)
def _get_pedidos(ctx, salesman):
    rows = [{"CODIGO_PEDIDO": b["CODIGO_PEDIDO"], "CODIGO_ORCAMENTO": b["CODIGO_ORCAMENTO"],
             "CODIGO_CLIENTE": b["CLIENTE"], "CODIGO_FILIAL": b["FILIAL"],
             "EMISSAO_PEDIDO": b["milestones"]["pedido"],
             "ENTREGA_PEDIDO": b["ENTREGA_PEDIDO"], "VALOR_TOTAL": b["VALOR_TOTAL"],
             "QVRREP_PEDIDO": b["QVRREP_PEDIDO"]}
            for b in ctx.sim.book.budgets.values()
            if b["VENDEDOR"] == salesman and "pedido" in b["milestones"]]
    return Table(ORDER_COLUMNS, rows)


@method(PEDIDOS, "GetReceberVencidos", (INT32,), TABLE)
def _get_pedidos_receber_vencidos(ctx, salesman):
    return Table(RECEIVABLE_COLUMNS, _overdue(ctx, salesman))


@method(PEDIDOS, "GetStatusPedidosMagento", (), TABLE)
def _get_status_pedidos_magento(ctx):
    return Table([Column("CODIGO_PEDIDO", "int32"), Column("STATUS", "str", 60)], [])


@method(PEDIDOS, "GetTiposEntregas", (), TABLE)
def _get_tipos_entregas(ctx):
    return Table(DELIVERY_TYPE_COLUMNS, ctx.catalogue.data["deliveryTypes"])


# ---- TQvrSrvDbaQvrAdmReceberPendentes ------------------------------------------------
RECEIVABLE_COLUMNS = [
    Column("CODIGO_CLIENTE", "int32"), Column("NUMERO_DOCUMENTO", "str", 40),
    Column("DATA_VENCIMENTO", "date"), Column("VALOR_RECEBER", "bcd"),
    Column("CODIGO_PEDIDO", "int32"), Column("NOTA_FISCAL", "str", 40)]
TITLE_COLUMNS = RECEIVABLE_COLUMNS + [Column("TIPO_COBRANCA", "str", 3)]
SUMMARY_COLUMNS = [Column("CODIGO_CLIENTE", "int32"), Column("QUANTIDADE_TITULOS", "int32"),
                   Column("VALOR_ABERTO", "bcd"), Column("VALOR_VENCIDO", "bcd")]
setter(RECEBER, "SetListTipoCobranca", TEXT)


@method(RECEBER, "SetPessoa", (TEXT, INT32))
def _set_pessoa(ctx, kind, code):
    ctx.values["Pessoa"] = [kind, code]


def _overdue(ctx, salesman):
    today = ctx.catalogue.data["today"]
    customers = ctx.catalogue.customers_by_code
    return [r for r in ctx.catalogue.data["receivables"]
            if r["DATA_VENCIMENTO"] < today
            and customers.get(r["CODIGO_CLIENTE"], {}).get("VENDEDOR_UM") == salesman]


def _person_titles(ctx):
    person = ctx.values.get("Pessoa")
    kinds = [k.strip() for k in ctx.values.get("ListTipoCobranca", "").split(",") if k.strip()]
    return [r for r in ctx.catalogue.data["receivables"]
            if (person is None or r["CODIGO_CLIENTE"] == person[1])
            and (not kinds or r["TIPO_COBRANCA"] in kinds)]


@method(RECEBER, "GetReceberDados", (), TABLE)
def _get_receber_dados(ctx):
    today = ctx.catalogue.data["today"]
    summary = {}
    for title in _person_titles(ctx):
        row = summary.setdefault(title["CODIGO_CLIENTE"], {
            "CODIGO_CLIENTE": title["CODIGO_CLIENTE"], "QUANTIDADE_TITULOS": 0,
            "VALOR_ABERTO": 0.0, "VALOR_VENCIDO": 0.0})
        row["QUANTIDADE_TITULOS"] += 1
        row["VALOR_ABERTO"] = round(row["VALOR_ABERTO"] + title["VALOR_RECEBER"], 2)
        if title["DATA_VENCIMENTO"] < today:
            row["VALOR_VENCIDO"] = round(row["VALOR_VENCIDO"] + title["VALOR_RECEBER"], 2)
    return Table(SUMMARY_COLUMNS, [summary[k] for k in sorted(summary)])


@method(RECEBER, "GetReceberTitulos", (), TABLE)
def _get_receber_titulos(ctx):
    return Table(TITLE_COLUMNS, _person_titles(ctx))


@method(RECEBER, "GetReceberVencidos", (INT32,), TABLE)
def _get_receber_vencidos(ctx, salesman):
    _logged_user(ctx)
    return Table(RECEIVABLE_COLUMNS, _overdue(ctx, salesman))


# ---- TQvrLibCmmQvrAdmConfig ----------------------------------------------------------
CONFIG_KINDS = {
    "IsPedidoBaixaEstoqueConclusao": BOOLEAN,
    "IsOrcamentoAdicionaProdutoIndividual": BOOLEAN,
    "GetMaskValorUnitarioPedido": TEXT,
    "IsReceberEnvioEmail": BOOLEAN,
    "GetReceberEnvioEmailDias": INT64,
    "GetReceberEnvioEmailTipoCobranca": TEXT,
    "GetPedidoDiasEntrega": INT32,
    "GetPedidoBloqueiaEntrega": BOOLEAN,
    "GetPedidoAcrescimoUnitarioGradeTabela": BOOLEAN,
    "IsEnviarPedidoEmail": BOOLEAN,
    "GetSegmentoCliente": INT32,
    "GetPedidoAlteraValorUnitario": BOOLEAN,
}
def _config_getter(name, kind):
    def get(ctx):
        return ctx.catalogue.data["config"][name]
    method(CONFIG, name, (), kind)(get)


for _name, _kind in CONFIG_KINDS.items():
    _config_getter(_name, _kind)
