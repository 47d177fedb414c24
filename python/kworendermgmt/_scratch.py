"""A scratch stream of the library's own C runtime: each call writes into it, and its bytes
are read back and handed on only when the call succeeded, so a failing call leaves nothing
of itself in the document."""

from __future__ import annotations

import ctypes
import errno
import os
import secrets
import sys
import tempfile

from . import _library

_SEEK_SET = 0

# Windows runtime flags: read and write, a new file, binary, deleted when closed and kept in
# memory where the cache allows; no other process may open it.
_O_RDWR = 0x0002
_O_CREAT = 0x0100
_O_EXCL = 0x0400
_O_BINARY = 0x8000
_O_TEMPORARY = 0x0040
_O_SHORT_LIVED = 0x1000
_SH_DENYRW = 0x10
_S_IREAD_IWRITE = 0x0100 | 0x0080


def _stream_error(what: str) -> OSError:
    number = ctypes.get_errno()
    if number:
        return OSError(number, f"kworendermgmt: {what}: {os.strerror(number)}")
    return OSError(f"kworendermgmt: {what}")


def _open_windows_scratch() -> int:
    # Not tmpfile(): the Windows runtimes create its file in the root of the current drive,
    # where a user usually may not write.
    runtime = _library.c_runtime
    flags = _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY | _O_SHORT_LIVED
    for _ in range(100):
        name = os.path.join(tempfile.gettempdir(), f"kworendermgmt-{secrets.token_hex(8)}.tmp")
        ctypes.set_errno(0)
        descriptor = int(runtime._wsopen(name, flags, _SH_DENYRW, _S_IREAD_IWRITE))
        if descriptor != -1:
            stream = runtime._fdopen(descriptor, b"w+b")
            if not stream:
                runtime._close(descriptor)
                raise _stream_error("cannot open a scratch stream")
            return int(stream)
        if ctypes.get_errno() != errno.EEXIST:
            break
    raise _stream_error(f"cannot create a scratch file in {tempfile.gettempdir()}")


class ScratchStream:
    """A read-write FILE* that the library writes one call's output into."""

    def __init__(self) -> None:
        if sys.platform == "win32":
            self._stream = _open_windows_scratch()
        else:
            ctypes.set_errno(0)
            stream = _library.c_runtime.tmpfile()
            if not stream:
                raise _stream_error("cannot open a scratch stream")
            self._stream = int(stream)

    @property
    def handle(self) -> int:
        if not self._stream:
            raise ValueError("kworendermgmt: the scratch stream is closed")
        return self._stream

    def take(self) -> bytes:
        """What the calls since the last take or discard wrote; the stream starts over."""
        runtime = _library.c_runtime
        stream = self.handle
        ctypes.set_errno(0)
        if runtime.fflush(stream) != 0 or runtime.ferror(stream):
            raise _stream_error("cannot write the scratch stream")
        size = int(runtime.ftell(stream))
        if size < 0 or runtime.fseek(stream, 0, _SEEK_SET) != 0:
            raise _stream_error("cannot rewind the scratch stream")
        buffer = ctypes.create_string_buffer(size)
        if size and int(runtime.fread(buffer, 1, size, stream)) != size:
            raise _stream_error("cannot read back the scratch stream")
        # Later calls write over these bytes from the start; only up to ftell is ever read.
        if runtime.fseek(stream, 0, _SEEK_SET) != 0:
            raise _stream_error("cannot rewind the scratch stream")
        return buffer.raw

    def discard(self) -> None:
        """Drops what the calls since the last take wrote."""
        stream = self.handle
        _library.c_runtime.fflush(stream)
        if _library.c_runtime.fseek(stream, 0, _SEEK_SET) != 0:
            raise _stream_error("cannot rewind the scratch stream")

    def close(self) -> None:
        if self._stream:
            _library.c_runtime.fclose(self._stream)
            self._stream = 0

    def __enter__(self) -> "ScratchStream":
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __del__(self) -> None:
        # Also when __init__ failed before the stream was opened.
        if getattr(self, "_stream", 0):
            self.close()
