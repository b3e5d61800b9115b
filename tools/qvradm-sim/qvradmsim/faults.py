"""Faults injected into chosen methods, so that tests can prove how a client
copes with a slow, failing, garbled or silent server."""
import threading

# kind -> what the reply becomes
KINDS = {
    "delay": "answers normally after `seconds`",
    "error": "500 with {\"error\": message}; the method does not run",
    "reject": "IsLogin answers false / SetXml answers an `erro` with message",
    "expired": "403 {\"SessionExpired\": ...} and the session is dropped",
    "nonjson": "200 with an HTML body",
    "truncated": "200 whose JSON body is cut in half (Content-Length matches)",
    "reset": "half the reply is sent, then the connection is reset",
    "hang": "the request is read and never answered",
    "huge": "200 with a valid JSON text result of `size_mb` megabytes",
    "raw": "status `status` (default 200) with `body` sent as is",
}
REJECTABLE = {"TQvrSrvDbaLoginUsuario.IsLogin", "TQvrSrvXmlOrcamentos.SetXml"}


class FaultError(ValueError):
    pass


class Fault:
    def __init__(self, kind, seconds=0.0, message="", times=None, size_mb=200.0,
                 body="", status=200, after=0):
        self.kind = kind
        self.after = after  # calls answered normally before the fault strikes
        self.seconds = seconds
        self.message = message
        self.times = times
        self.size_mb = size_mb
        self.body = body
        self.status = status

    def public(self):
        return {"kind": self.kind, "seconds": self.seconds,
                "message": self.message, "times": self.times,
                "size_mb": self.size_mb, "status": self.status, "after": self.after}


def _check(method, fault):
    if fault.kind not in KINDS:
        raise FaultError("unknown fault kind %r (known: %s)"
                         % (fault.kind, ", ".join(sorted(KINDS))))
    if fault.kind == "reject" and method not in REJECTABLE:
        raise FaultError("'reject' applies only to %s" % ", ".join(sorted(REJECTABLE)))
    if fault.times is not None and fault.times < 1:
        raise FaultError("times must be at least 1")
    if fault.after < 0:
        raise FaultError("after must not be negative")
    if fault.seconds < 0 or fault.size_mb <= 0:
        raise FaultError("seconds must not be negative and size_mb must be positive")
    return fault


def parse_option(text):
    """`Class.Method=kind[:argument]` from the command line.

    The argument is the delay in seconds, the message of error/reject, the
    size of huge in megabytes, or the body of raw.
    """
    method, sep, setting = text.partition("=")
    if not sep or not method:
        raise FaultError("fault must read Class.Method=kind[:argument]: %r" % text)
    kind, _, argument = setting.partition(":")
    fault = Fault(kind)
    try:
        if kind == "delay":
            fault.seconds = float(argument or 1)
        elif kind == "huge" and argument:
            fault.size_mb = float(argument)
    except ValueError:
        raise FaultError("bad number in fault %r" % text) from None
    if kind in ("error", "reject"):
        fault.message = argument
    elif kind == "raw":
        fault.body = argument
    return method, _check(method, fault)


def parse_request(obj):
    """A fault from the JSON body of `POST /sim/fault`."""
    if not isinstance(obj, dict) or not isinstance(obj.get("method"), str):
        raise FaultError("body must be an object with \"method\" and \"kind\"")
    try:
        fault = Fault(str(obj.get("kind", "")),
                      seconds=float(obj.get("seconds", 1 if obj.get("kind") == "delay" else 0)),
                      message=str(obj.get("message", "")),
                      times=None if obj.get("times") is None else int(obj["times"]),
                      size_mb=float(obj.get("size_mb", 200)),
                      body=str(obj.get("body", "")),
                      status=int(obj.get("status", 200)),
                      after=int(obj.get("after", 0)))
    except (TypeError, ValueError):
        raise FaultError("bad number in fault request") from None
    return obj["method"], _check(obj["method"], fault)


class FaultTable:
    """Faults by method key (`Class.Method`, or `*` for every method)."""

    def __init__(self):
        self._faults = {}
        self._lock = threading.Lock()

    def set(self, method, fault):
        with self._lock:
            self._faults[method] = fault

    def clear(self, method=None):
        with self._lock:
            if method is None:
                self._faults.clear()
            else:
                self._faults.pop(method, None)

    def take(self, method):
        """The fault for this call, counting it against `times`."""
        with self._lock:
            key = method if method in self._faults else "*"
            fault = self._faults.get(key)
            if fault is None:
                return None
            if fault.after > 0:
                fault.after -= 1
                return None
            if fault.times is not None:
                fault.times -= 1
                if fault.times == 0:
                    del self._faults[key]
            return fault

    def snapshot(self):
        with self._lock:
            return {k: f.public() for k, f in self._faults.items()}
