"""TRX7150 motion controllers from Python.

A thin layer over the client library libTRX7150-Dll (loaded with ctypes):

    import trx7150
    with trx7150.Controller(0, "127.0.0.1", 8088) as controller:
        status = controller.status()
        print(status.positions, status.programs)

Failed calls raise a TRX7150Error subclass carrying the library's code, its
name in trx7150dll.h and a line of words. The library is the file named by
the environment variable TRX7150_LIBRARY, else libTRX7150-Dll.so.1 of the
prefix the package is installed in (PREFIX/lib), else the installed one
through the dynamic loader.
"""

from .controller import (ALL_AXES, JOG_DISTANCE, Controller, FileKind, MoveMode, StopMode,
                         axis_number, plane_mask)
from .errors import (CODE_NAMES, EXCEPTIONS, ArgumentTooLargeError, BusyError, ClosedError,
                     ConnectError, DownloadCancelled, EchoError, FileError, NotSupportedError,
                     NullPointerError, OpenError, ReplyError, RS485LengthError, SendError, SocketModeError,
                     SocketStartupError, SocketVersionError, TRX7150Error, code_name, code_words,
                     error_for)
from .records import AxisState, DevicePara, MachineStatus, VersionInfo
from ._library import load as load_library

__version__ = "1.1.0"

__all__ = [
    "Controller", "FileKind", "MoveMode", "StopMode", "ALL_AXES", "JOG_DISTANCE",
    "axis_number", "plane_mask",
    "MachineStatus", "DevicePara", "VersionInfo", "AxisState",
    "TRX7150Error", "ConnectError", "SocketStartupError", "SocketVersionError", "SocketModeError",
    "OpenError", "SendError", "ReplyError", "EchoError", "NullPointerError", "FileError",
    "RS485LengthError", "ArgumentTooLargeError", "NotSupportedError", "BusyError",
    "DownloadCancelled", "ClosedError", "CODE_NAMES", "EXCEPTIONS", "code_name", "code_words",
    "error_for",
    "load_library",
]
