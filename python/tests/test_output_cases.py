"""The shared table of output cases (tests/data/output_cases.tsv) run against the package:
each row's setup and shell in a new folder, with a Document to OUT as the writer, then its
status, message, files and what is left. The tool runs the same rows."""

from __future__ import annotations

import fnmatch
import os
import shlex
import stat
import subprocess
import sys
from pathlib import Path
from typing import Dict, List, Optional

import pytest

# The writer `document`: four pages of form.vxo's forms to OUT. An exception is status 1 and
# its text on one line of standard error: an OSError's path and words, as the tool says them.
WRITER = """\
import sys
import kworendermgmt as kwo

try:
    kwo.set_field_number(0)
    with kwo.Document(sys.argv[1], pages=4) as doc:
        for name in ("FORMA", "FormB", "FORMA", "FormB"):
            doc.page("form.vxo", name)
except Exception as error:
    if isinstance(error, OSError) and error.filename is not None:
        text = f"{error.filename}: {error.strerror}"
    else:
        text = str(error)
    sys.stderr.write("kworendermgmt: " + text.replace("\\n", " ") + "\\n")
    sys.exit(1)
"""

Row = Dict[str, str]


def _rows(source_dir: Path) -> List[Row]:
    columns: List[str] = []
    rows = []
    for line in (source_dir / "tests" / "data" / "output_cases.tsv").read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if not columns:
            columns = fields
            continue
        assert len(fields) == len(columns), line
        rows.append(dict(zip(columns, fields)))
    return rows


def _missing_need(needs: str) -> Optional[str]:
    for need in [] if needs == "-" else needs.split(","):
        if need == "root" and os.geteuid() != 0:
            return "needs root"
        if need == "protected_symlinks":
            switch = Path("/proc/sys/fs/protected_symlinks")
            if not switch.exists() or switch.read_text() != "1\n":
                return "fs.protected_symlinks is off here"
        if need == "namespaces":
            tried = subprocess.run(["sh", "-c", "unshare -m sh -c 'mount -t tmpfs kwo /mnt'"],
                                   capture_output=True, check=False)
            if tried.returncode != 0:
                return "cannot mount a tmpfs in a mount namespace here"
    return None


def _paths_under(folder: Path) -> List[str]:
    paths = []
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.relpath(os.path.join(root, name), folder)
            if path not in ("form.vxo", "doc.txt"):
                paths.append(path)
    return sorted(paths)


def _matches(pattern: str, path: str) -> bool:
    # fnmatch's * crosses slashes: within one name, as the table says, by matching names.
    parts, names = pattern.split("/"), path.split("/")
    return len(parts) == len(names) and all(fnmatch.fnmatchcase(n, p) for p, n in zip(parts, names))


def _named(folder: Path, result: Path, name: str) -> Path:
    if name == "(stdout)":
        return result / "stdout"
    if not any(c in name for c in "*?["):
        return Path(name) if os.path.isabs(name) else folder / name
    found = [path for path in _paths_under(folder) if _matches(name, path)]
    assert len(found) == 1, f"{name} must match one path: {found}"
    return folder / found[0]


def _kind(path: Path) -> str:
    try:
        mode = os.lstat(path).st_mode
    except FileNotFoundError:
        return "absent"
    if stat.S_ISLNK(mode):
        return "link"
    if stat.S_ISFIFO(mode):
        return "fifo"
    if stat.S_ISCHR(mode) or stat.S_ISBLK(mode):
        return "device"
    return "folder" if stat.S_ISDIR(mode) else "file"


def _check(folder: Path, result: Path, check: str, document: bytes) -> None:
    def split(separator: str) -> tuple[Path, str]:
        name, rest = check.split(separator, 1)
        return _named(folder, result, name), rest

    if " -> " in check:
        path, text = split(" -> ")
        assert _kind(path) == "link" and os.readlink(path) == text, check
    elif " is " in check:
        path, kind = split(" is ")
        assert _kind(path) == kind, check
    elif " mode " in check:
        path, mode = split(" mode ")
        assert stat.S_IMODE(os.stat(path).st_mode) == int(mode, 8), check
    elif " owner " in check:
        path, owner = split(" owner ")
        info = os.stat(path)
        assert f"{info.st_uid}:{info.st_gid}" == owner, check
    elif "=" in check:
        path, parts = split("=")
        expected = b"".join(document if part == "DOC" else part.encode() + b"\n"
                            for part in parts.split("+") if part)
        assert _kind(path) == "file" and path.read_bytes() == expected, check
    else:
        pytest.fail(f"a check the table does not define: {check}")


def _lay_inputs(folder: Path, form_source: Path, kworender: Path) -> None:
    subprocess.run([str(kworender), "build", str(form_source), "-o", str(folder / "form.vxo")],
                   check=True, capture_output=True)
    subprocess.run([sys.executable, str(folder.parent / "writer.py"), "doc.txt"], cwd=folder,
                   check=True)


def _source_rows() -> List[Row]:
    source = os.environ.get("KWO_SOURCE_DIR")
    return _rows(Path(source)) if source else []


_ROWS = _source_rows()


@pytest.mark.parametrize("row", _ROWS, ids=[row["case"] for row in _ROWS])
def test_every_row_for_the_package_holds(
    row: Row, source_dir: Path, kworender: Path, tmp_path: Path
) -> None:
    if row["for"] != "all" and "python" not in row["for"].split(","):
        pytest.skip("not for the Python package")
    why = _missing_need(row["needs"])
    if why is not None:
        pytest.skip(why)
    work, result = tmp_path / "work", tmp_path / "result"
    work.mkdir()
    result.mkdir()
    (tmp_path / "writer.py").write_text(WRITER)
    form_source = source_dir / "tools" / "kworender" / "tests" / "data" / "two_forms.src"
    _lay_inputs(work, form_source, kworender)
    form, doc = (work / "form.vxo").read_bytes(), (work / "doc.txt").read_bytes()
    (result / "stdout").write_bytes(b"")
    # The writer as one simple command: its error and status go beside the folder, named
    # relative to it, so that a mount over /tmp in the row does not hide them.
    write = result / "write"
    write.write_text(f"#!/bin/sh\n{shlex.quote(sys.executable)} ../writer.py \"$1\" "
                     "2> ../result/err\necho $? > ../result/status\n")
    write.chmod(0o700)
    setup = "" if row["setup"] == "-" else row["setup"] + "\n"
    shell = row["shell"].replace("CMD", f"../result/write {row['out']}", 1)
    with open(result / "stdout", "wb") as stdout:
        subprocess.run(["/bin/sh", "-c", setup + shell], cwd=work, stdout=stdout,
                       stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    assert (result / "status").exists(), "the writer did not run"
    err = (result / "err").read_text(errors="replace")
    assert int((result / "status").read_text()) == int(row["status"]), err
    if row["message"] == "-":
        assert err == ""
    else:
        assert row["message"] in err and err.startswith("kworendermgmt: "), err
        assert err.count("\n") == 1, err
    if row["files"] != "-":
        for check in row["files"].split("; "):
            _check(work, result, check, doc)
    assert (work / "form.vxo").read_bytes() == form
    assert (work / "doc.txt").read_bytes() == doc
    left = _paths_under(work)
    expected = [] if row["left"] == "-" else row["left"].split(" ")
    assert len(left) == len(expected) and all(map(_matches, expected, left)), left
