"""The back-office data: generated from a seed and sizes, or loaded from JSON.

Everything is plain JSON (dates as `YYYY-MM-DD hh:nn:ss.zzz` text, which sorts
like the moments it names), so a generated catalogue can be dumped, edited
and loaded again as a fixture. Each section draws from its own random stream,
so changing one size leaves the other sections as they were.
"""
import base64
import datetime as dt
import json
import random

from . import brazil, jpeg
from .encoding import format_date, format_datetime

DEFAULT_SEED = 20261
DEFAULT_PRODUCTS = 240
DEFAULT_CUSTOMERS = 80
DEFAULT_ORDERS = 30

# Representatives. Passwords are kept as the SHA-256 digest of the upper-cased
# password (the form the program sends); the clear texts are in the README.
USERS = (
    {"codigo": 10, "login": "REPRESENTANTE", "vendedor": 12,
     "senhaSha256": "D194A0A1CF3C693C5C86F6104847E9BB316318CE2DC518EF0094B9FD41EC5C50",
     "nome": "JOÃO CARLOS DA SILVA REPRESENTAÇÕES", "tabelas": "1,2,3",
     "filial": 1, "descontoMaximo": 10.0, "bloqueado": False,
     "filiais": [1, 2, 3], "condPgtos": [1, 2, 3, 4, 5, 6],
     "tiposCobranca": ["BOL", "DEP", "CHQ", "CAR", "PIX", "DIN"]},
    {"codigo": 11, "login": "MARIA", "vendedor": 15,
     "senhaSha256": "A0C89FAEE34B728EBC638152DF8F2E76CF426EF6E6BDED8588331F32A8DC4545",
     "nome": "MARIA APARECIDA OLIVEIRA", "tabelas": "2,4",
     "filial": 2, "descontoMaximo": 5.5, "bloqueado": False,
     "filiais": [2], "condPgtos": [1, 2, 3],
     "tiposCobranca": ["BOL", "PIX"]},
    {"codigo": 12, "login": "BLOQUEADO", "vendedor": 18,
     "senhaSha256": "03AC674216F3E15C761EE1A5E255F067953623C8B388B4459E13F978D7C846F4",
     "nome": "PEDRO HENRIQUE SOUZA", "tabelas": "1",
     "filial": 1, "descontoMaximo": 0.0, "bloqueado": True,
     "filiais": [1], "condPgtos": [1], "tiposCobranca": ["BOL"]},
)

CONFIG = {
    "IsPedidoBaixaEstoqueConclusao": False,
    "IsOrcamentoAdicionaProdutoIndividual": False,
    "GetMaskValorUnitarioPedido": "###,###,##0.00",
    "IsReceberEnvioEmail": True,
    "GetReceberEnvioEmailDias": 5,
    "GetReceberEnvioEmailTipoCobranca": "BOL",
    "GetPedidoDiasEntrega": 30,
    "GetPedidoBloqueiaEntrega": False,
    "GetPedidoAcrescimoUnitarioGradeTabela": True,
    "IsEnviarPedidoEmail": False,
    "GetSegmentoCliente": 1,
    "GetPedidoAlteraValorUnitario": True,
}

SITUATIONS = ((1, "Normal"), (2, "Inativo"), (3, "Restrito"),
              (4, "Sem Movimento"), (5, "Bloqueado"))
DELIVERY_TYPES = ((1, "Transportadora"), (2, "Retira na Fábrica"),
                  (3, "Correios"), (4, "Entrega Própria"))
DELIVERY_ITEMS = ((1, "Pronta Entrega", 2), (2, "Programado 30 Dias", 30),
                  (3, "Programado 60 Dias", 60))
PAYMENT_CONDITIONS = ((1, "À Vista"), (2, "30 Dias"), (3, "30/60 Dias"),
                      (4, "30/60/90 Dias"), (5, "28/56/84 Dias"),
                      (6, "Antecipado 5% Desconto"))
BILLING_TYPES = (("BOL", "Boleto Bancário"), ("DEP", "Depósito em Conta"),
                 ("CHQ", "Cheque"), ("CAR", "Cartão de Crédito"),
                 ("PIX", "Pix"), ("DIN", "Dinheiro"))
PRICE_TABLES = ((1, "Varejo", 1.0), (2, "Atacado", 0.85),
                (3, "Atacado Especial", 0.8), (4, "Promocional", 0.9),
                (5, "Exportação", 1.1))
# Grade families: the product's GRADE code and the sizes by position.
# "S" marks a product sold without sizes.
GRADES = {"1": ["P", "M", "G", "GG"],
          "2": ["34", "36", "38", "40", "42", "44"],
          "3": ["2", "4", "6", "8", "10", "12"]}
NO_GRADE = "S"

# kind, grade family, unit, base price
_PRODUCT_KINDS = (
    ("CAMISETA", "1", "PC", 39.9), ("BLUSA", "1", "PC", 59.9),
    ("VESTIDO", "1", "PC", 119.9), ("JAQUETA", "1", "PC", 189.9),
    ("MOLETOM", "1", "PC", 129.9), ("REGATA", "1", "PC", 29.9),
    ("CALÇA JEANS", "2", "PC", 149.9), ("BERMUDA", "2", "PC", 79.9),
    ("SAIA", "2", "PC", 89.9), ("SHORT", "2", "PC", 59.9),
    ("CONJUNTO INFANTIL", "3", "PC", 69.9), ("PIJAMA INFANTIL", "3", "PC", 49.9),
    ("CINTO DE COURO", NO_GRADE, "UN", 69.9), ("BONÉ", NO_GRADE, "UN", 49.9),
    ("BOLSA TIRACOLO", NO_GRADE, "UN", 159.9),
    ("MEIA KIT 3 PARES", NO_GRADE, "KIT", 29.9),
)
_ADJECTIVES = ("BÁSICA", "ESTAMPADA", "SLIM", "LISA", "LISTRADA", "CANELADA",
               "OVERSIZED", "CLÁSSICA", "TRICOLINE", "LINHO", "MALHA PENTEADA",
               "COM BOLSO", "BORDADA", "PREMIUM")
_COLOURS = (("001", "PRETO", (25, 25, 25)), ("002", "BRANCO", (250, 250, 250)),
            ("003", "AZUL MARINHO", (20, 40, 110)),
            ("004", "VERMELHO", (200, 30, 30)),
            ("005", "VERDE MILITAR", (75, 90, 50)),
            ("006", "ROSA", (235, 140, 170)),
            ("007", "CINZA MESCLA", (150, 150, 155)),
            ("008", "AMARELO", (240, 200, 40)),
            ("009", "BEGE", (220, 200, 160)), ("010", "VINHO", (110, 20, 40)))

_FIRST_NAMES = ("Ana", "Bruno", "Carla", "Diego", "Eduarda", "Fernando",
                "Gabriela", "Heitor", "Isabela", "João", "Larissa", "Marcos",
                "Natália", "Otávio", "Patrícia", "Rafael", "Sabrina", "Tiago",
                "Valéria", "Wagner", "Luíza", "Antônio", "Cecília", "Sérgio")
_SURNAMES = ("Silva", "Santos", "Oliveira", "Souza", "Pereira", "Costa",
             "Rodrigues", "Almeida", "Nascimento", "Lima", "Araújo", "Fernandes",
             "Carvalho", "Gomes", "Martins", "Rocha", "Ribeiro", "Conceição",
             "Barbosa", "Gonçalves", "Moreira", "Cardoso", "Teixeira", "Müller")
_SHOP_PATTERNS = ("{s} Modas Ltda", "Boutique {f} {s} ME", "{s} & {s2} Confecções Ltda",
                  "Loja {f} Moda Feminina EIRELI", "{s} Comércio de Roupas Ltda",
                  "Magazine {s} Ltda", "{f} Kids Moda Infantil ME",
                  "Armarinhos {s} Ltda", "{s} Jeans Wear Ltda")
_STREETS = ("Rua das Flores", "Avenida Brasil", "Rua XV de Novembro",
            "Avenida Sete de Setembro", "Rua Tiradentes", "Avenida Getúlio Vargas",
            "Rua Paraná", "Rua São Paulo", "Avenida Duque de Caxias",
            "Rua Marechal Deodoro", "Rua Santos Dumont", "Avenida Pedro Álvares Cabral",
            "Rua Joubert de Carvalho", "Avenida Colombo", "Rua Néo Alves Martins")
_DISTRICTS = ("Centro", "Zona 7", "Jardim América", "Vila Nova", "Jardim Alvorada",
              "Boa Vista", "Santa Felicidade", "Bela Vista", "Jardim Paulista",
              "São Cristóvão")
_COMPLEMENTS = ("", "", "", "Sala 3", "Loja 2", "Fundos", "Bloco B Apto 12", "Galpão 1")
_OBSERVATIONS = (None, None, None, "Preferência de entrega pela manhã.",
                 "Cliente desde 2015.\r\nConferir mercadoria na entrega.",
                 "Não aceita entregas aos sábados.",
                 "Atendimento VIP 🙂 — cliente indicado pela matriz.")


def _ascii(text):
    table = str.maketrans("áàâãéêíóôõúüçÁÀÂÃÉÊÍÓÔÕÚÜÇ", "aaaaeeiooouucAAAAEEIOOOUUC")
    return "".join(c for c in text.translate(table).lower() if c.isalnum())


def _moment(day, rng):
    """A moment in business hours on the given day, whole milliseconds."""
    return dt.datetime.combine(day, dt.time(8, 0)) + dt.timedelta(
        seconds=rng.randrange(0, 10 * 3600), milliseconds=rng.randrange(1000))


class Catalogue:
    """The data set, plus indexes rebuilt whenever it changes shape."""

    def __init__(self, data):
        self.data = data
        self.reindex()

    # ---- loading and saving -------------------------------------------------
    @staticmethod
    def load(path):
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
        for key, default in _empty_sections().items():
            data.setdefault(key, default)
        return Catalogue(data)

    def dump(self, path):
        with open(path, "w", encoding="utf-8") as handle:
            json.dump(self.data, handle, ensure_ascii=False, indent=1)

    def reindex(self):
        data = self.data
        self.users_by_login = {u["login"]: u for u in data["users"]}
        self.users_by_code = {u["codigo"]: u for u in data["users"]}
        self.branches_by_code = {b["FILIAL"]: b for b in data["branches"]}
        self.customers_by_code = {c["CLIENTE"]: c for c in data["customers"]}
        self.customers_by_document = {brazil.digits(c["CNPJ"]): c
                                      for c in data["customers"]}
        self.products_by_code = {p["PRODUTO"]: p for p in data["products"]}

    def picture(self, product):
        key = product.get("IMAGEM")
        return self.data["images"].get(key, "") if key else ""

    def sizes(self, product):
        # A fixture may bring grade families of its own.
        return self.data["grades"].get(product["GRADE"], [])

    # ---- generation ---------------------------------------------------------
    @staticmethod
    def generate(seed=DEFAULT_SEED, products=DEFAULT_PRODUCTS,
                 customers=DEFAULT_CUSTOMERS, orders=DEFAULT_ORDERS, today=None):
        today = today or dt.date.today()
        data = _empty_sections()
        data.update({"seed": seed, "today": format_date(today),
                     "config": dict(CONFIG),
                     "users": [dict(u) for u in USERS]})
        data["situations"] = [{"CLIENTE_SITUACAO": c, "DESCRICAO": d}
                              for c, d in SITUATIONS]
        data["deliveryTypes"] = [{"TIPO_ENTREGA_ID": c, "TIPENT_DESCRICAO": d}
                                 for c, d in DELIVERY_TYPES]
        data["deliveryItems"] = [{"TIPO_ENTREGA_ITEM": c, "TEITEM_DESCRICAO": d,
                                  "TEITEM_DIAS_ENTREGA": n}
                                 for c, d, n in DELIVERY_ITEMS]
        data["paymentConditions"] = [{"COND_PGTO": c, "DESCRICAO_COND_PGTO": d}
                                     for c, d in PAYMENT_CONDITIONS]
        data["billingTypes"] = [{"TIPO_COBRANCA": c, "DESCRICAO_TIPO_COBRANCA": d}
                                for c, d in BILLING_TYPES]
        data["priceTables"] = [{"TABELA": c, "DESCRICAO": d}
                               for c, d, _ in PRICE_TABLES]
        data["grades"] = {k: list(v) for k, v in GRADES.items()}
        data["collections"] = _collections(today)
        data["branches"] = _branches(random.Random("%s/branches" % seed))
        data["images"], data["products"] = _products(
            random.Random("%s/products" % seed), products, today,
            data["collections"])
        data["notices"] = _notices(random.Random("%s/notices" % seed),
                                   data["products"], today)
        data["customers"] = _customers(random.Random("%s/customers" % seed),
                                       customers, today)
        data["orders"], data["receivables"] = _history(
            random.Random("%s/orders" % seed), orders, today,
            data["customers"], data["branches"])
        return Catalogue(data)


def _empty_sections():
    return {"seed": None, "today": format_date(dt.date.today()),
            "config": dict(CONFIG), "users": [], "situations": [],
            "deliveryTypes": [], "deliveryItems": [], "paymentConditions": [],
            "billingTypes": [], "priceTables": [], "grades": {},
            "collections": [], "branches": [], "images": {}, "products": [],
            "notices": [], "customers": [], "orders": [], "receivables": []}


def _collections(today):
    year = today.year

    def at(days):
        return format_datetime(dt.datetime.combine(
            today + dt.timedelta(days=days), dt.time()))

    return [
        {"COLECAO": 1, "DESCRICAO": "INVERNO %d" % (year - 1),
         "DATA_INICIO": at(-400), "DATA_TERMINO": at(-160)},
        {"COLECAO": 2, "DESCRICAO": "VERÃO %d" % year,
         "DATA_INICIO": at(-120), "DATA_TERMINO": at(60)},
        {"COLECAO": 3, "DESCRICAO": "ALTO VERÃO %d" % year,
         "DATA_INICIO": at(-30), "DATA_TERMINO": at(120)},
        {"COLECAO": 4, "DESCRICAO": "INVERNO %d" % year,
         "DATA_INICIO": at(10), "DATA_TERMINO": at(200)},
        {"COLECAO": 5, "DESCRICAO": "BÁSICOS",
         "DATA_INICIO": "2015-01-01 00:00:00.000",
         "DATA_TERMINO": "2099-12-31 00:00:00.000"},
    ]


def _branches(rng):
    root = brazil.new_cnpj_root(rng)
    places = (("QUIVERO MATRIZ", "QUIVERO CONFECÇÕES LTDA", brazil.CITIES[0],
               "Avenida Colombo", "5790", "Bloco 2", "Zona 7",
               (20, 40, 120), (200, 30, 30)),
              ("QUIVERO FILIAL SUL", "QUIVERO CONFECÇÕES LTDA - FILIAL SUL",
               brazil.CITIES[2], "Rua XV de Novembro", "1200", "", "Centro",
               (20, 90, 40), (240, 200, 40)),
              ("QUIVERO OUTLET", "QUIVERO CONFECÇÕES LTDA - OUTLET",
               brazil.CITIES[1], "Avenida Higienópolis", "88", "Loja 4", "Centro",
               None, None))
    branches = []
    for number, (fantasy, name, city, street, house, extra, district,
                 ink, band) in enumerate(places, start=1):
        ddd = city[3]
        logo = jpeg.logo("QUIVERO %d" % number, ink, band) if ink else None
        branches.append({
            "FILIAL": number, "CNPJ": brazil.cnpj(root, number),
            "FANTASIA": fantasy, "RAZAO_SOCIAL": name,
            "ENDER_LOGRADOURO": street, "ENDER_NUMERO": house,
            "ENDER_COMPLEMENTO": extra, "ENDER_BAIRRO": district,
            "ENDER_CIDADE": city[0], "ENDER_UF": city[1],
            "ENDER_CEP": brazil.cep(rng, city[4]),
            "TELEFONE": "(%d) 3025-%04d" % (ddd, 1000 + number),
            "FAX": "(%d) 3025-%04d" % (ddd, 1900 + number) if number != 3 else "",
            "EMAIL": "filial%d@quivero.com.br" % number,
            "HTTP": "www.quivero.com.br",
            "LOGO": base64.b64encode(logo).decode("ascii") if logo else None,
        })
    return branches


def _products(rng, count, today, collections):
    images, products = {}, []
    collection_weights = (10, 30, 25, 15, 20)
    reference_number = 10000
    while len(products) < count:
        reference_number += rng.randint(1, 3)
        reference = str(reference_number)
        kind, grade, unit, base_price = rng.choice(_PRODUCT_KINDS)
        description = "%s %s" % (kind, rng.choice(_ADJECTIVES))
        collection = rng.choices([c["COLECAO"] for c in collections],
                                 collection_weights)[0]
        stock_kind = rng.choices((0, 1, 2), (50, 45, 5))[0]
        delivery_item = {0: 1, 1: rng.choice((2, 3)), 2: 0}[stock_kind]
        price = round(base_price * rng.uniform(0.8, 1.4)) - 0.1
        updated = format_datetime(_moment(
            today - dt.timedelta(days=rng.randrange(0, 240)), rng))
        stock_updated = format_datetime(_moment(
            today - dt.timedelta(days=rng.randrange(0, 14)), rng))
        remaining = count - len(products)
        colours = []
        if grade != NO_GRADE and remaining >= 3 and rng.random() < 0.6:
            colours = rng.sample(_COLOURS, min(rng.randint(2, 5), remaining - 1))
        surcharges = _surcharges(rng, grade)
        pattern = rng.randrange(3)

        def product(code, colour, is_base):
            if colour:
                key = "%s-%d" % (colour[0], pattern)
                if key not in images:
                    images[key] = base64.encodebytes(
                        jpeg.product_picture(colour[2], pattern)).decode("ascii")
            else:
                key = None
            inactive = not is_base and rng.random() < 0.03
            return {
                "PRODUTO": code,
                "DESCRICAO": description + (" " + colour[1] if colour and not is_base else ""),
                "UNIDADE": unit, "GRADE": grade, "COLECAO": collection,
                "REFERENCIA": reference,
                "CODIGO_COR": colour[0] if colour and not is_base else "",
                "DESCRICAO_COR": colour[1] if colour and not is_base else "",
                "REFERENCIA_BASE": "S" if is_base else "N",
                "ATIVO": "N" if inactive else "S",
                "GERENCIA_ESTOQUE": stock_kind,
                "TIPO_ENTREGA_ITEM": delivery_item,
                "DATA_UPDATE": updated,
                "IMAGEM": key if rng.random() >= 0.05 else None,
                "prices": _prices(rng, price),
                "surcharges": surcharges,
                "stockUpdate": stock_updated,
                "stock": {} if is_base else _stock(rng, grade, stock_kind),
            }

        if colours:
            products.append(product(reference, colours[0], True))
            for colour in colours:
                products.append(product("%s.%s" % (reference, colour[0]),
                                        colour, False))
        else:
            colour = rng.choice(_COLOURS) if grade != NO_GRADE else None
            products.append(product(reference, colour, False))
    return images, products


def _prices(rng, price):
    prices = {}
    for table, _, factor in PRICE_TABLES:
        if table == 4 and rng.random() < 0.7:
            continue  # the promotional table lists only some products
        prices[str(table)] = round(price * factor, 2)
    return prices


def _surcharges(rng, grade):
    """Per-unit surcharges of the largest sizes, per price table."""
    if grade == NO_GRADE or rng.random() < 0.5:
        return []
    sizes = GRADES[grade]
    rows = []
    for position in (len(sizes) - 1, len(sizes)):
        value = 2.5 if position == len(sizes) - 1 else 5.0
        for table, _, factor in PRICE_TABLES:
            # Export prices carry no size surcharge: sent as an explicit 0.
            rows.append({"TABELA": table, "POSICAO": position,
                         "VALOR": 0.0 if table == 5 else round(value * factor, 2)})
    return rows


def _stock(rng, grade, stock_kind):
    """Balance per branch: the total and the balance of each grade position."""
    if stock_kind == 2:
        return {}
    stock = {}
    branches = (1, 2, 3) if rng.random() < 0.2 else (1, 2)
    for branch in branches:
        sizes = GRADES.get(grade, [])
        positions = [0 if rng.random() < 0.25 else rng.randint(-2, 40)
                     for _ in sizes]
        total = sum(positions) if sizes else rng.randint(-3, 120)
        stock[str(branch)] = {"total": float(total),
                              "positions": [float(p) for p in positions]}
    return stock


def _notices(rng, products, today):
    candidates = [p for p in products if p["PRODUTO"] == p["REFERENCIA"]]
    if not candidates:
        return []
    chosen = rng.sample(candidates, max(3, len(candidates) // 25)
                        if len(candidates) >= 3 else len(candidates))
    kinds = (
        (1, -10, 30, "Produto bloqueado para venda: aguardando reposição de "
                     "matéria-prima.  "),
        (0, -5, 45, "Entrega prevista somente 20 dias após a emissão do "
                    "pedido.\r\nConsulte o prazo com o comercial.  "),
        (0, -60, -5, "Promoção encerrada: preço especial válido até o fim "
                     "do mês passado.  "),
    )
    notices = []
    for number, product in enumerate(chosen, start=1):
        block, start, end, text = kinds[(number - 1) % len(kinds)]
        notices.append({
            "PRODUTO_AVISO": number, "MOVIMENTO": "PEDIDO",
            "PRODUTO": product["PRODUTO"],
            "VALIDADE_INICIAL": format_date(today + dt.timedelta(days=start)),
            "VALIDADE_FINAL": format_date(today + dt.timedelta(days=end)),
            "OBSERVACOES": text, "BLOQUEAR": block,
        })
    return notices


def _address(rng, kind, city=None):
    city = city or rng.choice(brazil.CITIES)
    return {"TIPO": kind, "ORIGEM": 1,
            "ENDER_LOGRAD": rng.choice(_STREETS),
            "ENDER_NUMERO": str(rng.randint(10, 4999)),
            "ENDER_COMPLEM": rng.choice(_COMPLEMENTS) or None,
            "ENDER_BAIRRO": rng.choice(_DISTRICTS),
            "ENDER_NOME_CIDADE": city[0], "ENDER_CODIGO_CIDADE": city[2],
            "ENDER_UF": city[1], "ENDER_CEP": brazil.cep(rng, city[4])}


def _phones(rng, ddd):
    ddd_forms = ("%d" % ddd, "(%d)" % ddd, "(%d)" % ddd, "", "0%d" % ddd)
    phones = [{"TIPO": 1, "ORIGEM": 1, "DDD": rng.choice(ddd_forms),
               "TELEFONE": "%04d-%04d" % (rng.randint(3000, 3999),
                                          rng.randrange(10000))}]
    if rng.random() < 0.3:
        phones.append({"TIPO": 2, "ORIGEM": 1, "DDD": "(%d)" % ddd,
                       "TELEFONE": "%04d-%04d" % (rng.randint(3000, 3999),
                                                  rng.randrange(10000))})
    if rng.random() < 0.8:
        phones.append({"TIPO": 3, "ORIGEM": 1, "DDD": "%d" % ddd,
                       "TELEFONE": "9%04d-%04d" % (rng.randint(8000, 9999),
                                                   rng.randrange(10000))})
    return phones


def _customers(rng, count, today):
    salesmen = (12, 15, 18, 99)
    customers, documents = [], set()
    for index in range(count):
        code = 501 + index
        first, surname = rng.choice(_FIRST_NAMES), rng.choice(_SURNAMES)
        company = rng.random() < 0.8
        if company:
            name = rng.choice(_SHOP_PATTERNS).format(
                f=first, s=surname, s2=rng.choice(_SURNAMES))
            fantasy = name.split(" Ltda")[0].split(" ME")[0].split(" EIRELI")[0]
            document = brazil.cnpj(brazil.new_cnpj_root(rng), 1)
            while document in documents:
                document = brazil.cnpj(brazil.new_cnpj_root(rng), 1)
            state_reg = "ISENTO" if rng.random() < 0.1 else "%010d" % rng.randrange(10**9, 10**10)
            town_reg = "%08d" % rng.randrange(10**7, 10**8) if rng.random() < 0.5 else None
        else:
            name = "%s %s %s" % (first, rng.choice(_SURNAMES), surname)
            fantasy = name
            document = brazil.cpf(rng)
            while document in documents:
                document = brazil.cpf(rng)
            state_reg = "%02d.%03d.%03d-%d" % (rng.randrange(100), rng.randrange(1000),
                                               rng.randrange(1000), rng.randrange(10))
            town_reg = None
        documents.add(document)
        contact = "%s %s" % (rng.choice(_FIRST_NAMES), rng.choice(_SURNAMES))
        total = float(rng.choice((0, 5000, 10000, 20000, 50000)))
        used = round(total * rng.uniform(0, 1.2), 2)
        main = _address(rng, 1)
        city = next(c for c in brazil.CITIES if c[2] == main["ENDER_CODIGO_CIDADE"])
        billing = dict(main, TIPO=2) if rng.random() < 0.7 else _address(rng, 2, city)
        delivery = dict(main, TIPO=3) if rng.random() < 0.6 else _address(rng, 3)
        slug = _ascii(fantasy)[:24]
        customers.append({
            "CLIENTE": code, "PESSOA": "J" if company else "F",
            "FANTASIA": fantasy, "RAZAO_SOCIAL": name, "CNPJ": document,
            "IE": state_reg, "IM": town_reg, "CONTATO": contact,
            "EMAIL": "%s@%s.com.br" % (_ascii(contact.split()[0]), slug),
            "HTTP": "www.%s.com.br" % slug if rng.random() < 0.4 else None,
            "OBSERVACOES": rng.choice(_OBSERVATIONS),
            "VENDEDOR_UM": rng.choices(salesmen, (60, 30, 5, 5))[0],
            "DATA_UPDATE": format_datetime(_moment(
                today - dt.timedelta(days=rng.randrange(0, 400)), rng)),
            "CLIENTE_SITUACAO": rng.choices((1, 2, 3, 4, 5), (80, 5, 5, 5, 5))[0],
            "LIMITE_TOTAL": total, "LIMITE_UTILIZADO": used,
            "addresses": [main, billing, delivery],
            "phones": _phones(rng, city[3]),
        })
    return customers


def _history(rng, count, today, customers, branches):
    """Earlier back-office orders, all of them past their last milestone, and
    the receivables of the invoiced ones."""
    orders, receivables = [], []
    if not customers:
        return orders, receivables
    for index in range(count):
        customer = rng.choice(customers)
        branch = rng.choice(branches[:2])
        issued = _moment(today - dt.timedelta(days=rng.randrange(10, 180)), rng)
        fate = rng.choices(("faturado", "cancelado", "producao"), (75, 10, 15))[0]
        invoice_number = 1000 + index
        order = {
            "CODIGO_ORCAMENTO": 1001 + index, "CODIGO_PEDIDO": 20001 + index,
            "VENDEDOR": customer["VENDEDOR_UM"], "CLIENTE": customer["CLIENTE"],
            "FILIAL": branch["FILIAL"], "QVRREP_PEDIDO": 0, "hash": "",
            "VALOR_TOTAL": round(rng.uniform(300, 9000), 2),
            "EMISSAO_PEDIDO": format_datetime(issued),
            "ENTREGA_PEDIDO": format_datetime(issued + dt.timedelta(days=30)),
            "milestones": {},
        }
        milestones = order["milestones"]
        milestones["pedido"] = order["EMISSAO_PEDIDO"]
        production = issued + dt.timedelta(days=2)
        milestones["op"] = format_datetime(production)
        order.update({"CODIGO_OP": 7000 + index, "LOTE_OP": rng.randint(1, 40)})
        if fate == "cancelado":
            milestones["cancelamento"] = format_datetime(production + dt.timedelta(days=3))
            order.update({"MOVIMENTO_CANCELAMENTO": "Cliente desistiu da compra",
                          "USUARIO_CANCELAMENTO": "FINANCEIRO"})
        if fate == "faturado":
            shipped = production + dt.timedelta(days=rng.randint(5, 15))
            milestones["expedicao"] = format_datetime(shipped)
            milestones["faturamento"] = format_datetime(shipped)
            order["DATA_CONCLUSAO"] = format_datetime(shipped - dt.timedelta(days=1))
            order["NOTA_FISCAL"] = "%06d" % invoice_number
            order["CHAVE_ACESSO_NFE"] = brazil.nfe_key(
                branch["ENDER_UF"], shipped.year, shipped.month, branch["CNPJ"],
                1, invoice_number, rng)
            installments = rng.randint(1, 3)
            for k in range(1, installments + 1):
                receivables.append({
                    "CODIGO_CLIENTE": customer["CLIENTE"],
                    "NUMERO_DOCUMENTO": "%06d/%d" % (invoice_number, k),
                    "DATA_VENCIMENTO": format_date(shipped + dt.timedelta(days=30 * k)),
                    "VALOR_RECEBER": round(order["VALOR_TOTAL"] / installments, 2),
                    "CODIGO_PEDIDO": order["CODIGO_PEDIDO"],
                    "NOTA_FISCAL": order["NOTA_FISCAL"],
                    "TIPO_COBRANCA": rng.choice(("BOL", "BOL", "DEP", "PIX")),
                })
        orders.append(order)
    return orders, receivables
