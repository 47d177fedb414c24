"""The module's constants are the header's, by name and value, and none is missing."""

from __future__ import annotations

import re
from pathlib import Path

import kworendermgmt as kwo


def _header_constants(source_dir: Path) -> dict[str, int]:
    header = (source_dir / "include" / "KWORenderMgmt.h").read_text(encoding="utf-8")
    constants: dict[str, int] = {}
    for name, value in re.findall(r"^#define KWO_(\w+) (\S.*?)\s*$", header, re.MULTILINE):
        if re.fullmatch(r"-?(0[xX][0-9A-Fa-f]+|[0-9]+)", value):
            constants[name] = int(value, 0)
        elif re.fullmatch(r"'.'", value):
            constants[name] = ord(value[1])
    return constants


def test_every_numeric_constant_of_the_header_has_its_value(source_dir: Path) -> None:
    constants = _header_constants(source_dir)
    assert "RT_ATTRIBUTE" in constants and "VALUE_SHIFTED" in constants
    module = {name: getattr(kwo, name) for name in constants if hasattr(kwo, name)}
    assert module == constants


def test_the_module_has_no_constant_the_header_lacks(source_dir: Path) -> None:
    constants = _header_constants(source_dir)
    numeric = {
        name for name in dir(kwo)
        if name.isupper() and isinstance(getattr(kwo, name), int)
    }
    assert numeric - set(constants) == set()


def test_version_is_the_header_version_string(source_dir: Path) -> None:
    header = (source_dir / "include" / "KWORenderMgmt.h").read_text(encoding="utf-8")
    match = re.search(r'^#define KWO_VERSION_STRING "(.*)"$', header, re.MULTILINE)
    assert match is not None
    assert kwo.__version__ == match.group(1)
    assert kwo.VERSION_STRING == match.group(1)


def test_all_names_the_public_api_and_nothing_the_modules_import(source_dir: Path) -> None:
    constants = set(_header_constants(source_dir)) | {"VERSION_STRING"}
    classes_and_functions = {"Document", "FormFileError", "RichText", "set_field_number"}
    assert set(kwo.__all__) == constants | classes_and_functions
    assert len(kwo.__all__) == len(set(kwo.__all__))
    namespace: dict[str, object] = {}
    exec("from kworendermgmt import *", namespace)
    assert set(namespace) - {"__builtins__"} == set(kwo.__all__)
    assert not hasattr(kwo, "Final")
