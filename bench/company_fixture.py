"""The company the synchronization benchmark imports, as a fixture for the simulator's
--fixture: 20 000 products of 8 sizes each (half of them with pictures, prices in 3 tables,
surcharges on a quarter), stock in 2 branches, 5 000 customers of the benchmark's salesman
with 2 phones each, 2 000 overdue receivables and 500 earlier orders.

The simulator generates the data and this script reshapes it to those figures.
Usage: company_fixture.py OUT.json [products customers receivables orders]"""
import datetime as dt
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "qvradm-sim"))
from qvradmsim.catalogue import Catalogue  # noqa: E402

SALESMAN = 12  # the salesman of the representative the benchmark logs in as
SIZES = ["PP", "P", "M", "G", "GG", "XG", "XGG", "EG"]
GRADE = "8"
TABLES = ("1", "2", "3")
BRANCHES = ("1", "2")


def reshape(data, receivables):
    data["grades"][GRADE] = SIZES
    today = dt.date.fromisoformat(data["today"])
    offered = [c["COLECAO"] for c in data["collections"] if c["DATA_TERMINO"] >= data["today"]]
    images = sorted(data["images"])
    for index, product in enumerate(data["products"]):
        product["GRADE"] = GRADE
        product["COLECAO"] = offered[index % len(offered)]
        product["IMAGEM"] = images[index % len(images)] if index % 2 == 0 else None
        base = product["prices"].get("1") or 50.0
        product["prices"] = {t: round(base * f, 2) for t, f in zip(TABLES, (1.0, 0.85, 0.8))}
        product["surcharges"] = [
            {"TABELA": int(t), "POSICAO": position, "VALOR": value}
            for t in TABLES for position, value in ((7, 2.5), (8, 5.0))] if index % 4 == 0 else []
        positions = [float((index + b * 3 + p) % 25) for b in range(len(BRANCHES)) for p in range(len(SIZES))]
        product["stock"] = {
            branch: {"total": sum(positions[i * len(SIZES):(i + 1) * len(SIZES)]),
                     "positions": positions[i * len(SIZES):(i + 1) * len(SIZES)]}
            for i, branch in enumerate(BRANCHES)}
    customers = data["customers"]
    for customer in customers:
        customer["VENDEDOR_UM"] = SALESMAN
        phones = customer["phones"][:2]
        while len(phones) < 2:
            phones.append({"TIPO": 3, "ORIGEM": 1, "DDD": "44", "TELEFONE": "99999-%04d" % len(phones)})
        customer["phones"] = phones
    # The benchmark stores local orders 1, 2, ... sent as budgets 1001, 1002, ...
    for index, order in enumerate(data["orders"]):
        order["VENDEDOR"] = SALESMAN
        order["QVRREP_PEDIDO"] = index + 1
    data["receivables"] = [{
        "CODIGO_CLIENTE": customers[i % len(customers)]["CLIENTE"],
        "NUMERO_DOCUMENTO": "%06d/1" % (900000 + i),
        "DATA_VENCIMENTO": (today - dt.timedelta(days=1 + i % 90)).isoformat(),
        "VALOR_RECEBER": round(100 + (i % 50) * 17.5, 2),
        "CODIGO_PEDIDO": 0,
        "NOTA_FISCAL": "%06d" % (900000 + i),
        "TIPO_COBRANCA": "BOL",
    } for i in range(receivables)]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    numbers = [int(a) for a in sys.argv[2:6]]
    products, customers, receivables, orders = numbers + [20000, 5000, 2000, 500][len(numbers):]
    catalogue = Catalogue.generate(products=products, customers=customers, orders=orders)
    reshape(catalogue.data, receivables)
    catalogue.dump(sys.argv[1])


if __name__ == "__main__":
    main()
