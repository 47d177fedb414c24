"""Which of the process's descriptors a path names, by what the kernel finds at its end rather
than by its spelling: /dev/stdout in any spelling, /dev/fd/N, /proc/self/fd/N and a link to
any of them all end in an entry of the process's own descriptor folder. Only a descriptor
that was open when the package was imported counts: a number the process opened since (a
file of its own) is never written into."""

from __future__ import annotations

import errno
import os
import re
import stat
from typing import FrozenSet, Optional

_O_PATH = getattr(os, "O_PATH", 0)
_OWN_FOLDERS = ("/proc/self/fd", "/proc/thread-self/fd")
_LINKS_FOLLOWED = 40  # as many as the kernel follows before ELOOP


def _open_now(descriptor: int) -> bool:
    try:
        os.fstat(descriptor)
        return True
    except OSError:
        return False


def _descriptors_open() -> FrozenSet[int]:
    try:
        most = min(int(os.sysconf("SC_OPEN_MAX")), 1024)
    except (AttributeError, ValueError, OSError):
        most = 256
    return frozenset(d for d in range(most) if _open_now(d))


OPEN_AT_IMPORT = _descriptors_open()
_STANDARD_NAMES = {0: "standard input", 1: "standard output", 2: "standard error"}
_STANDARD_PATHS = {"/dev/stdin": 0, "/dev/stdout": 1, "/dev/stderr": 2}
_NUMBERED = re.compile(r"/(?:dev|proc/self|proc/thread-self|proc/(\d+))/fd/(\d+)")


def spelled_descriptor(path: str) -> Optional[int]:
    """The descriptor path names by its spelling alone, once its slashes and dots are tidied."""
    tidy = re.sub("^/+", "/", os.path.normpath(path))
    if tidy in _STANDARD_PATHS:
        return _STANDARD_PATHS[tidy]
    match = _NUMBERED.fullmatch(tidy)
    if match is None or (match.group(1) is not None and int(match.group(1)) != os.getpid()):
        return None
    return int(match.group(2))


def bad_descriptor(path: str) -> OSError:
    """EBADF about path, which names standard output and the like by their names."""
    spelled = spelled_descriptor(path)
    name = _STANDARD_NAMES.get(spelled, path) if spelled is not None else path
    return OSError(errno.EBADF, os.strerror(errno.EBADF), name)


def open_for_writing(descriptor: int) -> bool:
    import fcntl  # POSIX, as every descriptor a path names

    return fcntl.fcntl(descriptor, fcntl.F_GETFL) & os.O_ACCMODE != os.O_RDONLY


def _is_own_folder(folder: int) -> bool:
    info = os.fstat(folder)
    for own in _OWN_FOLDERS:
        try:
            known = os.stat(own)
        except OSError:
            continue
        if (known.st_dev, known.st_ino) == (info.st_dev, info.st_ino):
            return True
    return False


def _open_folder(path: str, base: Optional[int]) -> Optional[int]:
    try:
        return os.open(path or ".", _O_PATH | os.O_DIRECTORY, dir_fd=base)
    except OSError:
        return None


def _entry_of_own_folder(folder: int, name: str, links: int) -> Optional[int]:
    """The descriptor number that the entry name of folder ends in, following its links one
    at a time, or None when it ends in a file's own name."""
    if _is_own_folder(folder):
        return int(name) if name.isdigit() else None
    if links == 0 or name in ("", ".", ".."):
        return None
    try:
        if not stat.S_ISLNK(os.lstat(name, dir_fd=folder).st_mode):
            return None
        text = os.readlink(name, dir_fd=folder)
    except OSError:
        return None
    head, tail = os.path.split(text)
    next_folder = _open_folder(head, folder)
    if next_folder is None:
        return None
    try:
        return _entry_of_own_folder(next_folder, tail, links - 1)
    finally:
        os.close(next_folder)


def descriptor_named_by(path: str) -> Optional[int]:
    """The descriptor, open when the package was imported, that path leads to, or None for a
    path that names a file of its own (or where the system has no /proc to say). Raises
    OSError EBADF for a path that leads to a descriptor not open then."""
    if not _O_PATH or not os.path.isdir(_OWN_FOLDERS[0]):
        return None
    head, tail = os.path.split(path)
    folder = _open_folder(head, None)
    if folder is None:
        return None  # opening the path says what is wrong
    try:
        descriptor = _entry_of_own_folder(folder, tail, _LINKS_FOLLOWED)
    finally:
        os.close(folder)
    if descriptor is None:
        return None
    if descriptor not in OPEN_AT_IMPORT or not _open_now(descriptor):
        raise bad_descriptor(path)
    return descriptor
