"""Brazilian documents and places: CPF, CNPJ, CEP, NF-e access keys, cities."""
import re

# name, UF, IBGE municipality code, DDD, first three CEP digits
CITIES = (
    ("Maringá", "PR", 4115200, 44, "870"),
    ("Londrina", "PR", 4113700, 43, "860"),
    ("Curitiba", "PR", 4106902, 41, "800"),
    ("Cascavel", "PR", 4104808, 45, "858"),
    ("São Paulo", "SP", 3550308, 11, "010"),
    ("Campinas", "SP", 3509502, 19, "130"),
    ("Belo Horizonte", "MG", 3106200, 31, "301"),
    ("Porto Alegre", "RS", 4314902, 51, "900"),
    ("Florianópolis", "SC", 4205407, 48, "880"),
    ("Joinville", "SC", 4209102, 47, "892"),
    ("Goiânia", "GO", 5208707, 62, "740"),
    ("Campo Grande", "MS", 5002704, 67, "790"),
    ("Cuiabá", "MT", 5103403, 65, "780"),
    ("Rio de Janeiro", "RJ", 3304557, 21, "200"),
    ("Salvador", "BA", 2927408, 71, "400"),
    ("Recife", "PE", 2611606, 81, "500"),
    ("Fortaleza", "CE", 2304400, 85, "600"),
)

UF_CODES = {"PR": 41, "SP": 35, "MG": 31, "RS": 43, "SC": 42, "GO": 52,
            "MS": 50, "MT": 51, "RJ": 33, "BA": 29, "PE": 26, "CE": 23}


def digits(text):
    return re.sub(r"\D", "", text or "")


def _mod11(numbers, weights):
    rest = sum(n * w for n, w in zip(numbers, weights)) % 11
    return 0 if rest < 2 else 11 - rest


def cnpj_check_digits(first12):
    numbers = [int(c) for c in first12]
    first = _mod11(numbers, [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
    second = _mod11(numbers + [first], [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
    return "%d%d" % (first, second)


def cpf_check_digits(first9):
    numbers = [int(c) for c in first9]
    first = sum(n * w for n, w in zip(numbers, range(10, 1, -1))) * 10 % 11 % 10
    second = sum(n * w for n, w in zip(numbers + [first], range(11, 1, -1))) \
        * 10 % 11 % 10
    return "%d%d" % (first, second)


def mask_cnpj(number):
    return "%s.%s.%s/%s-%s" % (number[:2], number[2:5], number[5:8],
                               number[8:12], number[12:])


def mask_cpf(number):
    return "%s.%s.%s-%s" % (number[:3], number[3:6], number[6:9], number[9:])


def new_cnpj_root(rng):
    return "%08d" % rng.randrange(10**7, 10**8)


def cnpj(root, branch):
    first12 = root + "%04d" % branch
    return mask_cnpj(first12 + cnpj_check_digits(first12))


def cpf(rng):
    first9 = "%09d" % rng.randrange(10**8, 10**9)
    return mask_cpf(first9 + cpf_check_digits(first9))


def is_valid_cnpj(text):
    number = digits(text)
    return len(number) == 14 and len(set(number)) > 1 \
        and cnpj_check_digits(number[:12]) == number[12:]


def is_valid_cpf(text):
    number = digits(text)
    return len(number) == 11 and len(set(number)) > 1 \
        and cpf_check_digits(number[:9]) == number[9:]


def cep(rng, prefix):
    number = prefix + "%05d" % rng.randrange(0, 100000)
    return "%s.%s-%s" % (number[:2], number[2:5], number[5:])


def nfe_key(uf, year, month, cnpj_text, series, number, rng):
    """A 44-digit NF-e access key with its modulus-11 check digit."""
    body = "%02d%02d%02d%s55%03d%09d1%08d" % (
        UF_CODES[uf], year % 100, month, digits(cnpj_text), series, number,
        rng.randrange(10**7, 10**8))
    weights = [2, 3, 4, 5, 6, 7, 8, 9]
    total = sum(int(c) * weights[i % 8] for i, c in enumerate(reversed(body)))
    rest = total % 11
    return body + str(0 if rest < 2 else 11 - rest)
