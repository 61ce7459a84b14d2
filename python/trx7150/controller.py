"""One controller connection: every export of libTRX7150-Dll as a method."""

from __future__ import annotations

import ctypes
import enum
import itertools
import math
import os
import threading
from collections.abc import Iterable
from typing import Callable, Optional, Sequence, Union

from . import _library
from .errors import (BusyError, ClosedError, DownloadCancelled, OpenError, TRX7150Error, check,
                     error_for)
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
#: The library confirms an output by the reply's echo of its number as a
#: signed byte: higher numbers could be sent but never confirmed.
OUTPUT_MAX = 127
#: Register values of one Modbus function-16 request.
MODBUS_REGISTERS_MAX = 123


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

# The device ids held by Controllers of this process: from before the
# connection is opened until it is closed and the last call on it has
# returned, so that a closed Controller's calls can never reach a
# connection another Controller opened under the same id.
_ids_lock = threading.Lock()
_ids_in_use: set = set()


def _release_id(device_id: int) -> None:
    with _ids_lock:
        _ids_in_use.discard(device_id)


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

    After close() every call raises ClosedError at once and sends nothing.
    Two Controllers of one process never share a device id: the id stays
    taken until the Controller holding it is closed and its last call has
    returned; until then another Controller with that id raises OpenError.

    The library serialises the calls of one id and runs calls on different
    ids in parallel, so one Controller may be used from several threads, and
    two Controllers (two ids) never wait for each other.
    """

    def __init__(self, device_id: int, host: str, port: int, library: Optional[str] = None) -> None:
        self._closed = True
        self._holds_id = False
        self.device_id = _int32("device_id", device_id)
        self.host = host
        self.port = _int32("port", port)
        raw_host = _text("host", host)
        if not 0 < port < 65536:
            raise ValueError("port must be 1-65535, not %d" % port)
        self._lib = _library.load(library)
        # Calls in progress (guarded by _state_lock): the id is given back
        # when the Controller is closed and the last of them has returned.
        self._state_lock = threading.Lock()
        self._calls = 0
        self._download_lock = threading.Lock()
        self._progress: Optional[Progress] = None
        self._progress_error: Optional[BaseException] = None
        self._progress_error_at_end = False
        self._progress_cancelled = False
        # Kept for the controller's lifetime: the library holds its address
        # while a download runs.
        self._c_progress = _library.PROGRESS_CALLBACK(self._on_progress)
        with _ids_lock:
            if self.device_id in _ids_in_use:
                raise OpenError(-4, "TRX7150_Open_Device",
                                "device id %d is held by another Controller of this process"
                                % self.device_id)
            _ids_in_use.add(self.device_id)
        self._holds_id = True
        code = self._lib.TRX7150_Open_Device(self.device_id, raw_host, self.port)
        if code != 0:
            self._holds_id = False
            _release_id(self.device_id)
            raise error_for(code, "TRX7150_Open_Device")
        self._closed = False

    # ---- connection ---------------------------------------------------------

    def close(self) -> None:
        """Closes the connection; a second close does nothing. A call in
        progress on it in another thread ends at once with its failure;
        later calls raise ClosedError and send nothing."""
        with self._state_lock:
            if self._closed:
                return
            self._closed = True
            release = self._calls == 0 and self._holds_id
            self._holds_id = self._holds_id and not release
        code = self._lib.TRX7150_Close_Device(self.device_id)
        if release:
            _release_id(self.device_id)
        check(code, "TRX7150_Close_Device")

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
            if self._holds_id:
                self._holds_id = False
                _release_id(self.device_id)
        except Exception:
            pass

    def __repr__(self) -> str:
        return "Controller(%d, %r, %d%s)" % (self.device_id, self.host, self.port,
                                             ", closed" if self._closed else "")

    def _enter(self, name: str) -> None:
        """Counts a call in; ClosedError (nothing sent) once closed."""
        with self._state_lock:
            if self._closed:
                raise ClosedError(name)
            self._calls += 1

    def _leave(self) -> None:
        with self._state_lock:
            self._calls -= 1
            release = self._closed and self._calls == 0 and self._holds_id
            self._holds_id = self._holds_id and not release
        if release:
            _release_id(self.device_id)

    def _call(self, name: str, *args: object) -> int:
        self._enter(name)
        try:
            return check(getattr(self._lib, name)(self.device_id, *args), name)
        finally:
            self._leave()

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
        """TRX7150_Set_Device_Para; TypeError or ValueError (nothing
        sent) for a record that fails the checks of DevicePara.to_c()."""
        if not isinstance(para, DevicePara):
            raise TypeError("para must be a DevicePara, not %r" % (para,))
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
        if _int32("direction", direction) not in (1, 2):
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
        """TRX7150_Set_Output of output 0-127 (the controller's own
        outputs OUT0-OUT3 are 0-3)."""
        if not 0 <= _int32("output", output) <= OUTPUT_MAX:
            raise ValueError("output must be 0 to %d, not %d" % (OUTPUT_MAX, output))
        self._call("TRX7150_Set_Output", output, 1 if on else 0)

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
        if _int32("direction", direction) not in (1, 2):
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
            # At the last call the whole file has been delivered: the
            # library ignores the answer and the program is stored.
            self._progress_error_at_end = sent == total
            return 1
        finally:
            _callback_state.depth -= 1

    def download(self, path: Union[str, os.PathLike], kind: FileKind = FileKind.PROGRAM,
                 progress: Optional[Progress] = None) -> None:
        """TRX7150_Download_File, with TRX7150_Set_Progress_Callback.

        ``progress`` (None or a callable, TypeError otherwise, nothing
        sent) is called as ``progress(sent, total)`` on this thread after
        each acknowledged frame (first with sent 0, last with sent equal
        to total). Before its last call, returning False abandons the
        transfer, which raises DownloadCancelled (nothing is stored, and
        the connection is broken until it is opened again, as the library
        does). Its last call comes when the whole file has been delivered:
        what it returns is ignored and the program is stored.

        An exception raised by ``progress`` is raised again here, with the
        attribute ``stored``: False when it abandoned the transfer (nothing
        stored), True when it came from the last call (the program is
        stored; the transfer had already ended).

        Inside ``progress``, calls on this controller raise BusyError, and
        so does a download on a controller whose download is in progress;
        other calls on other controllers work normally.
        """
        raw_path = _text("path", path)
        file_kind = int(FileKind(kind))
        if progress is not None and not callable(progress):
            raise TypeError("progress must be a callable or None, not %r" % (progress,))
        in_callback = getattr(_callback_state, "depth", 0) > 0
        self._enter("TRX7150_Download_File")
        try:
            if not self._download_lock.acquire(blocking=not in_callback):
                raise BusyError(-13, "TRX7150_Download_File")
            try:
                self._transfer(raw_path, file_kind, progress)
            finally:
                self._download_lock.release()
        finally:
            self._leave()

    def _transfer(self, raw_path: bytes, file_kind: int, progress: Optional[Progress]) -> None:
        self._progress = progress
        self._progress_error = None
        self._progress_error_at_end = False
        self._progress_cancelled = False
        callback = self._c_progress if progress else ctypes.cast(None, _library.PROGRESS_CALLBACK)
        try:
            check(self._lib.TRX7150_Set_Progress_Callback(self.device_id, callback, None),
                  "TRX7150_Set_Progress_Callback")
            code = self._lib.TRX7150_Download_File(self.device_id, raw_path, file_kind)
        finally:
            self._progress = None
            if progress:
                self._lib.TRX7150_Set_Progress_Callback(
                    self.device_id, ctypes.cast(None, _library.PROGRESS_CALLBACK), None)
        error, self._progress_error = self._progress_error, None
        if error is not None:
            stored = self._progress_error_at_end and code == 0
            error.stored = stored  # type: ignore[attr-defined]
            if hasattr(error, "add_note"):
                error.add_note("trx7150: raised by the download's progress callback; the program "
                               + ("is stored" if stored else "was not stored"))
            raise error
        if code == -5 and self._progress_cancelled:
            raise DownloadCancelled(code, "TRX7150_Download_File")
        check(code, "TRX7150_Download_File")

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
        """TRX7150_Write_Data_To_485: a bytes-like object (bytes,
        bytearray, memoryview) of at most 1018 bytes; TypeError for
        anything else (an int is not a length), ValueError when longer."""
        try:
            view = memoryview(data)  # type: ignore[arg-type]
        except TypeError:
            raise TypeError("RS-485 data must be bytes-like, not %s"
                            % type(data).__name__) from None
        with view:
            if view.nbytes > RS485_MAX:
                raise ValueError("RS-485 data of %d bytes is longer than %d"
                                 % (view.nbytes, RS485_MAX))
            payload = view.tobytes()
        buffer = (ctypes.c_uint8 * max(1, len(payload))).from_buffer_copy(payload or b"\0")
        self._call("TRX7150_Write_Data_To_485", buffer, len(payload))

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
        """TRX7150_MB16_Operation (1..123 integer values of 16 bits)."""
        if isinstance(values, (str, bytes)) or not isinstance(values, Iterable):
            raise TypeError("values must be integers, not %r" % (values,))
        # At most one value more than allowed is taken, whatever values is.
        words = list(itertools.islice(values, MODBUS_REGISTERS_MAX + 1))
        if not 1 <= len(words) <= MODBUS_REGISTERS_MAX:
            raise ValueError("function 16 writes 1 to %d registers" % MODBUS_REGISTERS_MAX)
        for value in words:
            if isinstance(value, bool) or not isinstance(value, int):
                raise TypeError("register value %r is not an integer" % (value,))
            if not 0 <= value <= 0xFFFF:
                raise ValueError("register value %r does not fit 16 bits" % (value,))
        array = (ctypes.c_uint16 * len(words))(*words)
        return self._modbus("TRX7150_MB16_Operation", _int32("slave", slave),
                            _int32("start", start), len(words), array)

    def modbus_read_coils(self) -> None:
        """TRX7150_MB01_Operation: not supported by the controller, always
        raises NotSupportedError."""
        self._call("TRX7150_MB01_Operation")
