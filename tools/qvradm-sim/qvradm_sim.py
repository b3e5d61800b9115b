#!/usr/bin/env python3
"""Starts the back-office simulator.

    python3 tools/qvradm-sim/qvradm_sim.py --port 0
    cd tools/qvradm-sim && python3 -m qvradm_sim --port 0

The first line on standard output is `LISTENING <port>`.
"""
import argparse
import datetime as dt
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qvradmsim import catalogue as cat  # noqa: E402
from qvradmsim import faults  # noqa: E402
from qvradmsim.server import SimServer  # noqa: E402
from qvradmsim.simulator import DEFAULT_AUTH_CONSTANT, Options, Simulator  # noqa: E402


def _positive(text):
    value = int(text)
    if value < 0:
        raise argparse.ArgumentTypeError("must not be negative")
    return value


def _hex64(text):
    if len(text) != 64 or any(c not in "0123456789ABCDEF" for c in text):
        raise argparse.ArgumentTypeError("must be 64 upper-case hexadecimal characters")
    return text


def _fault(text):
    try:
        return faults.parse_option(text)
    except faults.FaultError as error:
        raise argparse.ArgumentTypeError(str(error)) from None


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Back-office simulator for Quivero Representante.")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on")
    parser.add_argument("--port", type=_positive, default=301,
                        help="TCP port; 0 picks a free one (default 301)")
    parser.add_argument("--seed", type=int, default=cat.DEFAULT_SEED,
                        help="seed of the generated data (default %(default)s)")
    parser.add_argument("--products", type=_positive, default=cat.DEFAULT_PRODUCTS,
                        help="product rows to generate (default %(default)s)")
    parser.add_argument("--customers", type=_positive, default=cat.DEFAULT_CUSTOMERS,
                        help="customers to generate (default %(default)s)")
    parser.add_argument("--orders", type=_positive, default=cat.DEFAULT_ORDERS,
                        help="earlier back-office orders to generate (default %(default)s)")
    parser.add_argument("--today", type=dt.date.fromisoformat,
                        help="date the generated data is relative to (YYYY-MM-DD; "
                             "default: the current date)")
    parser.add_argument("--fixture", help="load the data from this JSON file "
                                          "instead of generating it")
    parser.add_argument("--dump-fixture", metavar="FILE",
                        help="write the data as JSON to FILE and exit")
    parser.add_argument("--auth-constant", type=_hex64, default=DEFAULT_AUTH_CONSTANT,
                        help="application constant the authentication is derived from")
    parser.add_argument("--session-timeout", type=float, default=1200.0,
                        help="seconds a session may stay idle (default %(default)s)")
    parser.add_argument("--progress", choices=("step", "full", "none"), default="step",
                        help="how accepted budgets move through their milestones: one per "
                             "status request (step), all at once (full) or only by "
                             "POST /sim/orders (none)")
    parser.add_argument("--fault", type=_fault, action="append", default=[],
                        metavar="Class.Method=kind[:arg]",
                        help="inject a fault (repeatable); kinds: "
                             + ", ".join(sorted(faults.KINDS)))
    parser.add_argument("--latency-ms", type=_positive, default=0,
                        help="round-trip delay added to every back-office reply, in "
                             "milliseconds, as over a slow link (default 0)")
    parser.add_argument("--bare-empty-tables", action="store_true",
                        help="send tables without rows as {\"table\":[]}")
    parser.add_argument("--ascii-json", action="store_true",
                        help="escape every non-ASCII character as \\uXXXX")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_arguments(argv)
    if args.fixture:
        catalogue = cat.Catalogue.load(args.fixture)
    else:
        catalogue = cat.Catalogue.generate(args.seed, args.products, args.customers,
                                           args.orders, args.today)
    if args.dump_fixture:
        catalogue.dump(args.dump_fixture)
        return 0
    sim = Simulator(catalogue, Options(args.auth_constant, args.session_timeout,
                                       args.progress, args.bare_empty_tables,
                                       args.ascii_json, args.latency_ms))
    for method, fault in args.fault:
        sim.faults.set(method, fault)
    try:
        server = SimServer((args.host, args.port), sim, args.verbose)
    except OSError as error:
        print("qvradm-sim: cannot listen on %s:%d: %s" % (args.host, args.port, error),
              file=sys.stderr)
        return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print("LISTENING %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
