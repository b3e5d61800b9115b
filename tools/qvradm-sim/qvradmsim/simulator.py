"""The simulator's state: data, budgets, sessions, faults and what it saw."""
import base64
import binascii
import collections
import copy
import datetime as dt
import hashlib
import hmac
import threading

from .catalogue import Catalogue
from .encoding import check_parameters, encode_result, format_datetime
from .faults import FaultTable
from .methods import CONFIG_KINDS, REGISTRY, Context, MethodError
from .orders import BudgetBook
from .sessions import SessionStore

# The application constant both ends derive the connection's authentication
# from; a setting of each, with this value by default.
DEFAULT_AUTH_CONSTANT = "5A17C3E90B4D28F61E7A93C05D8B2F46A1C9E3570B8D24F69E1A7C35B0D84F2E"
CALL_LOG_SIZE = 2000


def sha256_upper(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest().upper()


def authentication_texts(constant):
    """The Basic user (digest of the constant) and password (digest of the
    user), both as 64 upper-case hexadecimal digits."""
    user = sha256_upper(constant)
    return user, sha256_upper(user)


class Options:
    def __init__(self, auth_constant=DEFAULT_AUTH_CONSTANT, session_timeout=1200.0,
                 progress="step", bare_empty_tables=False, ascii_json=False, latency_ms=0):
        self.auth_constant = auth_constant
        self.session_timeout = session_timeout
        self.progress = progress
        self.bare_empty_tables = bare_empty_tables
        self.ascii_json = ascii_json
        self.latency_ms = latency_ms


class Simulator:
    def __init__(self, catalogue, options):
        self.options = options
        self.faults = FaultTable()
        self.sessions = SessionStore(options.session_timeout)
        self._auth = authentication_texts(options.auth_constant)
        self._initial = copy.deepcopy(catalogue.data)
        self.lock = threading.RLock()
        # A fixture may bring the link it is measured over; the option wins when given.
        self.latency_ms = options.latency_ms or int(catalogue.data.get("latency_ms", 0))
        self._load(catalogue)

    def _load(self, catalogue):
        self.catalogue = catalogue
        self.book = BudgetBook(catalogue, self.options.progress)
        self.links = {}
        self.calls = collections.Counter()
        self.call_log = collections.deque(maxlen=CALL_LOG_SIZE)
        self._sequence = 0

    def reset(self):
        """Back to the data the simulator started with: no uploads, no calls,
        no sessions, no faults."""
        with self.lock:
            self._load(Catalogue(copy.deepcopy(self._initial)))
            self.sessions.expire_all()
            self.faults.clear()

    # ---- authentication -----------------------------------------------------
    def authorized(self, header):
        if not header or not header.startswith("Basic "):
            return False
        try:
            decoded = base64.b64decode(header[6:].strip(), validate=True).decode("utf-8")
        except (binascii.Error, UnicodeDecodeError):
            return False
        user, sep, password = decoded.partition(":")
        return bool(sep) and hmac.compare_digest(user, self._auth[0]) \
            and hmac.compare_digest(password, self._auth[1])

    # ---- method calls -------------------------------------------------------
    def call(self, session, key, raw_params, reject_message=None):
        """Runs one method; returns the JSON reply object.

        Raises MethodError for unknown methods and server-side failures, and
        ParameterError for inputs of the wrong number or kind.
        """
        entry = REGISTRY.get(key)
        if entry is None:
            raise MethodError("Método \"%s\" não encontrado." % key)
        params = check_parameters(entry.inputs, raw_params)
        with self.lock:
            ctx = Context(self, session, entry.server_class, reject_message)
            try:
                value = entry.handler(ctx, *params)
            except MethodError as error:
                ctx.instance.message = str(error)
                raise
            if entry.result is None:
                return {"result": []}
            return {"result": [encode_result(entry.result, value,
                                             self.options.bare_empty_tables)]}

    def record(self, session_id, key, params, outcome):
        if key.endswith(".SetSenha"):
            params = ["***"]
        elif key.endswith(".SetXml"):
            params = [p[:300] if isinstance(p, str) else p for p in params]
        with self.lock:
            self.calls[key] += 1
            self._sequence += 1
            self.call_log.append({"seq": self._sequence, "sessao": session_id,
                                  "metodo": key, "parametros": params,
                                  "resultado": outcome,
                                  "em": format_datetime(dt.datetime.now())})

    # ---- control ------------------------------------------------------------
    def set_latency(self, milliseconds):
        milliseconds = int(milliseconds)
        if milliseconds < 0:
            raise ValueError("latency must not be negative")
        self.latency_ms = milliseconds
        return {"latencyMs": self.latency_ms}

    def set_config(self, values):
        for name, value in values.items():
            kind = CONFIG_KINDS.get(name)
            if kind is None:
                raise ValueError("unknown setting %r" % name)
            check_parameters((kind,), [value])
        with self.lock:
            self.catalogue.data["config"].update(values)

    def state(self):
        with self.lock:
            book = self.book.snapshot()
            return {
                "orders": book["orders"],
                "rejected": book["rejected"],
                "sessions": self.sessions.snapshot(),
                "openSessions": self.sessions.open_ids(),
                "latencyMs": self.latency_ms,
                "calls": dict(self.calls),
                "callLog": list(self.call_log),
                "links": {str(k): v for k, v in self.links.items()},
                "faults": self.faults.snapshot(),
                "config": dict(self.catalogue.data["config"]),
                "sizes": {"products": len(self.catalogue.data["products"]),
                          "customers": len(self.catalogue.data["customers"]),
                          "orders": len(self.catalogue.data["orders"])},
            }
