"""The shared library inside the package, loaded by its absolute path, with the prototypes of
its nine exports, and the C runtime whose FILE* streams it writes."""

from __future__ import annotations

import ctypes
import os
import sys
import threading
from typing import Any, List, Tuple

from . import _pe

# Every call into the library holds this lock: the field number is one per process and the
# library has no lock of its own.
LOCK = threading.RLock()

_NAMES = {"win32": "KWORenderMgmt.dll", "darwin": "libKWORenderMgmt.dylib"}
LIBRARY_PATH = os.path.join(
    os.path.dirname(os.path.abspath(__file__)),
    _NAMES.get(sys.platform, "libKWORenderMgmt.so"),
)

if not os.path.isfile(LIBRARY_PATH):
    raise ImportError(
        f"kworendermgmt: the library {LIBRARY_PATH} is missing: install the package with pip "
        "(pip install .), which builds it"
    )

library = ctypes.CDLL(LIBRARY_PATH)

_FILE = ctypes.c_void_p
_int = ctypes.c_int
_text = ctypes.c_char_p


def _prototype(name: str, restype: Any, *argtypes: Any) -> None:
    function = getattr(library, name)
    function.restype = restype
    function.argtypes = list(argtypes)


_prototype("KWO_Render_InitFieldNum", _int, _int)
_prototype("KWO_VOXL_File_Close", None)
_prototype("KWO_WriteHeader", _int, _int, _FILE, _int, _text, _text, _text, _text)
_prototype("KWO_WriteEnd", _int, _int, _FILE)
_prototype(
    "KWO_Render_Rect", _int, _FILE, _int, _int, _int, _int, _int, _int, _int,
    ctypes.c_int32, _int, ctypes.c_uint32,
)
_prototype(
    "KWO_Render_Triangle", _int, _FILE, _int, _int, _int, _int, _int, _int,
    ctypes.c_int32, _int, ctypes.c_int32,
)
_prototype(
    "KWO_Render_ValueString", _int, _int, _FILE, _int, _int, ctypes.c_int32,
    ctypes.c_uint32, _int, _text,
)
_prototype(
    "KWO_Render_RTF_String", _int, _int, _FILE, _int, _int, _int, _int, _int, _int, _int,
    _int, _int, _text,
)
_prototype("KWO_VOXL_Render", _int, _int, _FILE, _int, _text, _text)


class _ElementCalls:
    """The element exports again, without argtypes, for arguments the package has checked:
    ctypes then passes ints and bytes as they are and the stream as a ready c_void_p,
    which costs a third of a call whose argtypes it must apply."""

    def __init__(self, exports: ctypes.CDLL) -> None:
        self.value_string = exports.KWO_Render_ValueString
        self.rect = exports.KWO_Render_Rect
        self.triangle = exports.KWO_Render_Triangle
        self.rich_text = exports.KWO_Render_RTF_String


# A second handle on the same loaded library, whose functions carry no argtypes.
element_calls = _ElementCalls(ctypes.CDLL(LIBRARY_PATH))


def _load_c_runtime() -> ctypes.CDLL:
    """The C runtime the library writes its streams with: a FILE* opened by another runtime
    would be read with another layout. On POSIX that is the process's one C library; on
    Windows the runtime DLL that the library's import table names."""
    if sys.platform != "win32":
        return ctypes.CDLL(None, use_errno=True)
    with open(LIBRARY_PATH, "rb") as dll:
        runtime = _pe.c_runtime(dll.read())
    if runtime is None:
        raise ImportError(
            f"kworendermgmt: {LIBRARY_PATH} links no C runtime DLL (ucrtbase.dll or "
            "msvcrt.dll), so no stream can be shared with it"
        )
    return ctypes.CDLL(runtime, use_errno=True)


c_runtime = _load_c_runtime()
_prototype_runtime: List[Tuple[str, Any, List[Any]]] = [
    ("fflush", _int, [_FILE]),
    ("fclose", _int, [_FILE]),
    ("ferror", _int, [_FILE]),
    ("fseek", _int, [_FILE, ctypes.c_long, _int]),
    ("ftell", ctypes.c_long, [_FILE]),
    ("fread", ctypes.c_size_t, [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t, _FILE]),
    ("free", None, [ctypes.c_void_p]),
]
if sys.platform == "win32":
    _prototype_runtime += [
        ("_wsopen", _int, [ctypes.c_wchar_p, _int, _int, _int]),
        ("_fdopen", _FILE, [_int, ctypes.c_char_p]),
        ("_close", _int, [_int]),
    ]
elif hasattr(c_runtime, "open_memstream"):
    _prototype_runtime += [
        ("open_memstream", _FILE, [ctypes.c_void_p, ctypes.c_void_p]),
    ]
for _name, _restype, _argtypes in _prototype_runtime:
    _function = getattr(c_runtime, _name)
    _function.restype = _restype
    _function.argtypes = _argtypes
