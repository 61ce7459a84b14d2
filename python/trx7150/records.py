"""The library's three records, as ctypes structures (packed exactly as in
``trx7150dll.h``) and as the dataclasses the Controller hands out."""

from __future__ import annotations

import ctypes
import enum
import socket
from collections.abc import Sequence
from dataclasses import dataclass, field
from typing import Tuple

AXIS_NAMES = ("X", "Y", "Z")
PROGRAM_SLOTS = 20
PROGRAM_NAME_BYTES = 30
IP_BYTES = 16


class CMachineStatus(ctypes.Structure):
    _pack_ = 1
    _fields_ = [
        ("real_pos", ctypes.c_float * 3),
        ("real_speed", ctypes.c_float * 3),
        ("input_status", ctypes.c_uint32),
        ("word_28", ctypes.c_uint32),
        ("limit_neg", ctypes.c_uint32),
        ("limit_pos", ctypes.c_uint32),
        ("device_status", ctypes.c_uint32),
        ("axis_status", ctypes.c_uint32 * 3),
        ("word_56", ctypes.c_uint32),
        ("file_name", (ctypes.c_char * PROGRAM_NAME_BYTES) * PROGRAM_SLOTS),
    ]


class CDevicePara(ctypes.Structure):
    _pack_ = 1
    _fields_ = [
        ("id", ctypes.c_uint32),
        ("rs232_baud", ctypes.c_uint32),
        ("rs485_baud", ctypes.c_uint32),
        ("ip", ctypes.c_char * IP_BYTES),
        ("port", ctypes.c_int32),
        ("div", ctypes.c_int32 * 3),
        ("lead", ctypes.c_int32 * 3),
        ("soft_limit_max", ctypes.c_int32 * 3),
        ("soft_limit_min", ctypes.c_int32 * 3),
        ("home_time", ctypes.c_int32 * 3),
    ]


class CVersionInfo(ctypes.Structure):
    _pack_ = 1
    _fields_ = [
        ("firmware_version", ctypes.c_uint32),
        ("library_version", ctypes.c_uint32),
        ("serial_number", ctypes.c_uint32),
    ]


assert ctypes.sizeof(CMachineStatus) == 660
assert ctypes.sizeof(CDevicePara) == 92
assert ctypes.sizeof(CVersionInfo) == 12


class AxisState(enum.IntFlag):
    """Bits of an axis state word (``TRX7150_AXIS_*``)."""

    RUNNING = 0x0001
    PAUSED = 0x0002
    STOPPED = 0x0008
    NEG_LIMIT = 0x0010
    POS_LIMIT = 0x0020
    HOME_DONE = 0x0040
    HOMING = 0x0080
    NEG_LIMIT_OFF = 0x0200
    POS_LIMIT_OFF = 0x0400
    NOT_HOMED = 0x0800
    HOME_TIMEOUT = 0x1000

    def names(self) -> Tuple[str, ...]:
        """The names of the bits set, lower case, in bit order
        (``("stopped", "home_done")``); unknown bits are left out."""
        return tuple(flag.name.lower() for flag in AxisState
                     if flag.name and self & flag)


def _decode_name(raw: bytes) -> str:
    return raw.split(b"\0", 1)[0].decode("utf-8", errors="replace")


@dataclass(frozen=True)
class MachineStatus:
    """The controller's status record, decoded.

    positions, speeds: X, Y, Z. inputs: IN0-IN3, True when active (the
    controller reports an active input as a cleared bit). limits_negative,
    limits_positive: X, Y, Z, True when the switch is hit. axis_states: the
    state word of X, Y, Z as AxisState flags. programs: the names of the
    programs stored on the controller, in slot order, empty slots left out.
    """

    positions: Tuple[float, float, float]
    speeds: Tuple[float, float, float]
    inputs: Tuple[bool, bool, bool, bool]
    limits_negative: Tuple[bool, bool, bool]
    limits_positive: Tuple[bool, bool, bool]
    device_status: int
    axis_states: Tuple[AxisState, AxisState, AxisState]
    programs: Tuple[str, ...]
    input_word: int = field(default=0, repr=False)

    @property
    def manual_mode(self) -> bool:
        return bool(self.device_status & 1)

    @property
    def automatic_mode(self) -> bool:
        return bool(self.device_status & 2)

    def axis_moving(self, axis: int) -> bool:
        """Whether the state word of ``axis`` says it runs or homes."""
        return bool(self.axis_states[axis] & (AxisState.RUNNING | AxisState.HOMING))

    @classmethod
    def from_c(cls, raw: CMachineStatus) -> "MachineStatus":
        def bits(word: int, count: int) -> tuple:
            return tuple(bool(word >> i & 1) for i in range(count))

        names = tuple(_decode_name(bytes(slot)) for slot in raw.file_name)
        return cls(
            positions=tuple(float(v) for v in raw.real_pos),  # type: ignore[arg-type]
            speeds=tuple(float(v) for v in raw.real_speed),  # type: ignore[arg-type]
            inputs=tuple(not b for b in bits(raw.input_status, 4)),  # type: ignore[arg-type]
            limits_negative=bits(raw.limit_neg, 3),  # type: ignore[arg-type]
            limits_positive=bits(raw.limit_pos, 3),  # type: ignore[arg-type]
            device_status=int(raw.device_status),
            axis_states=tuple(AxisState(int(w)) for w in raw.axis_status),  # type: ignore[arg-type]
            programs=tuple(name for name in names if name),
            input_word=int(raw.input_status),
        )

    def as_dict(self) -> dict:
        """Plain values only (for JSON): axis states as lists of names."""
        return {
            "positions": dict(zip(AXIS_NAMES, self.positions)),
            "speeds": dict(zip(AXIS_NAMES, self.speeds)),
            "axis_states": {a: list(s.names()) for a, s in zip(AXIS_NAMES, self.axis_states)},
            "limits": {a: {"negative": n, "positive": p}
                       for a, n, p in zip(AXIS_NAMES, self.limits_negative, self.limits_positive)},
            "inputs": {"IN%d" % i: active for i, active in enumerate(self.inputs)},
            "device_status": self.device_status,
            "manual_mode": self.manual_mode,
            "automatic_mode": self.automatic_mode,
            "programs": list(self.programs),
        }


Triple = Tuple[int, int, int]


@dataclass
class DevicePara:
    """The controller's parameters; the same record is read and written.

    ip is a dotted IPv4 text of at most 15 characters; the per-axis fields
    hold X, Y, Z.
    """

    id: int = 0
    rs232_baud: int = 0
    rs485_baud: int = 0
    ip: str = ""
    port: int = 0
    div: Triple = (0, 0, 0)
    lead: Triple = (0, 0, 0)
    soft_limit_max: Triple = (0, 0, 0)
    soft_limit_min: Triple = (0, 0, 0)
    home_time: Triple = (0, 0, 0)

    _TRIPLES = ("div", "lead", "soft_limit_max", "soft_limit_min", "home_time")

    @classmethod
    def from_c(cls, raw: CDevicePara) -> "DevicePara":
        values = {name: tuple(int(v) for v in getattr(raw, name)) for name in cls._TRIPLES}
        return cls(id=int(raw.id), rs232_baud=int(raw.rs232_baud), rs485_baud=int(raw.rs485_baud),
                   ip=_decode_name(bytes(raw.ip)), port=int(raw.port), **values)

    def to_c(self) -> CDevicePara:
        """The packed record, after the checks the workstation applies
        before it writes parameters: TypeError for a field of the wrong
        type (numbers must be int, ip str, each per-axis field three
        ints), ValueError for a value out of its range (port 1-65535, ip a
        dotted IPv4 address of at most 15 characters, the others 32-bit
        unsigned or signed). Nothing is sent when it raises."""
        raw = CDevicePara()
        for name in ("id", "rs232_baud", "rs485_baud"):
            setattr(raw, name, _whole(name, getattr(self, name), 0, 0xFFFFFFFF))
        raw.ip = _ip_bytes(self.ip)
        raw.port = _whole("port", self.port, 1, 65535)
        for name in self._TRIPLES:
            values = getattr(self, name)
            if isinstance(values, (str, bytes)) or not isinstance(values, Sequence):
                raise TypeError("%s must be three integers (X, Y, Z), not %r" % (name, values))
            if len(values) != 3:
                raise ValueError("%s needs three values (X, Y, Z), not %r" % (name, values))
            target = getattr(raw, name)
            for i, value in enumerate(values):
                target[i] = _whole("%s[%d]" % (name, i), value, -2**31, 2**31 - 1)
        return raw


def _whole(name: str, value: object, low: int, high: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError("%s must be an integer, not %r" % (name, value))
    if not low <= value <= high:
        raise ValueError("%s must be %d to %d, not %d" % (name, low, high, value))
    return int(value)


def _ip_bytes(ip: object) -> bytes:
    if not isinstance(ip, str):
        raise TypeError("ip must be text, not %r" % (ip,))
    text = ip.encode("ascii", errors="replace")
    if not 0 < len(text) < IP_BYTES:
        raise ValueError("ip must have 1 to %d characters, not %r" % (IP_BYTES - 1, ip))
    try:
        socket.inet_pton(socket.AF_INET, ip)
    except (OSError, ValueError):
        raise ValueError("ip must be a dotted IPv4 address, not %r" % (ip,)) from None
    return text


@dataclass(frozen=True)
class VersionInfo:
    """Firmware version and serial number of the controller, and the
    library's own version."""

    firmware_version: int
    library_version: int
    serial_number: int

    @classmethod
    def from_c(cls, raw: CVersionInfo) -> "VersionInfo":
        return cls(int(raw.firmware_version), int(raw.library_version), int(raw.serial_number))
