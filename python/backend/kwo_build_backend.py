"""The build backend of the kworendermgmt package (PEP 517), standard library only, so that
`pip install .` works offline with nothing but Python, CMake and a C++ compiler.

A wheel is the package's Python files plus the one shared library, built through CMake with
the library target alone (no tests, tool or examples) in a scratch folder outside the source
tree. ctypes ties the package to no Python version, so the wheel is tagged py3-none-PLATFORM.

With the config setting library=system (pip's --config-settings library=system, build's
-C library=system) the wheel holds the Python files alone and nothing is built: for a
distribution that installs the library on its own and puts a link to it in the package
folder under the name the package loads (Debian's python3-kworendermgmt links the
libKWORenderMgmt.so.1 of libkworendermgmt1 there), so that one copy of the library serves
C hosts and Python alike.
"""

from __future__ import annotations

import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile
from pathlib import Path
from typing import Iterator, List, Mapping, Optional, Tuple, Union

ROOT = Path(__file__).resolve().parents[2]
PACKAGE = "kworendermgmt"
SUMMARY = "Form description documents written by the KWORenderMgmt library, from Python"
REQUIRES_PYTHON = ">=3.8"

# What a library-only CMake build reads, and what an sdist therefore carries.
SDIST_PATHS = [
    "pyproject.toml",
    "CMakeLists.txt",
    "README.md",
    "CHANGELOG.md",
    "cmake",
    "include",
    "src",
    "packaging",
    "python",
]

ConfigSettings = Optional[Mapping[str, Union[str, List[str]]]]


def version() -> str:
    """KWO_VERSION_STRING of the header, where the version lives alone."""
    header = (ROOT / "include" / "KWORenderMgmt.h").read_text(encoding="utf-8")
    match = re.search(r'^#define KWO_VERSION_STRING "([^"]+)"$', header, re.MULTILINE)
    if match is None:
        raise RuntimeError("KWO_VERSION_STRING not found in include/KWORenderMgmt.h")
    return match.group(1)


def platform_tag() -> str:
    return re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())


def library_name() -> str:
    """The library's file name inside the package; _library.py looks for the same."""
    if sys.platform == "win32":
        return "KWORenderMgmt.dll"
    if sys.platform == "darwin":
        return "libKWORenderMgmt.dylib"
    return "libKWORenderMgmt.so"


def _metadata() -> str:
    return (
        "Metadata-Version: 2.1\n"
        f"Name: {PACKAGE}\n"
        f"Version: {version()}\n"
        f"Summary: {SUMMARY}\n"
        f"Requires-Python: {REQUIRES_PYTHON}\n"
    )


def _dist_info() -> str:
    return f"{PACKAGE}-{version()}.dist-info"


def _wheel_file(tag: str) -> str:
    return (
        "Wheel-Version: 1.0\n"
        "Generator: kwo_build_backend\n"
        "Root-Is-Purelib: false\n"
        f"Tag: {tag}\n"
    )


# Hooks -------------------------------------------------------------------------------------


def get_requires_for_build_wheel(config_settings: ConfigSettings = None) -> List[str]:
    return []


def get_requires_for_build_sdist(config_settings: ConfigSettings = None) -> List[str]:
    return []


def prepare_metadata_for_build_wheel(
    metadata_directory: str, config_settings: ConfigSettings = None
) -> str:
    directory = Path(metadata_directory) / _dist_info()
    directory.mkdir(parents=True, exist_ok=True)
    (directory / "METADATA").write_text(_metadata(), encoding="utf-8")
    (directory / "WHEEL").write_text(_wheel_file(_tag()), encoding="utf-8")
    return directory.name


def build_wheel(
    wheel_directory: str,
    config_settings: ConfigSettings = None,
    metadata_directory: Optional[str] = None,
) -> str:
    tag = _tag()
    name = f"{PACKAGE}-{version()}-{tag}.whl"
    files = list(_package_files())
    if _bundles_library(config_settings):
        scratch = Path(tempfile.mkdtemp(prefix="kworendermgmt-build-"))
        try:
            library = _build_library(scratch, _cmake_args(config_settings))
            files.append((f"{PACKAGE}/{library_name()}", library.read_bytes(), 0o755))
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    _write_wheel(Path(wheel_directory) / name, files, tag)
    return name


def build_sdist(sdist_directory: str, config_settings: ConfigSettings = None) -> str:
    base = f"{PACKAGE}-{version()}"
    name = f"{base}.tar.gz"
    with tarfile.open(Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for relative in SDIST_PATHS:
            sdist.add(ROOT / relative, f"{base}/{relative}", filter=_sdist_filter)
        info = _metadata().encode("utf-8")
        entry = tarfile.TarInfo(f"{base}/PKG-INFO")
        entry.size = len(info)
        entry.mode = 0o644
        sdist.addfile(entry, io.BytesIO(info))
    return name


# Building ----------------------------------------------------------------------------------


def _tag() -> str:
    return f"py3-none-{platform_tag()}"


def _cmake_args(config_settings: ConfigSettings) -> List[str]:
    """Extra configure arguments: pip's --config-settings cmake.args="-DA=1 -DB=2"."""
    value = (config_settings or {}).get("cmake.args", [])
    items = [value] if isinstance(value, str) else list(value)
    return [argument for item in items for argument in item.split()]


def _bundles_library(config_settings: ConfigSettings) -> bool:
    """Whether the wheel carries the library it builds (library=bundled, the default) or
    leaves it to the distribution that installs the wheel (library=system)."""
    value = (config_settings or {}).get("library", "bundled")
    if value not in ("bundled", "system"):
        raise ValueError(f"kworendermgmt: library must be bundled or system, not {value!r}")
    return value == "bundled"


def _run(command: List[str]) -> None:
    # pip shows a backend's output when the build fails (or with -v); the library's build is
    # short enough to show whole.
    print("+ " + " ".join(command), file=sys.stderr, flush=True)
    subprocess.run(command, check=True, stdout=sys.stderr)


def _build_library(scratch: Path, extra_args: List[str]) -> Path:
    cmake = os.environ.get("CMAKE") or shutil.which("cmake")
    if cmake is None:
        raise RuntimeError("kworendermgmt: building the library needs CMake 3.25 or later")
    build = scratch / "build"
    configure = [
        cmake, "-S", str(ROOT), "-B", str(build),
        "-DCMAKE_BUILD_TYPE=Release",
        "-DKWO_BUILD_TESTS=OFF", "-DKWO_BUILD_TOOLS=OFF", "-DKWO_BUILD_EXAMPLES=OFF",
        "-DKWO_INSTALL=OFF", "-DKWO_BUILD_BENCHMARKS=OFF", "-DKWO_BUILD_FUZZERS=OFF",
        "-DKWO_BUILD_DOTNET=OFF",
    ]
    if "CMAKE_GENERATOR" not in os.environ and shutil.which("ninja"):
        configure += ["-G", "Ninja"]
    _run(configure + extra_args)
    _run([cmake, "--build", str(build), "--target", "KWORenderMgmt", "--config", "Release"])
    return _find_library(build)


def _find_library(build: Path) -> Path:
    """The library file itself: the versioned file that the soname links point at on ELF
    and Mach-O, the DLL on Windows (in Release/ under a multi-config generator)."""
    if sys.platform == "win32":
        patterns = ["KWORenderMgmt.dll"]
    elif sys.platform == "darwin":
        patterns = ["libKWORenderMgmt.dylib"]
    else:
        patterns = ["libKWORenderMgmt.so"]
    for pattern in patterns:
        for candidate in sorted(build.rglob(pattern)):
            if "CMakeFiles" not in candidate.parts:
                return candidate.resolve()
    raise RuntimeError(f"kworendermgmt: the build left no {patterns[0]} in {build}")


def _package_files() -> Iterator[Tuple[str, bytes, int]]:
    source = ROOT / "python" / PACKAGE
    for path in sorted(source.iterdir()):
        if path.is_file() and (path.suffix == ".py" or path.name == "py.typed"):
            yield f"{PACKAGE}/{path.name}", path.read_bytes(), 0o644


def _record_hash(data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
    return "sha256=" + digest.decode("ascii")


def _write_wheel(path: Path, files: List[Tuple[str, bytes, int]], tag: str) -> None:
    dist_info = _dist_info()
    files = files + [
        (f"{dist_info}/METADATA", _metadata().encode("utf-8"), 0o644),
        (f"{dist_info}/WHEEL", _wheel_file(tag).encode("utf-8"), 0o644),
        (f"{dist_info}/top_level.txt", f"{PACKAGE}\n".encode("utf-8"), 0o644),
    ]
    record = "".join(f"{name},{_record_hash(data)},{len(data)}\n" for name, data, _ in files)
    record += f"{dist_info}/RECORD,,\n"
    files.append((f"{dist_info}/RECORD", record.encode("utf-8"), 0o644))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data, mode in files:
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(entry, data)


def _sdist_filter(entry: tarfile.TarInfo) -> Optional[tarfile.TarInfo]:
    if "__pycache__" in entry.name.split("/") or entry.name.endswith(".pyc"):
        return None
    entry.uid = entry.gid = 0
    entry.uname = entry.gname = ""
    return entry


__all__: List[str] = [
    "build_sdist",
    "build_wheel",
    "get_requires_for_build_sdist",
    "get_requires_for_build_wheel",
    "prepare_metadata_for_build_wheel",
]
