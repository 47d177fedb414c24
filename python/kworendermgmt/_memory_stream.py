"""A FILE* of the library's own C runtime that the library writes a document's calls into,
and whose bytes are taken out in pieces: open_memstream where the runtime has it, a
temporary file elsewhere (the Windows runtimes). One call hands the library the stream
as it is, so no call pays for more than the library's own write."""

from __future__ import annotations

import ctypes
import errno
import os
import secrets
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


class MemoryStream:
    """A write stream whose bytes since the last take() or discard() can be taken out."""

    def __init__(self) -> None:
        runtime = _library.c_runtime
        # Where open_memstream keeps its buffer and size; they must live as long as it does.
        self._buffer = ctypes.c_void_p()
        self._size = ctypes.c_size_t()
        self._in_memory = hasattr(runtime, "open_memstream")
        ctypes.set_errno(0)
        if self._in_memory:
            stream = runtime.open_memstream(ctypes.byref(self._buffer), ctypes.byref(self._size))
            if not stream:
                raise _stream_error("cannot open a memory stream")
        else:
            stream = _open_windows_scratch()
        # The library's calls take it as a ready pointer argument: ctypes need not convert it.
        self.handle = ctypes.c_void_p(stream)

    def _check_open(self) -> int:
        stream = self.handle.value
        if not stream:
            raise ValueError("kworendermgmt: the memory stream is closed")
        return stream

    def take(self) -> bytes:
        """What the calls since the last take or discard wrote; the stream starts over."""
        runtime = _library.c_runtime
        stream = self._check_open()
        ctypes.set_errno(0)
        if runtime.fflush(stream) != 0 or runtime.ferror(stream):
            raise _stream_error("cannot write the memory stream")
        size = int(runtime.ftell(stream))
        if size < 0:
            raise _stream_error("cannot tell the memory stream's size")
        if self._in_memory:
            address = self._buffer.value
            data = ctypes.string_at(address, size) if address and size else b""
        else:
            if runtime.fseek(stream, 0, _SEEK_SET) != 0:
                raise _stream_error("cannot rewind the scratch stream")
            buffer = ctypes.create_string_buffer(size)
            if size and int(runtime.fread(buffer, 1, size, stream)) != size:
                raise _stream_error("cannot read back the scratch stream")
            data = buffer.raw
        # Later calls write over these bytes from the start; only up to ftell is ever read.
        if runtime.fseek(stream, 0, _SEEK_SET) != 0:
            raise _stream_error("cannot rewind the memory stream")
        return data

    def discard(self) -> None:
        """Drops what the calls since the last take wrote."""
        stream = self._check_open()
        _library.c_runtime.fflush(stream)
        if _library.c_runtime.fseek(stream, 0, _SEEK_SET) != 0:
            raise _stream_error("cannot rewind the memory stream")

    def close(self) -> None:
        stream = self.handle.value
        if stream:
            self.handle.value = None
            _library.c_runtime.fclose(stream)
            if self._buffer.value:
                _library.c_runtime.free(self._buffer)
                self._buffer.value = None

    def __del__(self) -> None:
        # Also when __init__ failed before the stream was opened.
        if getattr(self, "handle", None) is not None:
            self.close()
