"""Result codes of libTRX7150-Dll as names, words and exceptions.

Every library call returns a 32-bit signed result: 0 is success, a negative
value a failure, and a connection attempt that fails at once returns the
platform's (positive) error number. The names are those of
``trx7150dll.h``; a test keeps the two in step.
"""

from __future__ import annotations

import errno
import os
from typing import Dict, Optional, Type

#: Code -> header name, for every code the header defines.
CODE_NAMES: Dict[int, str] = {
    0: "TRX7150_OK",
    1: "TRX7150_AXIS_IS_STOPPED",
    -1: "TRX7150_ERR_SOCKET_STARTUP",
    -2: "TRX7150_ERR_SOCKET_VERSION",
    -3: "TRX7150_ERR_SOCKET_MODE",
    -4: "TRX7150_ERR_OPEN",
    -5: "TRX7150_ERR_SEND",
    -6: "TRX7150_ERR_REPLY",
    -7: "TRX7150_ERR_ECHO",
    -8: "TRX7150_ERR_NULL_POINTER",
    -9: "TRX7150_ERR_FILE",
    -10: "TRX7150_ERR_RS485_LENGTH",
    -11: "TRX7150_ERR_ARGUMENT_TOO_LARGE",
    -12: "TRX7150_ERR_NOT_SUPPORTED",
    -13: "TRX7150_ERR_BUSY",
}

_WORDS: Dict[int, str] = {
    0: "done",
    1: "the axis stands still",
    -1: "the socket layer did not start (or: nothing is open; or: the status reply has a wrong head)",
    -2: "the socket layer has the wrong version (or: the device id is not open)",
    -3: "the socket could not be switched to non-blocking mode",
    -4: "the device id is already open, or the connection attempt failed",
    -5: "the device is not connected, or the request could not be sent",
    -6: "the controller's reply did not arrive complete",
    -7: "the controller's reply does not echo the request",
    -8: "a required argument is missing",
    -9: "the file cannot be read",
    -10: "the RS-485 data is longer than 1018 bytes",
    -11: "an argument does not fit the request frame",
    -12: "the controller does not support this command",
    -13: "the device is busy with a transfer that is waiting for this callback",
}


def code_name(code: int) -> str:
    """The header's name of ``code``; for a positive error number of a
    connection attempt its errno name (``ECONNREFUSED``)."""
    if code in CODE_NAMES:
        return CODE_NAMES[code]
    if code > 0:
        return errno.errorcode.get(code, "E%d" % code)
    return "TRX7150_ERR_UNKNOWN(%d)" % code


def code_words(code: int) -> str:
    """One line of plain words for ``code``."""
    if code in _WORDS:
        return _WORDS[code]
    if code > 0:
        return "the connection failed: " + os.strerror(code)
    return "unknown result code %d" % code


class TRX7150Error(Exception):
    """A library call failed.

    ``code`` is the library's result, ``name`` its name in the header
    (``TRX7150_ERR_SEND``; an errno name for a failed connection attempt),
    ``words`` a line of text, ``function`` the export that gave it.
    """

    def __init__(self, code: int, function: str = "", words: Optional[str] = None) -> None:
        self.code = code
        self.name = code_name(code)
        self.words = words or code_words(code)
        self.function = function
        where = function + ": " if function else ""
        super().__init__("%s%s (%s, %d)" % (where, self.words, self.name, code))


class ConnectError(TRX7150Error):
    """The connection attempt failed with the platform's error number
    (``code`` > 0, ``errno`` equal to it)."""

    @property
    def errno(self) -> int:
        return self.code


class SocketStartupError(TRX7150Error):
    """TRX7150_ERR_SOCKET_STARTUP (-1)."""


class SocketVersionError(TRX7150Error):
    """TRX7150_ERR_SOCKET_VERSION (-2)."""


class SocketModeError(TRX7150Error):
    """TRX7150_ERR_SOCKET_MODE (-3)."""


class OpenError(TRX7150Error):
    """TRX7150_ERR_OPEN (-4): the id is already open or the wait failed."""


class SendError(TRX7150Error):
    """TRX7150_ERR_SEND (-5): not connected, not sent, or a download that
    its progress callback abandoned."""


class ReplyError(TRX7150Error):
    """TRX7150_ERR_REPLY (-6): the reply did not arrive complete; the
    connection is broken until it is closed."""


class EchoError(TRX7150Error):
    """TRX7150_ERR_ECHO (-7): the reply does not echo the request."""


class NullPointerError(TRX7150Error):
    """TRX7150_ERR_NULL_POINTER (-8)."""


class FileError(TRX7150Error):
    """TRX7150_ERR_FILE (-9): the file cannot be read."""


class RS485LengthError(TRX7150Error):
    """TRX7150_ERR_RS485_LENGTH (-10)."""


class ArgumentTooLargeError(TRX7150Error):
    """TRX7150_ERR_ARGUMENT_TOO_LARGE (-11): nothing was sent."""


class NotSupportedError(TRX7150Error):
    """TRX7150_ERR_NOT_SUPPORTED (-12): nothing was sent."""


class BusyError(TRX7150Error):
    """TRX7150_ERR_BUSY (-13): called from a progress callback on an id
    held by a transfer; nothing was sent."""


class ClosedError(SendError):
    """The Controller was closed (close(), or the end of its ``with``
    block): the call sent nothing. Its code is the library's answer for
    an id that is not open, TRX7150_ERR_SEND (-5)."""

    def __init__(self, function: str = "") -> None:
        super().__init__(-5, function, "the controller was closed; nothing was sent")


class DownloadCancelled(SendError):
    """The progress callback abandoned the download (the library's -5);
    the connection is broken until the controller is opened again."""


#: Code -> exception class; positive codes give ConnectError, unknown
#: negative ones the base class.
EXCEPTIONS: Dict[int, Type[TRX7150Error]] = {
    -1: SocketStartupError,
    -2: SocketVersionError,
    -3: SocketModeError,
    -4: OpenError,
    -5: SendError,
    -6: ReplyError,
    -7: EchoError,
    -8: NullPointerError,
    -9: FileError,
    -10: RS485LengthError,
    -11: ArgumentTooLargeError,
    -12: NotSupportedError,
    -13: BusyError,
}


def error_for(code: int, function: str = "") -> TRX7150Error:
    """The exception for a failed result ``code``."""
    cls: Optional[Type[TRX7150Error]]
    cls = ConnectError if code > 0 else EXCEPTIONS.get(code, TRX7150Error)
    return cls(code, function)


def check(code: int, function: str = "") -> int:
    """Returns ``code`` when it is 0 or more, raises its exception otherwise."""
    if code < 0:
        raise error_for(code, function)
    return code
