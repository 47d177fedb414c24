"""Where a document's bytes go: a binary file object, written at once, or a path, written
through a temporary file beside it that replaces it only when the document is complete."""

from __future__ import annotations

import errno
import io
import os
import secrets
import stat
from typing import BinaryIO, Optional, Protocol, Tuple, Union

from . import _descriptors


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

    def holds(self, info: os.stat_result) -> bool: ...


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

    def holds(self, info: os.stat_result) -> bool:
        """Whether the file object writes into the file of info."""
        try:
            own = os.fstat(self._file.fileno())  # type: ignore[attr-defined]
        except (AttributeError, OSError, ValueError):
            return False
        return (own.st_dev, own.st_ino) == (info.st_dev, info.st_ino)


def _naming(error: OSError, path: str) -> OSError:
    """error about path as the caller named it: the same type, errno and words."""
    if error.errno is None or error.filename in ("standard input", "standard output",
                                                 "standard error"):
        return error
    return type(error)(error.errno, error.strerror, path)


_O_PATH = getattr(os, "O_PATH", 0)
_O_CLOEXEC = getattr(os, "O_CLOEXEC", 0)
_O_NOCTTY = getattr(os, "O_NOCTTY", 0)
_O_BINARY = getattr(os, "O_BINARY", 0)
# Folders opened once and used by descriptor, where the system has them (not Windows).
_BY_FOLDER = bool(_O_PATH) and {os.open, os.rename, os.unlink, os.stat} <= os.supports_dir_fd
TEMPORARY_PATTERN = ".kworendermgmt-XXXXXXXXXXXXXXXX.tmp"


def _resolved(descriptor: int) -> Optional[str]:
    """The path of the file open on descriptor as the kernel resolved it, every link followed
    under its rules (fs.protected_symlinks among them), or None where /proc cannot say."""
    try:
        path = os.readlink(f"/proc/self/fd/{descriptor}")
    except OSError:
        return None
    return path if path.startswith("/") else None


def _take_over_attributes(descriptor: int, old: os.stat_result) -> None:
    """The replaced file's owner, group and mode for the new one, as far as the user may."""
    mode = stat.S_IMODE(old.st_mode)
    if hasattr(os, "fchown"):
        try:
            os.fchown(descriptor, old.st_uid, old.st_gid)
        except OSError:
            try:
                os.fchown(descriptor, -1, old.st_gid)
            except OSError:
                mode &= ~0o2070
            if os.fstat(descriptor).st_uid != old.st_uid:
                mode &= ~0o4000
    if hasattr(os, "fchmod"):
        os.fchmod(descriptor, mode)


class PathTarget:
    """A file by path, like kworender render -o. A regular file gets the document through a
    new file beside it (TEMPORARY_PATTERN), renamed over it at the end, so the path holds the
    old file or the whole new one, never a part; links are followed by the kernel, under its
    rules. A path that names one of the process's descriptors (/dev/stdout, /dev/fd/3, a link
    to one) is written through that descriptor, in place, at its offset; so are a device and
    a FIFO. Every error names the path as the caller gave it, never the temporary file; only
    the process that made the temporary file removes it."""

    piece_size = 64 * 1024
    keeps_unfinished = False

    def __init__(self, path: str) -> None:
        self._path = path
        self._pid = os.getpid()
        self._folder: Optional[int] = None  # the final file's folder, by descriptor
        self._final = path  # the file replaced: its name in self._folder, or its path
        self._temporary: Optional[str] = None
        self._created = False  # an empty file made through a link that led nowhere yet
        self._identity: Optional[Tuple[int, int]] = None  # the file written or replaced
        self._file: Optional[BinaryIO] = None
        try:
            self._open(path)
        except OSError as error:
            self.abandon()
            raise _naming(error, path) from None
        except BaseException:
            self.abandon()
            raise

    def _open(self, path: str) -> None:
        descriptor = _descriptors.descriptor_named_by(path)
        if descriptor is not None:
            if not _descriptors.open_for_writing(descriptor):
                raise _descriptors.bad_descriptor(path)
            self._in_place(os.dup(descriptor))
            return
        found: Optional[int] = None
        existing: Optional[os.stat_result] = None
        try:
            info: Optional[os.stat_result] = None
            if _BY_FOLDER:
                try:
                    found = os.open(path, _O_PATH | _O_CLOEXEC)  # through links, as allowed
                    info = os.fstat(found)
                except FileNotFoundError:
                    pass
            elif os.path.exists(path):
                info = os.stat(path)
            if info is not None and stat.S_ISDIR(info.st_mode):
                raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
            if info is not None and not stat.S_ISREG(info.st_mode):
                # Renaming over a device or a FIFO would replace it with a regular file.
                again = f"/proc/self/fd/{found}" if found is not None else path
                self._in_place(os.open(again, os.O_WRONLY | _O_NOCTTY | _O_CLOEXEC))
                return
            if info is None and _BY_FOLDER and os.path.islink(path):
                # A link to no file yet: the file is made through it, under the kernel's
                # rules for links, and removed again unless the document is complete.
                made = os.open(path, os.O_WRONLY | os.O_CREAT | _O_NOCTTY | _O_CLOEXEC, 0o666)
                self._created = True
                final = _resolved(made)
                os.close(made)
            elif info is not None:
                existing = info
                self._identity = (info.st_dev, info.st_ino)
                if found is not None:
                    # Replaced where the kernel found it; a link it cannot say the end of is
                    # refused below rather than replaced by the document.
                    final = _resolved(found) or (None if os.path.islink(path) else path)
                else:
                    final = os.path.realpath(path)
            else:
                final = path
        finally:
            if found is not None:
                os.close(found)
        if final is None:
            raise OSError(errno.ENOENT, "cannot follow the link: the system does not say where "
                          "it leads (/proc/self/fd)", path)
        self._make_temporary(final, existing)

    def _in_place(self, descriptor: int) -> None:
        info = os.fstat(descriptor)
        self._identity = (info.st_dev, info.st_ino)
        self._file = os.fdopen(descriptor, "wb", buffering=0)

    def _make_temporary(self, final: str, existing: Optional[os.stat_result]) -> None:
        directory, name = os.path.split(final)
        if _BY_FOLDER:
            # Opened once: should the folder be renamed or replaced meanwhile, the file still
            # replaces the very file found, or goes again, and nothing stays behind.
            self._folder = os.open(directory or ".", _O_PATH | os.O_DIRECTORY | _O_CLOEXEC)
            self._final = name
        else:
            self._final = final
        flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | _O_CLOEXEC | _O_BINARY
        for _ in range(100):
            temporary = TEMPORARY_PATTERN.replace("X" * 16, secrets.token_hex(8))
            if self._folder is None:
                temporary = os.path.join(directory, temporary)
            try:
                descriptor = os.open(temporary, flags, 0o666, dir_fd=self._folder)
                break
            except FileExistsError:
                continue
        else:
            raise FileExistsError(errno.EEXIST, "cannot find a free temporary name beside it")
        self._temporary = temporary
        if existing is not None and hasattr(os, "fchmod"):
            # Never more open than the file it replaces, not even while it is written.
            os.fchmod(descriptor, stat.S_IMODE(existing.st_mode) & 0o600)
        self._file = os.fdopen(descriptor, "wb")

    def holds(self, info: os.stat_result) -> bool:
        """Whether the document would be written into, or replace, the file of info."""
        return self._identity == (info.st_dev, info.st_ino)

    def write(self, data: bytes) -> None:
        assert self._file is not None
        try:
            self._file.write(data)
        except OSError as error:
            raise _naming(error, self._path) from None

    def flush(self) -> None:
        """Hands the bytes on to the temporary file (or the device); the path itself changes
        only at commit."""
        assert self._file is not None
        try:
            self._file.flush()
        except OSError as error:
            raise _naming(error, self._path) from None

    def commit(self) -> None:
        assert self._file is not None
        try:
            self._file.flush()
            if self._temporary is not None:
                descriptor = self._file.fileno()
                try:
                    old: Optional[os.stat_result] = os.stat(self._final, dir_fd=self._folder)
                except FileNotFoundError:
                    old = None
                if old is not None and stat.S_ISREG(old.st_mode) and not self._created:
                    _take_over_attributes(descriptor, old)
                os.fsync(descriptor)
            self._file.close()
            if self._temporary is not None:
                os.replace(self._temporary, self._final, src_dir_fd=self._folder,
                           dst_dir_fd=self._folder)
                self._temporary = None
                self._created = False
        except OSError as error:
            raise _naming(error, self._path) from None
        finally:
            self.abandon()

    def abandon(self) -> None:
        if self._file is not None and not self._file.closed:
            try:
                self._file.close()
            except OSError:
                pass
        # A process forked from the one that made the temporary file leaves it to that one.
        if os.getpid() == self._pid:
            if self._temporary is not None:
                try:
                    os.unlink(self._temporary, dir_fd=self._folder)
                except FileNotFoundError:
                    pass
            if self._created:
                self._remove_created()
        self._temporary = None
        self._created = False
        if self._folder is not None:
            os.close(self._folder)
            self._folder = None

    def _remove_created(self) -> None:
        # Only while it is still the empty file made for this document.
        try:
            info = os.stat(self._final, dir_fd=self._folder, follow_symlinks=False)
            if stat.S_ISREG(info.st_mode) and info.st_size == 0:
                os.unlink(self._final, dir_fd=self._folder)
        except OSError:
            pass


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
