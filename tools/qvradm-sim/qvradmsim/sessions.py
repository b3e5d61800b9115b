"""Sessions and the per-session instances of the server classes.

Setter methods leave their values on the class instance of the session, where
the getters called afterwards find them; `Close` drops that instance.
"""
import datetime as dt
import secrets
import threading
import time

from .encoding import format_datetime

# Setter values that must not show up in the state report.
SECRET_VALUES = {"Senha"}


class Instance:
    def __init__(self):
        self.values = {}
        self.message = ""

    def reset(self):
        self.values.clear()
        self.message = ""

    def public(self):
        return {"valores": {k: ("***" if k in SECRET_VALUES else v)
                            for k, v in self.values.items()},
                "mensagem": self.message}


class Session:
    def __init__(self, session_id):
        self.id = session_id
        self.created = dt.datetime.now()
        self.last_seen = time.monotonic()
        self.last_seen_wall = self.created
        self.calls = 0
        self.instances = {}

    def instance(self, server_class):
        return self.instances.setdefault(server_class, Instance())

    def close_instance(self, server_class):
        self.instances.pop(server_class, None)

    def public(self):
        return {"id": self.id, "criadaEm": format_datetime(self.created),
                "ultimoAcesso": format_datetime(self.last_seen_wall),
                "chamadas": self.calls,
                "instancias": {name: inst.public()
                               for name, inst in sorted(self.instances.items())}}


class SessionStore:
    def __init__(self, timeout_seconds):
        self.timeout = timeout_seconds
        self._sessions = {}
        self._counter = 0
        self._lock = threading.Lock()

    def create(self):
        with self._lock:
            self._counter += 1
            session_id = "%d.%d.%d" % (self._counter, 1000 + secrets.randbelow(9000),
                                       10 + secrets.randbelow(90))
            session = Session(session_id)
            self._sessions[session_id] = session
            return session

    def find(self, session_id):
        """The live session with that id, touched; None when unknown or idle
        for longer than the timeout (an expired session is forgotten)."""
        with self._lock:
            session = self._sessions.get(session_id)
            if session is None:
                return None
            now = time.monotonic()
            if now - session.last_seen > self.timeout:
                del self._sessions[session_id]
                return None
            session.last_seen = now
            session.last_seen_wall = dt.datetime.now()
            return session

    def close(self, session_id):
        with self._lock:
            return self._sessions.pop(session_id, None) is not None

    def expire_all(self):
        with self._lock:
            self._sessions.clear()

    def snapshot(self):
        with self._lock:
            return [s.public() for s in self._sessions.values()]

    def open_ids(self):
        """Ids of the sessions neither closed nor idle past the timeout, in the
        order they were created."""
        with self._lock:
            now = time.monotonic()
            return [s.id for s in self._sessions.values()
                    if now - s.last_seen <= self.timeout]
