"""One controller connection: every export of libTRX7150-Dll as a method."""

from __future__ import annotations

import ctypes
import enum
import math
import os
import threading
from typing import Callable, Optional, Sequence, Union

from . import _library
from .errors import BusyError, DownloadCancelled, TRX7150Error, check, error_for
from .records import (AXIS_NAMES, CDevicePara, CMachineStatus, CVersionInfo, DevicePara,
                      MachineStatus, VersionInfo)

AxisArg = Union[int, str]
#: progress(sent, total) -> False to cancel, anything else to go on.
Progress = Callable[[int, int], Optional[bool]]

#: The relative distance of a continuous jog, as the workstation sends it
#: while a jog button is held.
JOG_DISTANCE = 99999.0
#: Interpolated move, for pause() and resume().
ALL_AXES = 7
RS485_MAX = 1018


class FileKind(enum.IntEnum):
    """Type of a download."""

    FIRMWARE = 1
    PROGRAM = 2


class MoveMode(enum.IntEnum):
    RELATIVE = 1
    ABSOLUTE = 2


class StopMode(enum.IntEnum):
    IMMEDIATE = 0
    DECELERATE = 1


_PLANES = {"XY": 3, "XZ": 5, "YZ": 6}

# Whether this thread is inside a progress callback: a download started
# there must not wait for another download's lock (two such callbacks
# could wait for each other for ever), as the library does not wait either.
_callback_state = threading.local()


def axis_number(axis: AxisArg) -> int:
    """0, 1, 2 from 0-2 or "X", "Y", "Z" (any case); ValueError otherwise."""
    if isinstance(axis, str):
        letter = axis.strip().upper()
        if letter in AXIS_NAMES:
            return AXIS_NAMES.index(letter)
    elif isinstance(axis, int) and not isinstance(axis, bool) and 0 <= axis <= 2:
        return int(axis)
    raise ValueError("axis must be X, Y, Z or 0-2, not %r" % (axis,))


def plane_mask(plane: Union[int, str]) -> int:
    """3, 5, 6 from "XY", "XZ", "YZ" or the mask itself."""
    if isinstance(plane, str) and plane.strip().upper() in _PLANES:
        return _PLANES[plane.strip().upper()]
    if isinstance(plane, int) and not isinstance(plane, bool) and plane in _PLANES.values():
        return int(plane)
    raise ValueError("plane must be XY, XZ, YZ or the mask 3, 5, 6, not %r" % (plane,))


def _real(name: str, value: float) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TypeError("%s must be a number, not %r" % (name, value))
    value = float(value)
    if not math.isfinite(value):
        raise ValueError("%s must be finite, not %r" % (name, value))
    return value


def _int32(name: str, value: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError("%s must be an integer, not %r" % (name, value))
    if not -2**31 <= value < 2**31:
        raise ValueError("%s %d does not fit 32 signed bits" % (name, value))
    return value


def _text(name: str, value: Union[str, bytes, os.PathLike]) -> bytes:
    if isinstance(value, os.PathLike):
        value = os.fsencode(value)
    if isinstance(value, str):
        value = value.encode("utf-8")
    if not isinstance(value, bytes):
        raise TypeError("%s must be text, not %r" % (name, value))
    if b"\0" in value:
        raise ValueError("%s must not contain a zero byte" % name)
    return value


class Controller:
    """A connection to one controller, under a device id of the caller's
    choosing.

    The connection is opened by the constructor, which raises a TRX7150Error
    when it fails: SendError (-5) when no connection was made within the
    library's wait (a refusal or no answer), ConnectError when the connect
    failed at once (an errno such as ENETUNREACH), and closed
    by close() or at the end of a ``with`` block. Every method checks its
    arguments first (ValueError or TypeError, nothing sent), then calls the
    library and raises the TRX7150Error subclass of a failed result.

    The library serialises the calls of one id and runs calls on different
    ids in parallel, so one Controller may be used from several threads, and
    two Controllers (two ids) never wait for each other.
    """

    def __init__(self, device_id: int, host: str, port: int, library: Optional[str] = None) -> None:
        self._lib = _library.load(library)
        self.device_id = _int32("device_id", device_id)
        self.host = host
        self.port = _int32("port", port)
        self._closed = True
        self._download_lock = threading.Lock()
        self._progress: Optional[Progress] = None
        self._progress_error: Optional[BaseException] = None
        self._progress_cancelled = False
        # Kept for the controller's lifetime: the library holds its address
        # while a download runs.
        self._c_progress = _library.PROGRESS_CALLBACK(self._on_progress)
        if not 0 < port < 65536:
            raise ValueError("port must be 1-65535, not %d" % port)
        code = self._lib.TRX7150_Open_Device(self.device_id, _text("host", host), self.port)
        if code != 0:
            raise error_for(code, "TRX7150_Open_Device")
        self._closed = False

    # ---- connection ---------------------------------------------------------

    def close(self) -> None:
        """Closes the connection; a second close does nothing. A call in
        progress on it in another thread ends at once with its failure."""
        if self._closed:
            return
        self._closed = True
        check(self._lib.TRX7150_Close_Device(self.device_id), "TRX7150_Close_Device")

    @property
    def closed(self) -> bool:
        return self._closed

    def __enter__(self) -> "Controller":
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            if not self._closed:
                self._closed = True
                self._lib.TRX7150_Close_Device(self.device_id)
        except Exception:
            pass

    def __repr__(self) -> str:
        return "Controller(%d, %r, %d%s)" % (self.device_id, self.host, self.port,
                                             ", closed" if self._closed else "")

    def _call(self, name: str, *args: object) -> int:
        return check(getattr(self._lib, name)(self.device_id, *args), name)

    # ---- queries ------------------------------------------------------------

    def status(self) -> MachineStatus:
        """TRX7150_Get_Machine_Status: positions, speeds, inputs, limits,
        device status, axis states and the stored programs."""
        raw = CMachineStatus()
        self._call("TRX7150_Get_Machine_Status", ctypes.byref(raw))
        return MachineStatus.from_c(raw)

    def parameters(self) -> DevicePara:
        """TRX7150_Get_Device_Para."""
        raw = CDevicePara()
        self._call("TRX7150_Get_Device_Para", ctypes.byref(raw))
        return DevicePara.from_c(raw)

    def set_parameters(self, para: DevicePara) -> None:
        """TRX7150_Set_Device_Para; ValueError (nothing sent) for a field
        that does not fit the record."""
        raw = para.to_c()
        self._call("TRX7150_Set_Device_Para", ctypes.byref(raw))

    def axis_position(self, axis: AxisArg) -> float:
        """TRX7150_Get_Axis_Current_Pos."""
        value = ctypes.c_float()
        self._call("TRX7150_Get_Axis_Current_Pos", axis_number(axis), ctypes.byref(value))
        return float(value.value)

    def axis_speed(self, axis: AxisArg) -> float:
        """TRX7150_Get_Axis_Current_Speed."""
        value = ctypes.c_float()
        self._call("TRX7150_Get_Axis_Current_Speed", axis_number(axis), ctypes.byref(value))
        return float(value.value)

    def input(self, number: int) -> int:
        """TRX7150_Get_Input: the controller's answer for input ``number``."""
        value = ctypes.c_int32()
        self._call("TRX7150_Get_Input", _int32("number", number), ctypes.byref(value))
        return int(value.value)

    def axis_is_stopped(self, axis: AxisArg) -> bool:
        """TRX7150_Check_Axis_Is_Stop."""
        return self._call("TRX7150_Check_Axis_Is_Stop", axis_number(axis)) == 1

    def version(self) -> VersionInfo:
        """TRX7150_Get_Version_Info."""
        raw = CVersionInfo()
        self._call("TRX7150_Get_Version_Info", ctypes.byref(raw))
        return VersionInfo.from_c(raw)

    # ---- motion and outputs ---------------------------------------------------

    def move(self, axis: AxisArg, position: float, speed: float, acceleration: float = 200.0,
             deceleration: float = 200.0, mode: MoveMode = MoveMode.RELATIVE) -> None:
        """TRX7150_Jog_Single_Axis: a relative (default) or absolute move."""
        self._call("TRX7150_Jog_Single_Axis", axis_number(axis), _real("position", position),
                   _real("speed", speed), _real("acceleration", acceleration),
                   _real("deceleration", deceleration), int(MoveMode(mode)))

    def jog(self, axis: AxisArg, speed: float, acceleration: float = 200.0,
            deceleration: float = 200.0) -> None:
        """Starts a continuous move of ``axis`` at ``abs(speed)``, positive
        for a positive speed. It goes on until stop(axis) (or a limit)."""
        speed = _real("speed", speed)
        if speed == 0:
            raise ValueError("a jog needs a speed other than 0")
        self.move(axis, math.copysign(JOG_DISTANCE, speed), abs(speed), acceleration, deceleration,
                  MoveMode.RELATIVE)

    def home(self, axis: AxisArg, speed: float = 50.0, acceleration: float = 200.0,
             fall: float = 5.0, direction: int = 1) -> None:
        """TRX7150_Home_Single_Axis; direction 1 or 2."""
        if direction not in (1, 2):
            raise ValueError("direction must be 1 or 2, not %r" % (direction,))
        self._call("TRX7150_Home_Single_Axis", axis_number(axis), _real("speed", speed),
                   _real("acceleration", acceleration), _real("fall", fall), direction)

    def stop(self, axis: AxisArg, mode: StopMode = StopMode.DECELERATE) -> None:
        """TRX7150_Stop_Single_Axis."""
        self._call("TRX7150_Stop_Single_Axis", axis_number(axis), int(StopMode(mode)))

    def stop_all(self, mode: StopMode = StopMode.DECELERATE) -> None:
        """Stops X, Y and Z (each is tried even when one fails; the first
        failure is raised afterwards)."""
        first: Optional[TRX7150Error] = None
        for axis in range(3):
            try:
                self.stop(axis, mode)
            except TRX7150Error as error:
                first = first or error
        if first:
            raise first

    def set_output(self, output: int, on: bool) -> None:
        """TRX7150_Set_Output."""
        self._call("TRX7150_Set_Output", _int32("output", output), 1 if on else 0)

    def line_2axis(self, plane: Union[int, str], target1: float, target2: float, speed: float,
                   acceleration: float = 200.0, deceleration: float = 200.0) -> None:
        """TRX7150_Line_2Axis in the plane "XY", "XZ" or "YZ"."""
        self._call("TRX7150_Line_2Axis", plane_mask(plane), _real("target1", target1),
                   _real("target2", target2), _real("speed", speed),
                   _real("acceleration", acceleration), _real("deceleration", deceleration))

    def line_3axis(self, x: float, y: float, z: float, speed: float, acceleration: float = 200.0,
                   deceleration: float = 200.0, mask: int = 0) -> None:
        """TRX7150_Line_3Axis (mask 0: all three axes, as the workstation
        sends it)."""
        self._call("TRX7150_Line_3Axis", _int32("mask", mask), _real("x", x), _real("y", y),
                   _real("z", z), _real("speed", speed), _real("acceleration", acceleration),
                   _real("deceleration", deceleration))

    def arc_2axis(self, plane: Union[int, str], target1: float, target2: float, centre1: float,
                  centre2: float, radius: float, speed: float, acceleration: float = 200.0,
                  deceleration: float = 200.0, direction: int = 1) -> None:
        """TRX7150_Arc_2Axis; direction 1 or 2."""
        if direction not in (1, 2):
            raise ValueError("direction must be 1 or 2, not %r" % (direction,))
        self._call("TRX7150_Arc_2Axis", plane_mask(plane), _real("target1", target1),
                   _real("target2", target2), _real("centre1", centre1), _real("centre2", centre2),
                   _real("radius", radius), _real("speed", speed),
                   _real("acceleration", acceleration), _real("deceleration", deceleration),
                   direction)

    def _run_axis(self, axis: Union[AxisArg, None]) -> int:
        return ALL_AXES if axis is None or axis == ALL_AXES else axis_number(axis)

    def pause(self, axis: Optional[AxisArg] = None) -> None:
        """TRX7150_Pause_Run of one axis, or (None) of the interpolated move."""
        self._call("TRX7150_Pause_Run", self._run_axis(axis))

    def resume(self, axis: Optional[AxisArg] = None) -> None:
        """TRX7150_Resume_Run of one axis, or (None) of the interpolated move."""
        self._call("TRX7150_Resume_Run", self._run_axis(axis))

    def stop_run(self) -> None:
        """TRX7150_Stop_Run: not supported by the controller, always raises
        NotSupportedError. Stop the axes with stop() instead."""
        self._call("TRX7150_Stop_Run")

    # ---- files and stored programs -------------------------------------------

    def _on_progress(self, device_id: int, sent: int, total: int, user: object) -> int:
        progress = self._progress
        if progress is None:
            return 0
        _callback_state.depth = getattr(_callback_state, "depth", 0) + 1
        try:
            if progress(sent, total) is False:
                self._progress_cancelled = True
                return 1
            return 0
        except BaseException as error:  # an exception abandons the transfer
            self._progress_error = error
            return 1
        finally:
            _callback_state.depth -= 1

    def download(self, path: Union[str, os.PathLike], kind: FileKind = FileKind.PROGRAM,
                 progress: Optional[Progress] = None) -> None:
        """TRX7150_Download_File, with TRX7150_Set_Progress_Callback.

        ``progress(sent, total)`` is called on this thread after each
        acknowledged frame (first with sent 0); returning False abandons
        the transfer, which raises DownloadCancelled (and leaves the
        connection broken until it is opened again, as the library does).
        An exception raised by ``progress`` abandons it too and is raised
        again here. Inside ``progress``, calls on this controller raise
        BusyError, and so does a download on a controller whose download is
        in progress; other calls on other controllers work normally.
        """
        raw_path = _text("path", path)
        file_kind = int(FileKind(kind))
        in_callback = getattr(_callback_state, "depth", 0) > 0
        if not self._download_lock.acquire(blocking=not in_callback):
            raise BusyError(-13, "TRX7150_Download_File")
        try:
            self._progress = progress
            self._progress_error = None
            self._progress_cancelled = False
            callback = self._c_progress if progress else ctypes.cast(None, _library.PROGRESS_CALLBACK)
            try:
                self._call("TRX7150_Set_Progress_Callback", callback, None)
                code = self._lib.TRX7150_Download_File(self.device_id, raw_path, file_kind)
            finally:
                self._progress = None
                if progress:
                    self._lib.TRX7150_Set_Progress_Callback(
                        self.device_id, ctypes.cast(None, _library.PROGRESS_CALLBACK), None)
            error, self._progress_error = self._progress_error, None
            if error is not None:
                raise error
            if code == -5 and self._progress_cancelled:
                raise DownloadCancelled(code, "TRX7150_Download_File")
            check(code, "TRX7150_Download_File")
        finally:
            self._download_lock.release()

    def start_program(self, name: str) -> None:
        """TRX7150_Start_Auto_Run of a stored program."""
        self._call("TRX7150_Start_Auto_Run", _text("name", name))

    def stop_program(self) -> None:
        """TRX7150_Stop_Auto_Run."""
        self._call("TRX7150_Stop_Auto_Run")

    def delete_program(self, name: str) -> None:
        """TRX7150_Delete_Script_File."""
        self._call("TRX7150_Delete_Script_File", _text("name", name))

    def programs(self) -> Sequence[str]:
        """The names of the stored programs (from the status record)."""
        return self.status().programs

    # ---- RS-485 and Modbus ------------------------------------------------------

    def write_485(self, data: bytes) -> None:
        """TRX7150_Write_Data_To_485 (at most 1018 bytes)."""
        data = bytes(data)
        if len(data) > RS485_MAX:
            raise ValueError("RS-485 data of %d bytes is longer than %d" % (len(data), RS485_MAX))
        buffer = (ctypes.c_uint8 * max(1, len(data))).from_buffer_copy(data or b"\0")
        self._call("TRX7150_Write_Data_To_485", buffer, len(data))

    def read_485(self) -> bytes:
        """TRX7150_Read_Data_From_485: what arrived on the RS-485 port."""
        buffer = (ctypes.c_uint8 * (RS485_MAX + 1))()
        length = ctypes.c_int32()
        self._call("TRX7150_Read_Data_From_485", buffer, ctypes.byref(length))
        return bytes(buffer[:length.value])

    def _modbus(self, name: str, *args: object) -> bytes:
        result = (ctypes.c_uint8 * 256)()
        length = ctypes.c_int32()
        self._call(name, *args, result, ctypes.byref(length))
        return bytes(result[:max(0, min(256, length.value))])

    def modbus_read_registers(self, slave: int, start: int, count: int) -> bytes:
        """TRX7150_MB03_Operation: the reply's data bytes (count 1..125)."""
        return self._modbus("TRX7150_MB03_Operation", _int32("slave", slave),
                            _int32("start", start), _int32("count", count))

    def modbus_write_coil(self, slave: int, address: int, on: bool) -> bytes:
        """TRX7150_MB05_Operation."""
        return self._modbus("TRX7150_MB05_Operation", _int32("slave", slave),
                            _int32("address", address), 1 if on else 0)

    def modbus_write_register(self, slave: int, address: int, value: int) -> bytes:
        """TRX7150_MB06_Operation (the low 16 bits of value)."""
        return self._modbus("TRX7150_MB06_Operation", _int32("slave", slave),
                            _int32("address", address), _int32("value", value))

    def modbus_write_registers(self, slave: int, start: int, values: Sequence[int]) -> bytes:
        """TRX7150_MB16_Operation (1..123 values of 16 bits)."""
        words = list(values)
        for value in words:
            if not 0 <= int(value) <= 0xFFFF:
                raise ValueError("register value %r does not fit 16 bits" % (value,))
        array = (ctypes.c_uint16 * max(1, len(words)))(*words)
        return self._modbus("TRX7150_MB16_Operation", _int32("slave", slave),
                            _int32("start", start), len(words), array)

    def modbus_read_coils(self) -> None:
        """TRX7150_MB01_Operation: not supported by the controller, always
        raises NotSupportedError."""
        self._call("TRX7150_MB01_Operation")
