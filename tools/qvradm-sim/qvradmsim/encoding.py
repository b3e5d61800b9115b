"""Value encodings of the remote-method wire format (JSON bodies).

Inputs arrive as `{"_parameters": [...]}` and are checked against the kinds a
method declares; results leave as `{"result": [value]}`. Date-times travel as
local wall-time text, tables column-wise with a 13-element column header.
"""
import datetime as dt
import json
import math
import re

TEXT = "text"
INT32 = "Int32"
INT64 = "Int64"
DOUBLE = "Double"
BOOLEAN = "Boolean"
DATETIME = "DateTime"
STREAM = "stream"
TABLE = "table"
DATASET = "dataset"

DAY_ZERO = dt.datetime(1899, 12, 30)
DAY_ZERO_TEXT = "1899-12-30 00:00:00.000"

_DATETIME_RE = re.compile(
    r"^(\d{4})-(\d{2})-(\d{2})(?: (\d{2}):(\d{2}):(\d{2}))?(?:\.(\d{1,3}))?$")


class ParameterError(Exception):
    """An input that does not match the kind the method declares."""


def parse_datetime(text):
    """Reads every date-time form a reader must accept.

    `YYYY-MM-DD`, `YYYY-MM-DD hh:nn:ss`, `... hh:nn:ss.zzz`, an unpadded
    millisecond count (`.5` is 5 ms) and the midnight form `YYYY-MM-DD.0`.
    """
    match = _DATETIME_RE.match(text) if isinstance(text, str) else None
    if not match:
        raise ValueError("invalid date-time text: %r" % (text,))
    year, month, day, hour, minute, second, millis = match.groups()
    return dt.datetime(int(year), int(month), int(day),
                       int(hour or 0), int(minute or 0), int(second or 0),
                       int(millis or 0) * 1000)


def format_datetime(value):
    """Writes the canonical form, always with three millisecond digits."""
    return "%04d-%02d-%02d %02d:%02d:%02d.%03d" % (
        value.year, value.month, value.day, value.hour, value.minute,
        value.second, value.microsecond // 1000)


def format_date(value):
    return "%04d-%02d-%02d" % (value.year, value.month, value.day)


def _is_int(value):
    # JSON true/false arrive as bool, which Python also counts as int.
    return isinstance(value, int) and not isinstance(value, bool)


def check_parameter(kind, value, position):
    """Returns the Python value of one input or raises ParameterError."""
    def refuse(what):
        raise ParameterError("parâmetro %d: esperado %s, recebido %s"
                             % (position, what, json.dumps(value)[:80]))

    if kind == TEXT:
        if not isinstance(value, str):
            refuse("texto")
        try:
            value.encode("utf-8")
        except UnicodeEncodeError:
            refuse("texto UTF-8 válido")
        return value
    if kind == INT32:
        if not _is_int(value) or not -2**31 <= value < 2**31:
            refuse("inteiro de 32 bits")
        return value
    if kind == INT64:
        if not _is_int(value) or not -2**63 <= value < 2**63:
            refuse("inteiro de 64 bits")
        return value
    if kind == DOUBLE:
        if isinstance(value, bool) or not isinstance(value, (int, float)) \
                or not math.isfinite(value):
            refuse("número")
        return float(value)
    if kind == BOOLEAN:
        if not isinstance(value, bool):
            refuse("booleano")
        return value
    if kind == DATETIME:
        try:
            return parse_datetime(value)
        except (ValueError, TypeError):
            refuse("data e hora")
    if kind == STREAM:
        if value is None:
            return None
        if not isinstance(value, list) or not all(
                _is_int(b) and 0 <= b <= 255 for b in value):
            refuse("fluxo de bytes")
        return bytes(value)
    raise AssertionError("input kind not supported: %s" % kind)


def check_parameters(kinds, values):
    if len(values) != len(kinds):
        raise ParameterError("esperados %d parâmetros, recebidos %d"
                             % (len(kinds), len(values)))
    return [check_parameter(kind, value, i)
            for i, (kind, value) in enumerate(zip(kinds, values))]


def _reject_constant(name):
    raise ValueError("non-finite number %s" % name)


def parse_request_body(raw):
    """Returns the input list of a request body.

    An empty body counts as no inputs; anything else must be the object
    `{"_parameters": [...]}` in UTF-8.
    """
    if not raw.strip():
        return []
    try:
        body = json.loads(raw.decode("utf-8"), parse_constant=_reject_constant)
    except (UnicodeDecodeError, ValueError) as error:
        raise ParameterError("corpo da requisição não é JSON válido (%s)"
                             % error) from error
    if not isinstance(body, dict) or not isinstance(
            body.get("_parameters"), list):
        raise ParameterError(
            "corpo da requisição deve ser {\"_parameters\":[...]}")
    return body["_parameters"]


# Column kinds of table results: (dbx type, sub type, size, precision, scale).
_COLUMN_TYPES = {
    "str": (26, 0, None, None, 0),
    "int16": (5, 0, 2, 0, 0),
    "int32": (6, 0, 4, 0, 0),
    "int64": (18, 0, 8, 0, 0),
    "double": (7, 0, 8, 0, 0),
    "bcd": (8, 0, 34, 18, 2),
    "bool": (4, 0, 2, 0, 0),
    "timestamp": (24, 0, 16, 0, 0),
    "date": (2, 0, 4, 0, 0),
    "memo": (3, 1, 0, 0, 0),   # text blob: sent as UTF-8 bytes
    "blob": (33, 0, 0, 0, 0),  # binary blob
    # Binary blob under the generic blob code, as a database BLOB column arrives.
    "binary": (3, 0, 0, 0, 0),
}


class Column:
    def __init__(self, name, kind, width=0):
        if kind not in _COLUMN_TYPES:
            raise AssertionError("column kind not supported: %s" % kind)
        self.name = name
        self.kind = kind
        self.width = width

    def header(self, ordinal):
        dbx_type, sub_type, size, precision, scale = _COLUMN_TYPES[self.kind]
        if size is None:
            size, precision = self.width * 2, self.width
        return [self.name, dbx_type, ordinal, sub_type, scale, size,
                precision, 0, True, False, 0, False, False]

    def cell(self, value):
        if value is None:
            return None
        if self.kind == "memo":
            return list(value.encode("utf-8"))
        if self.kind in ("blob", "binary"):
            return list(value)
        if self.kind in ("double", "bcd"):
            return float(value)
        return value


class Table:
    """A result set: columns plus rows given as dicts keyed by column name."""

    def __init__(self, columns, rows=()):
        self.columns = columns
        self.rows = list(rows)

    def to_json(self, bare_empty=False):
        if not self.rows and bare_empty:
            return {"table": []}
        encoded = {"table": [column.header(i)
                             for i, column in enumerate(self.columns)]}
        for column in self.columns:
            encoded[column.name] = [column.cell(row.get(column.name))
                                    for row in self.rows]
        return encoded


def encode_result(kind, value, bare_empty=False):
    """Returns the JSON value of one result of the given kind."""
    if kind == TABLE:
        return value.to_json(bare_empty)
    if kind == DATASET:
        return None if value is None else value.to_json(bare_empty)
    if kind == STREAM:
        return None if value is None else list(value)
    if kind == DATETIME:
        return format_datetime(value)
    if kind == DOUBLE:
        return float(value)
    return value


def dumps(obj, ascii_only=False):
    return json.dumps(obj, ensure_ascii=ascii_only,
                      separators=(",", ":")).encode("utf-8")
