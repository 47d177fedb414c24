"""How the package is built and loaded: the wheel holds the one library file and is tagged
for no Python version, the library is loaded from inside the package, and on Windows the
streams' C runtime is read from the DLL's import table."""

from __future__ import annotations

import importlib.machinery
import os
import struct
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path
from types import ModuleType
from typing import Any, Dict, List, Optional

import pytest

import kworendermgmt as kwo
from kworendermgmt import _library, _pe


def _backend(source_dir: Path) -> ModuleType:
    path = source_dir / "python" / "backend" / "kwo_build_backend.py"
    # Loaded from its file, as pip loads it through backend-path.
    loader = importlib.machinery.SourceFileLoader("kwo_build_backend", str(path))
    module = ModuleType(loader.name)
    module.__file__ = str(path)
    loader.exec_module(module)
    return module


def test_the_library_is_loaded_from_inside_the_package() -> None:
    package_dir = Path(kwo.__file__).resolve().parent
    assert Path(_library.LIBRARY_PATH).parent == package_dir
    if sys.platform.startswith("linux"):
        maps = Path("/proc/self/maps").read_text()
        assert str(Path(_library.LIBRARY_PATH).resolve()) in maps


def test_the_wheel_holds_the_package_and_one_library_file(
    source_dir: Path, tmp_path: Path
) -> None:
    backend = _backend(source_dir)
    name = backend.build_wheel(str(tmp_path))
    assert name == f"kworendermgmt-{kwo.__version__}-py3-none-{backend.platform_tag()}.whl"
    with zipfile.ZipFile(tmp_path / name) as wheel:
        names = wheel.namelist()
        libraries = [entry for entry in wheel.infolist() if "KWORenderMgmt" in entry.filename]
        assert [entry.filename for entry in libraries] == [
            f"kworendermgmt/{backend.library_name()}"
        ]
        # A regular file (no symlink), executable, and the library itself.
        mode = libraries[0].external_attr >> 16
        assert mode & 0o170000 == 0o100000 and mode & 0o111
        assert wheel.read(libraries[0]).startswith(b"\x7fELF" if os.name == "posix" else b"MZ")
        dist_info = f"kworendermgmt-{kwo.__version__}.dist-info"
        assert "Tag: py3-none-" in wheel.read(f"{dist_info}/WHEEL").decode()
        record = wheel.read(f"{dist_info}/RECORD").decode().splitlines()
    assert "kworendermgmt/py.typed" in names and "kworendermgmt/__init__.py" in names
    assert sorted(line.split(",")[0] for line in record) == sorted(names)
    assert not any("__pycache__" in entry for entry in names)


def test_a_wheel_for_the_system_library_holds_the_python_files_alone(
    source_dir: Path, tmp_path: Path, monkeypatch: pytest.MonkeyPatch
) -> None:
    backend = _backend(source_dir)
    # Nothing is built: a CMake that cannot run fails the test if it is called.
    monkeypatch.setenv("CMAKE", str(tmp_path / "no-cmake"))
    name = backend.build_wheel(str(tmp_path), {"library": "system"})
    with zipfile.ZipFile(tmp_path / name) as wheel:
        names = wheel.namelist()
    assert not any("KWORenderMgmt" in entry for entry in names)
    assert "kworendermgmt/__init__.py" in names and "kworendermgmt/_library.py" in names
    with pytest.raises(ValueError, match="library must be bundled or system, not 'static'"):
        backend.build_wheel(str(tmp_path), {"library": "static"})


def test_the_sdist_builds_the_library_on_its_own(source_dir: Path, tmp_path: Path) -> None:
    backend = _backend(source_dir)
    name = backend.build_sdist(str(tmp_path))
    with tarfile.open(tmp_path / name) as sdist:
        # Python 3.12 warns without a filter; older ones have no such argument.
        options: Dict[str, Any] = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}
        sdist.extractall(tmp_path / "unpacked", **options)
    root = tmp_path / "unpacked" / f"kworendermgmt-{kwo.__version__}"
    assert (root / "PKG-INFO").is_file()
    # The unpacked sdist is a source tree of its own: its backend builds a wheel from it.
    done = subprocess.run(
        [sys.executable, "-c",
         "import sys; sys.path.insert(0, 'python/backend'); import kwo_build_backend as b; "
         f"print(b.build_wheel({str(tmp_path)!r}))"],
        cwd=root, capture_output=True, text=True, check=False,
    )
    assert done.returncode == 0, done.stderr
    assert (tmp_path / done.stdout.strip()).is_file()


@pytest.mark.parametrize(
    "platform, tag",
    [("linux-x86_64", "linux_x86_64"), ("win-amd64", "win_amd64"), ("win32", "win32"),
     ("macosx-11.0-arm64", "macosx_11_0_arm64")],
)
def test_platform_tags(
    source_dir: Path, monkeypatch: pytest.MonkeyPatch, platform: str, tag: str
) -> None:
    backend = _backend(source_dir)
    monkeypatch.setattr(backend.sysconfig, "get_platform", lambda: platform)
    assert backend.platform_tag() == tag


# The import table of a Windows DLL ---------------------------------------------------------


def _dll(imports: List[str], *, pe32_plus: bool = True, cut: Optional[int] = None) -> bytes:
    """A minimal PE file: the DOS stub's e_lfanew, the COFF and optional headers, one
    section at RVA 0x1000 (file offset 0x200) holding the import descriptors and names."""
    optional_size = 240 if pe32_plus else 224
    data = bytearray(0x600)
    data[0:2] = b"MZ"
    struct.pack_into("<I", data, 0x3C, 0x40)
    data[0x40:0x44] = b"PE\0\0"
    coff = 0x44
    struct.pack_into("<HHIIIHH", data, coff, 0x8664, 1, 0, 0, 0, optional_size, 0x2022)
    optional = coff + 20
    struct.pack_into("<H", data, optional, 0x20B if pe32_plus else 0x10B)
    directories = optional + (112 if pe32_plus else 96)
    struct.pack_into("<I", data, directories - 4, 16)
    struct.pack_into("<II", data, directories + 8, 0x1000, 20 * (len(imports) + 1))
    section = optional + optional_size
    data[section : section + 8] = b".idata\0\0"
    struct.pack_into("<IIII", data, section + 8, 0x400, 0x1000, 0x400, 0x200)
    names_at = 0x1000 + 20 * (len(imports) + 1)
    for index, name in enumerate(imports):
        struct.pack_into("<IIIII", data, 0x200 + 20 * index, 0, 0, 0, names_at, 0x1300)
        encoded = name.encode("ascii") + b"\0"
        offset = 0x200 + names_at - 0x1000
        data[offset : offset + len(encoded)] = encoded
        names_at += len(encoded)
    return bytes(data[:cut])


@pytest.mark.parametrize(
    "imports, runtime",
    [
        (["KERNEL32.dll", "ucrtbase.dll"], "ucrtbase.dll"),
        (["KERNEL32.dll", "msvcrt.dll"], "msvcrt.dll"),
        (["api-ms-win-crt-stdio-l1-1-0.dll", "KERNEL32.dll", "VCRUNTIME140.dll"], "ucrtbase.dll"),
        (["KERNEL32.dll"], None),
    ],
    ids=["MinGW UCRT", "MinGW msvcrt", "Visual C++ /MD", "static runtime"],
)
def test_the_c_runtime_is_read_from_the_import_table(
    imports: List[str], runtime: Optional[str]
) -> None:
    for pe32_plus in (True, False):
        dll = _dll(imports, pe32_plus=pe32_plus)
        assert _pe.imported_dlls(dll) == [name.lower() for name in imports]
        assert _pe.c_runtime(dll) == runtime


@pytest.mark.parametrize(
    "data",
    [b"", b"MZ", _dll(["msvcrt.dll"], cut=0x150), _dll(["msvcrt.dll"], cut=0x210),
     b"\x7fELF" + bytes(100), _dll(["msvcrt.dll"])[:0x40] + b"XX\0\0" + bytes(0x600)],
    ids=["empty", "MZ only", "cut in the headers", "cut in the table", "ELF", "no PE"],
)
def test_a_file_that_is_no_dll_is_refused(data: bytes) -> None:
    with pytest.raises(_pe.NotAPortableExecutable):
        _pe.imported_dlls(data)
