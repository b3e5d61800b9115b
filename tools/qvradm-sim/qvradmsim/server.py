"""HTTP front of the simulator: routing, authentication, sessions, faults,
and the `/sim/...` control requests used by tests."""
import json
import select
import socket
import struct
import time
import threading
import traceback
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from . import faults as faultmod
from .encoding import ParameterError, dumps, parse_request_body
from .methods import MethodError

MAX_BODY = 64 * 1024 * 1024
_VERB_PREFIX = {"POST": "update", "GET": ""}


class SimServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, sim, verbose=False):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        self.sim = sim
        self.verbose = verbose
        self.stopping = threading.Event()
        super().__init__(address, Handler)

    def server_close(self):
        self.stopping.set()
        super().server_close()


def _session_id(pragma):
    for item in (pragma or "").split(","):
        name, _, value = item.strip().partition("=")
        if name.strip().lower() == "dssession" and value.strip():
            return value.strip()
    return None


class _Reply:
    def __init__(self, status, obj=None, body=None, content_type="application/json; charset=UTF-8"):
        self.status = status
        self.obj = obj
        self.body = body
        self.content_type = content_type


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QvrAdmSim/1.0"
    sys_version = ""

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)

    def do_POST(self):
        self._handle()

    def do_GET(self):
        self._handle()

    # ---- request ------------------------------------------------------------
    def _read_body(self):
        if self.headers.get("Transfer-Encoding"):
            raise ValueError("Transfer-Encoding não suportado; envie Content-Length")
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_BODY:
            raise ValueError("corpo maior que %d bytes" % MAX_BODY)
        return self.rfile.read(length)

    def _handle(self):
        try:
            body = self._read_body()
        except ValueError as error:
            self.close_connection = True
            self._send(_Reply(500, {"error": "Requisição inválida: %s." % error}))
            return
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/sim/"):
            self._send(self._control(path, body))
            return
        parts = [urllib.parse.unquote(p) for p in path.split("/") if p]
        if parts[:2] != ["datasnap", "rest"] or len(parts) < 3:
            self._send(_Reply(404, {"error": "Recurso não encontrado: %s" % path}))
            return
        sim = self.server.sim
        # The link's round trip, outside every lock so that connections overlap.
        if sim.latency_ms:
            self.server.stopping.wait(sim.latency_ms / 1000.0)
        if not sim.authorized(self.headers.get("Authorization")):
            self._send(_Reply(401, {"error": "Autenticação recusada pelo servidor."}))
            return
        session_id = _session_id(self.headers.get("Pragma"))
        if parts[2] == "CloseSession":
            self._close_session(session_id)
            return
        if session_id:
            session = sim.sessions.find(session_id)
            if session is None:
                self._send(_Reply(403, {"SessionExpired": "Sessão %s expirada ou inexistente."
                                        % session_id}))
                return
        else:
            session = sim.sessions.create()
        session.calls += 1
        self._method(session, parts, body)

    def _close_session(self, session_id):
        sim = self.server.sim
        sim.record(session_id, "CloseSession", [], "200")
        if session_id and not sim.sessions.close(session_id):
            self._send(_Reply(403, {"SessionExpired": "Sessão %s expirada ou inexistente."
                                    % session_id}))
            return
        self._send(_Reply(200, {"result": [True]}))

    def _method(self, session, parts, body):
        sim = self.server.sim
        server_class = parts[2]
        name = parts[3] if len(parts) > 3 else ""
        if len(name) >= 2 and name[0] == name[-1] == '"':
            name = name[1:-1]
        else:
            # Without quotes the name gets the verb prefix and is looked up as such.
            name = _VERB_PREFIX.get(self.command, "") + name
        key = "%s.%s" % (server_class, name)
        try:
            params = parse_request_body(body)
        except ParameterError as error:
            sim.record(session.id, key, [], "500")
            self._send(_Reply(500, {"error": str(error)}), session)
            return
        fault = sim.faults.take(key)
        if fault is not None and fault.kind != "reject":
            if self._fault_before(fault, session, key, params):
                return
        reject = fault.message if fault is not None and fault.kind == "reject" else None
        try:
            reply = _Reply(200, sim.call(session, key, params, reject))
        except (MethodError, ParameterError) as error:
            reply = _Reply(500, {"error": str(error)})
        except Exception as error:  # a fault of the simulator itself
            traceback.print_exc()
            reply = _Reply(500, {"error": "Erro interno do simulador: %r" % error})
        sim.record(session.id, key, params, str(reply.status))
        if fault is not None and fault.kind in ("truncated", "reset"):
            self._fault_after(fault, reply, session)
        else:
            self._send(reply, session)

    # ---- faults -------------------------------------------------------------
    def _fault_before(self, fault, session, key, params):
        """Applies a fault that acts before the method runs; True when the
        request has been answered (or deliberately left unanswered)."""
        sim = self.server.sim
        kind = fault.kind
        if kind == "delay":
            self.server.stopping.wait(fault.seconds)
            return False
        if kind in ("truncated", "reset"):
            return False
        sim.record(session.id, key, params, "fault:" + kind)
        if kind == "error":
            self._send(_Reply(500, {"error": fault.message or "Falha simulada em %s." % key}),
                       session)
        elif kind == "expired":
            sim.sessions.close(session.id)
            self._send(_Reply(403, {"SessionExpired": "Sessão %s expirada." % session.id}))
        elif kind == "nonjson":
            self._send(_Reply(200, body=b"<html><body><h1>503 Service Unavailable</h1>"
                                        b"</body></html>", content_type="text/html"), session)
        elif kind == "raw":
            self._send(_Reply(fault.status, body=fault.body.encode("utf-8")), session)
        elif kind == "huge":
            self._send_huge(fault.size_mb, session)
        elif kind == "hang":
            self._hang()
        return True

    def _fault_after(self, fault, reply, session):
        """Sends the real reply cut in half: as a complete HTTP message whose
        JSON is truncated, or followed by a connection reset."""
        head, body = self._encode(reply, session)
        if fault.kind == "truncated":
            self._send(_Reply(reply.status, body=body[:len(body) // 2]), session)
            return
        everything = head + body
        self.close_connection = True
        try:
            self.wfile.write(everything[:len(everything) // 2])
            # Give the client time to read the first half before the reset.
            self.server.stopping.wait(0.2)
            # Linger 0: closing sends a reset instead of an orderly end.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
        except OSError:
            pass
        self.connection.close()

    def _hang(self):
        self.close_connection = True
        while not self.server.stopping.is_set():
            try:
                readable, _, _ = select.select([self.connection], [], [], 0.2)
                if readable and not self.connection.recv(1, socket.MSG_PEEK):
                    return  # the client gave up and closed
            except OSError:
                return
            if readable:
                time.sleep(0.2)

    def _send_huge(self, size_mb, session):
        prefix, suffix = b'{"result":["', b'"]}'
        size = int(size_mb * 1024 * 1024)
        self.close_connection = True
        try:
            self._send_head(200, "application/json; charset=UTF-8",
                            len(prefix) + size + len(suffix), session)
            self.wfile.write(prefix)
            chunk = b"A" * 65536
            while size > 0:
                self.wfile.write(chunk[:size])
                size -= len(chunk)
            self.wfile.write(suffix)
        except OSError:
            pass

    # ---- replies ------------------------------------------------------------
    def _encode(self, reply, session):
        # Control replies echo what clients sent, which may hold lone
        # surrogates: only escaped JSON can carry those.
        ascii_only = self.server.sim.options.ascii_json or session is None
        body = reply.body if reply.body is not None else dumps(reply.obj, ascii_only)
        return self._head_bytes(reply.status, reply.content_type, len(body), session), body

    def _head_bytes(self, status, content_type, length, session):
        lines = ["HTTP/1.1 %d %s" % (status, self.responses.get(status, ("",))[0]),
                 "Server: %s" % self.server_version,
                 "Content-Type: %s" % content_type,
                 "Content-Length: %d" % length,
                 "Cache-Control: no-cache"]
        if session is not None:
            lines.append("Pragma: dssession=%s,dssessionexpires=%d"
                         % (session.id, int(self.server.sim.options.session_timeout * 1000)))
        if self.close_connection:
            lines.append("Connection: close")
        return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")

    def _send_head(self, status, content_type, length, session):
        self.wfile.write(self._head_bytes(status, content_type, length, session))

    def _send(self, reply, session=None):
        head, body = self._encode(reply, session)
        self.log_request(reply.status, len(body))
        try:
            self.wfile.write(head + body)
        except OSError:
            self.close_connection = True

    # ---- control requests ---------------------------------------------------
    def _control(self, path, body):
        sim = self.server.sim
        try:
            request = json.loads(body.decode("utf-8")) if body.strip() else {}
            if path == "/sim/state" and self.command == "GET":
                return _Reply(200, sim.state())
            if self.command != "POST":
                return _Reply(405, {"error": "use POST for %s" % path})
            if path == "/sim/fault":
                return _Reply(200, self._set_fault(request))
            if path == "/sim/reset":
                sim.reset()
                return _Reply(200, {"ok": True})
            if path == "/sim/latency":
                return _Reply(200, sim.set_latency(request.get("ms", 0)))
            if path == "/sim/sessions/expire":
                sim.sessions.expire_all()
                return _Reply(200, {"ok": True})
            if path == "/sim/config":
                sim.set_config(request)
                return _Reply(200, sim.catalogue.data["config"])
            if path == "/sim/orders":
                budget = sim.book.set_stage(int(request["orcamento"]), int(request["stage"]),
                                            request.get("plan"))
                return _Reply(200, {"orcamento": budget["CODIGO_ORCAMENTO"],
                                    "etapa": budget["stage"], "plano": budget["plan"],
                                    "marcos": budget["milestones"]})
        except (ValueError, KeyError, TypeError, ParameterError,
                faultmod.FaultError) as error:
            return _Reply(400, {"error": "%s: %s" % (type(error).__name__, error)})
        return _Reply(404, {"error": "unknown control request %s" % path})

    def _set_fault(self, request):
        sim = self.server.sim
        if request.get("clear"):
            sim.faults.clear()
        elif request.get("kind") == "none":
            sim.faults.clear(request.get("method"))
        else:
            method, fault = faultmod.parse_request(request)
            sim.faults.set(method, fault)
        return sim.faults.snapshot()
