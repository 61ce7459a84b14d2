"""The package's tables against the library's header."""

import os
import re
import subprocess
import sys

import pytest

import trx7150
from trx7150 import _library

HEADER = os.environ.get("TRX7150_HEADER") or os.path.join(
    os.path.dirname(__file__), "..", "..", "library", "include", "trx7150dll.h")


def header_text():
    with open(HEADER, encoding="utf-8") as f:
        return f.read()


def header_codes():
    pattern = re.compile(r"^#define\s+(TRX7150_(?:OK|AXIS_IS_STOPPED|ERR_\w+))\s+\(?\s*(-?\d+)\s*\)?",
                         re.MULTILINE)
    return {int(value): name for name, value in pattern.findall(header_text())}


def test_code_names_match_the_header():
    codes = header_codes()
    assert len(codes) >= 15
    assert trx7150.CODE_NAMES == codes


@pytest.mark.parametrize("code", sorted(c for c in header_codes() if c < 0))
def test_every_failure_code_has_its_exception_and_words(code):
    error = trx7150.error_for(code, "TRX7150_Some_Call")
    assert type(error) is trx7150.EXCEPTIONS[code]
    assert error.code == code and error.name == header_codes()[code]
    assert error.words and not error.words.strip("-0123456789 ") == ""
    assert str(error).startswith("TRX7150_Some_Call: ")


@pytest.mark.parametrize("code,cls,name", [
    (111, trx7150.ConnectError, "ECONNREFUSED"),
    (-99, trx7150.TRX7150Error, "TRX7150_ERR_UNKNOWN(-99)"),
])
def test_codes_outside_the_table(code, cls, name):
    error = trx7150.error_for(code)
    assert type(error) is cls and error.name == name and error.words


def test_every_export_is_declared():
    exports = set(re.findall(r"TRX7150_API\s+int32_t\s+(TRX7150_\w+)\s*\(", header_text()))
    assert len(exports) >= 31
    assert set(_library._PROTOTYPES) == exports


def test_axis_state_bits_match_the_header():
    bits = dict(re.findall(r"^#define\s+TRX7150_AXIS_(\w+)\s+(0x[0-9a-fA-F]+)u", header_text(), re.MULTILINE))
    assert {name: int(value, 16) for name, value in bits.items()} == \
        {flag.name: flag.value for flag in trx7150.AxisState}


def test_module_entry_point(simulator):
    run = lambda *args: subprocess.run([sys.executable, "-m", "trx7150", *args], capture_output=True,
                                       text=True, timeout=60)
    text = run("status", simulator.address)
    assert text.returncode == 0, text.stderr
    assert text.stdout.splitlines()[0].startswith("X position 0 speed 0 state ")
    as_json = run("status", simulator.address, "--json")
    assert as_json.returncode == 0 and '"programs": []' in as_json.stdout
    bad = run("status", "127.0.0.1")
    assert bad.returncode == 2 and bad.stdout == ""
