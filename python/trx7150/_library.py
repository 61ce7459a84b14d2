"""Finding libTRX7150-Dll and declaring its exports for ctypes."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import threading
from typing import Optional

from .records import CDevicePara, CMachineStatus, CVersionInfo

SONAME = "libTRX7150-Dll.so.1"
ENVIRONMENT_VARIABLE = "TRX7150_LIBRARY"

#: TRX7150_Set_Diagnostics targets (trx7150dll.h).
DIAGNOSTICS_OFF = 0
DIAGNOSTICS_STDOUT = 1
DIAGNOSTICS_STDERR = 2

#: int32_t (*)(int32_t id, int32_t sent, int32_t total, void *user)
PROGRESS_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_int32, ctypes.c_int32,
                                     ctypes.c_int32, ctypes.c_void_p)

_i32 = ctypes.c_int32
_f = ctypes.c_float
_p_u8 = ctypes.POINTER(ctypes.c_uint8)
_p_i32 = ctypes.POINTER(ctypes.c_int32)

# Export -> argument types (every export returns int32_t).
_PROTOTYPES = {
    "TRX7150_Open_Device": (_i32, ctypes.c_char_p, _i32),
    "TRX7150_Close_Device": (_i32,),
    "TRX7150_Get_Machine_Status": (_i32, ctypes.POINTER(CMachineStatus)),
    "TRX7150_Get_Device_Para": (_i32, ctypes.POINTER(CDevicePara)),
    "TRX7150_Set_Device_Para": (_i32, ctypes.POINTER(CDevicePara)),
    "TRX7150_Get_Axis_Current_Pos": (_i32, _i32, ctypes.POINTER(_f)),
    "TRX7150_Get_Axis_Current_Speed": (_i32, _i32, ctypes.POINTER(_f)),
    "TRX7150_Get_Input": (_i32, _i32, _p_i32),
    "TRX7150_Check_Axis_Is_Stop": (_i32, _i32),
    "TRX7150_Get_Version_Info": (_i32, ctypes.POINTER(CVersionInfo)),
    "TRX7150_Jog_Single_Axis": (_i32, _i32, _f, _f, _f, _f, _i32),
    "TRX7150_Home_Single_Axis": (_i32, _i32, _f, _f, _f, _i32),
    "TRX7150_Stop_Single_Axis": (_i32, _i32, _i32),
    "TRX7150_Set_Output": (_i32, _i32, _i32),
    "TRX7150_Line_2Axis": (_i32, _i32, _f, _f, _f, _f, _f),
    "TRX7150_Line_3Axis": (_i32, _i32, _f, _f, _f, _f, _f, _f),
    "TRX7150_Arc_2Axis": (_i32, _i32, _f, _f, _f, _f, _f, _f, _f, _f, _i32),
    "TRX7150_Pause_Run": (_i32, _i32),
    "TRX7150_Resume_Run": (_i32, _i32),
    "TRX7150_Stop_Run": (_i32,),
    "TRX7150_Download_File": (_i32, ctypes.c_char_p, _i32),
    "TRX7150_Start_Auto_Run": (_i32, ctypes.c_char_p),
    "TRX7150_Stop_Auto_Run": (_i32,),
    "TRX7150_Delete_Script_File": (_i32, ctypes.c_char_p),
    "TRX7150_Set_Progress_Callback": (_i32, PROGRESS_CALLBACK, ctypes.c_void_p),
    "TRX7150_Write_Data_To_485": (_i32, _p_u8, _i32),
    "TRX7150_Read_Data_From_485": (_i32, _p_u8, _p_i32),
    "TRX7150_MB03_Operation": (_i32, _i32, _i32, _i32, _p_u8, _p_i32),
    "TRX7150_MB05_Operation": (_i32, _i32, _i32, _i32, _p_u8, _p_i32),
    "TRX7150_MB06_Operation": (_i32, _i32, _i32, _i32, _p_u8, _p_i32),
    "TRX7150_MB16_Operation": (_i32, _i32, _i32, _i32, ctypes.POINTER(ctypes.c_uint16), _p_u8, _p_i32),
    "TRX7150_MB01_Operation": (_i32,),
    "TRX7150_Set_Diagnostics": (_i32,),
}

_lock = threading.Lock()
_library: Optional[ctypes.CDLL] = None


def _candidates() -> list:
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        return [named]
    candidates = []
    # Installed into a prefix (PREFIX/lib/python3/dist-packages/trx7150):
    # the library of the same prefix, PREFIX/lib, comes first.
    beside = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                           "..", "..", "..", SONAME))
    if os.path.isfile(beside):
        candidates.append(beside)
    # Then the SONAME through the dynamic loader (its cache, the system
    # folders, LD_LIBRARY_PATH): the runtime package's file.
    candidates.append(SONAME)
    found = ctypes.util.find_library("TRX7150-Dll")
    if found and found not in candidates:
        candidates.append(found)
    return candidates


def load(path: Optional[str] = None) -> ctypes.CDLL:
    """Loads the library once per process and declares its exports.

    ``path`` or else the file named by ``TRX7150_LIBRARY``; without either,
    ``libTRX7150-Dll.so.1`` of the prefix the package is installed in
    (PREFIX/lib), else the installed one through the dynamic loader.
    Raises OSError naming what was tried when nothing loads.

    The library's connection diagnostics ("Select Success", ...) are
    switched off: the process's standard output carries only what the
    caller prints (failures are raised as exceptions with their words).
    """
    global _library
    with _lock:
        if _library is not None and path is None:
            return _library
        tried = []
        library = None
        for candidate in ([path] if path else _candidates()):
            try:
                library = ctypes.CDLL(candidate)
                break
            except OSError as error:
                tried.append("%s (%s)" % (candidate, error))
        if library is None:
            raise OSError("libTRX7150-Dll not found; tried " + "; ".join(tried)
                          + ". Install libtrx7150-dll1 or set " + ENVIRONMENT_VARIABLE
                          + " to the library's path.")
        for name, argtypes in _PROTOTYPES.items():
            function = getattr(library, name)
            function.argtypes = argtypes
            function.restype = ctypes.c_int32
        library.TRX7150_Set_Diagnostics(DIAGNOSTICS_OFF)
        if path is None:
            _library = library
        return library
