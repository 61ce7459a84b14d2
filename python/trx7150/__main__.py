"""python3 -m trx7150 status HOST:PORT [--json] [--id N]

Prints the controller's status. Exit codes: 0 done, 1 the controller
refused or failed (the error's name and words on standard error), 2 bad
arguments.
"""

from __future__ import annotations

import argparse
import json
import sys
from typing import List, Optional, Tuple

from .controller import Controller
from .errors import TRX7150Error
from .records import AXIS_NAMES


def host_port(text: str) -> Tuple[str, int]:
    host, sep, port = text.rpartition(":")
    if not sep or not host or not port.isdigit() or not 0 < int(port) < 65536:
        raise argparse.ArgumentTypeError("expected HOST:PORT, not %r" % text)
    return host, int(port)


def main(argv: Optional[List[str]] = None) -> int:
    parser = argparse.ArgumentParser(prog="python3 -m trx7150",
                                     description="Reads a TRX7150 controller's status.")
    parser.add_argument("command", choices=["status"])
    parser.add_argument("address", type=host_port, metavar="HOST:PORT")
    parser.add_argument("--json", action="store_true", help="one JSON object")
    parser.add_argument("--id", type=int, default=0, help="device id to use (default 0)")
    args = parser.parse_args(argv)
    host, port = args.address
    try:
        with Controller(args.id, host, port) as controller:
            status = controller.status()
    except TRX7150Error as error:
        print("trx7150: %s:%d: %s (%s)" % (host, port, error.words, error.name), file=sys.stderr)
        return 1
    except OSError as error:  # the library itself is missing
        print("trx7150: %s" % error, file=sys.stderr)
        return 1
    if args.json:
        print(json.dumps(status.as_dict()))
        return 0
    for i, axis in enumerate(AXIS_NAMES):
        print("%s position %g speed %g state %s%s%s" % (
            axis, status.positions[i], status.speeds[i],
            ",".join(status.axis_states[i].names()) or "-",
            " neg-limit" if status.limits_negative[i] else "",
            " pos-limit" if status.limits_positive[i] else ""))
    print("inputs " + " ".join("IN%d=%s" % (i, "on" if on else "off")
                               for i, on in enumerate(status.inputs)))
    print("mode " + ("automatic" if status.automatic_mode else
                     "manual" if status.manual_mode else "-"))
    print("programs " + (" ".join(status.programs) if status.programs else "-"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
