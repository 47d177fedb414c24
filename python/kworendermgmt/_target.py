"""Where a document's bytes go: a binary file object, written at once, or a path, written
through a temporary file beside it that replaces it only when the document is complete."""

from __future__ import annotations

import errno
import io
import os
import secrets
import stat
from typing import BinaryIO, Optional, Protocol, Union


class Writable(Protocol):
    """A binary file object: io.BytesIO, an open file, sys.stdout.buffer, a raw file."""

    def write(self, data: bytes, /) -> Optional[int]: ...


class Target(Protocol):
    # How many bytes of calls a document gathers before it hands them on.
    piece_size: int
    # Whether a document closed without its end still hands on what it gathered.
    keeps_unfinished: bool

    def write(self, data: bytes) -> None: ...

    def flush(self) -> None: ...

    def commit(self) -> None: ...

    def abandon(self) -> None: ...


def _closed_error() -> ValueError:
    return ValueError("kworendermgmt: the target file is closed")


class FileObjectTarget:
    """A caller's binary file object, which the caller keeps open and closes."""

    piece_size = 4096
    keeps_unfinished = True

    def __init__(self, file: Writable) -> None:
        if getattr(file, "closed", False):
            raise _closed_error()
        writable = getattr(file, "writable", None)
        if callable(writable) and not writable():
            raise io.UnsupportedOperation(
                "kworendermgmt: the target file is not open for writing"
            )
        self._file = file
        self._written = 0

    def write(self, data: bytes) -> None:
        if getattr(self._file, "closed", False):
            raise _closed_error()
        view = memoryview(data)
        while view:
            written = self._file.write(view)
            if written is None and not isinstance(self._file, io.RawIOBase):
                written = len(view)  # a writer that returns no count took it all
            if written is None:
                # A non-blocking raw file that would block took nothing of view.
                raise BlockingIOError(
                    errno.EAGAIN,
                    f"kworendermgmt: the target file would block; {self._written} bytes of "
                    "the document got through",
                )
            if written <= 0:
                raise OSError(
                    f"kworendermgmt: the target file took no bytes; {self._written} bytes of "
                    "the document got through"
                )
            self._written += written
            view = view[written:]

    def flush(self) -> None:
        flush = getattr(self._file, "flush", None)
        if flush is not None:
            flush()

    def commit(self) -> None:
        self.flush()

    def abandon(self) -> None:
        pass


def _naming(error: OSError, path: str) -> OSError:
    """error about path as the caller named it: the same type, errno and words."""
    if error.errno is None:
        return error
    return type(error)(error.errno, error.strerror, path)


class PathTarget:
    """A file by path, like kworender render -o: the document goes to a new file beside it,
    renamed over it at the end, so the path holds the old file or the whole new one, never a
    part. A symlink has its target replaced; a device or FIFO is written in place. Every
    error names the path as the caller gave it, never the temporary file."""

    piece_size = 64 * 1024
    keeps_unfinished = False

    def __init__(self, path: str) -> None:
        self._path = path
        try:
            self._open(path)
        except OSError as error:
            raise _naming(error, path) from None

    def _open(self, path: str) -> None:
        final = os.path.realpath(path)
        self._final = final
        self._temporary: Optional[str] = None
        self._file: BinaryIO
        existing: Optional[os.stat_result]
        try:
            existing = os.stat(final)
        except FileNotFoundError:
            existing = None
        if existing is not None and not stat.S_ISREG(existing.st_mode):
            if stat.S_ISDIR(existing.st_mode):
                raise IsADirectoryError(21, "is a directory", path)
            self._file = open(final, "wb", buffering=0)
            return
        directory, name = os.path.split(final)
        flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_BINARY", 0)
        for _ in range(100):
            temporary = os.path.join(directory, f".{name}.{secrets.token_hex(4)}.tmp")
            try:
                descriptor = os.open(temporary, flags, 0o666)
                break
            except FileExistsError:
                continue
        else:
            raise FileExistsError(17, "cannot find a free temporary name beside", path)
        self._temporary = temporary
        try:
            if existing is not None:
                os.chmod(temporary, stat.S_IMODE(existing.st_mode))
            self._file = os.fdopen(descriptor, "wb")
        except BaseException:
            os.close(descriptor)
            os.unlink(temporary)
            raise

    def write(self, data: bytes) -> None:
        try:
            self._file.write(data)
        except OSError as error:
            raise _naming(error, self._path) from None

    def flush(self) -> None:
        """Hands the bytes on to the temporary file (or the device); the path itself changes
        only at commit."""
        try:
            self._file.flush()
        except OSError as error:
            raise _naming(error, self._path) from None

    def commit(self) -> None:
        try:
            self._file.flush()
            if self._temporary is not None:
                os.fsync(self._file.fileno())
            self._file.close()
            if self._temporary is not None:
                os.replace(self._temporary, self._final)
                self._temporary = None
        except OSError as error:
            raise _naming(error, self._path) from None
        finally:
            self.abandon()

    def abandon(self) -> None:
        if not self._file.closed:
            try:
                self._file.close()
            except OSError:
                pass
        if self._temporary is not None:
            try:
                os.unlink(self._temporary)
            except FileNotFoundError:
                pass
            self._temporary = None


def open_target(target: object) -> Target:
    if isinstance(target, (str, os.PathLike)):
        path = os.fspath(target)
        if not isinstance(path, str):
            raise TypeError(f"target must be a str path, not {type(path).__name__}")
        return PathTarget(path)
    if isinstance(target, io.TextIOBase):
        raise TypeError("target must be a path or a binary file, not a text file")
    if target is None or not callable(getattr(target, "write", None)):
        raise TypeError(
            f"target must be a path or a binary file object, not {type(target).__name__}"
        )
    return FileObjectTarget(target)  # type: ignore[arg-type]


Destination = Union[str, "os.PathLike[str]", Writable]
