"""The package reads form files as kworender does: page() refuses what kworender render
refuses, with the same words, and its reading of every form's stream is what kworender
list --json says, for the tool's test forms (a form for each way a walk ends among them), the
example forms and damaged copies of them."""

from __future__ import annotations

import io
import json
import random
import subprocess
from pathlib import Path
from typing import Dict, Iterator, List, Optional, Tuple

import pytest

import kworendermgmt as kwo
from kworendermgmt import _form_file

from conftest import END_OF_FORM, form_file_bytes, record


def _sources(source_dir: Path) -> List[Path]:
    tool_data = source_dir / "tools" / "kworender" / "tests" / "data"
    examples = source_dir / "examples" / "forms"
    return (sorted(tool_data.glob("*.src")) + sorted((tool_data / "walk_endings").glob("*.src"))
            + sorted(examples.glob("*.src")))


@pytest.fixture(scope="module")
def built_forms(kworender: Path, source_dir: Path,
                tmp_path_factory: pytest.TempPathFactory) -> List[Path]:
    """Every form source kworender's tests and the examples hold that builds, built."""
    folder = tmp_path_factory.mktemp("built")
    built = []
    for source in _sources(source_dir):
        target = folder / f"{source.stem}.vxo"
        done = subprocess.run([str(kworender), "build", str(source), "-o", str(target)],
                              capture_output=True, check=False)
        if done.returncode == 0:
            built.append(target)
    assert len(built) >= 8
    return built


def _render_refusal(kworender: Path, path: Path, name: bytes) -> Optional[str]:
    """kworender render's message for the form, without its prefix, or None when it renders."""
    done = subprocess.run([str(kworender), "render", str(path), name.decode("latin-1")],
                          capture_output=True, check=False)
    if done.returncode == 0:
        return None
    lines = done.stderr.decode("latin-1").splitlines()
    assert done.returncode == 1 and len(lines) == 1, done.stderr
    assert lines[0].startswith("kworender: ")
    return lines[0][len("kworender: "):]


def _page_refusal(blank_form: Path, path: Path, name: bytes) -> Optional[str]:
    """page()'s FormFileError message, or None when the page is written."""
    doc = kwo.Document(io.BytesIO(), pages=2)
    try:
        doc.page(blank_form, "BLANK")
        try:
            doc.page(path, name)
        except kwo.FormFileError as error:
            return str(error)
        return None
    finally:
        doc.close()


def _listing(kworender: Path, path: Path) -> Tuple[Optional[list], str]:  # type: ignore[type-arg]
    done = subprocess.run([str(kworender), "list", "--json", str(path)], capture_output=True,
                          check=False)
    if not done.stdout:
        return None, done.stderr.decode("latin-1")
    return json.loads(done.stdout)["forms"], done.stderr.decode("latin-1")


def _names(path: Path) -> List[bytes]:
    """The names the file's directory holds (none when it fails its checks), and a misspelt
    one beside each."""
    try:
        with open(path, "rb") as file:
            directory = _form_file.read_directory(_form_file._FormBytes(file))
    except kwo.FormFileError:
        return [b"FORMA"]
    names = []
    for entry in directory:
        names += [entry.name, entry.name.swapcase(), entry.name[:-1] + b"Q"]
    return names


def test_page_refuses_what_render_refuses_in_the_same_words(
    kworender: Path, blank_form: Path, built_forms: List[Path]
) -> None:
    refused = accepted = 0
    for path in built_forms:
        for name in _names(path):
            expected = _render_refusal(kworender, path, name)
            assert _page_refusal(blank_form, path, name) == expected, (path.name, name)
            refused += expected is not None
            accepted += expected is None
    assert refused >= 5 and accepted >= 5


def _python_listing(path: Path) -> Optional[List[Dict[str, object]]]:
    try:
        with open(path, "rb") as file:
            return _form_file.list_forms(file)
    except kwo.FormFileError:
        return None


def test_every_forms_reading_is_what_kworender_list_says(
    kworender: Path, built_forms: List[Path]
) -> None:
    for path in built_forms:
        expected, _ = _listing(kworender, path)
        assert _python_listing(path) == expected, path.name


def _damaged(data: bytes, rng: random.Random) -> Iterator[bytes]:
    """Copies of data with a byte changed, a record's length changed, or the end cut off."""
    for _ in range(60):
        damaged = bytearray(data)
        at = rng.randrange(len(data))
        choice = rng.randrange(3)
        if choice == 0:
            damaged[at] = rng.randrange(256)
        elif choice == 1:
            damaged[at] = rng.choice((0, 1, 3, 4, 5, 9, 19, 20, 27, 28, 31, 32, 40, 64, 255))
        else:
            del damaged[at:]
        yield bytes(damaged)


def test_damaged_files_are_read_and_refused_as_kworender_reads_them(
    kworender: Path, blank_form: Path, built_forms: List[Path], tmp_path: Path
) -> None:
    rng = random.Random(20270104)
    path = tmp_path / "damaged.vxo"
    seeds = [p.read_bytes() for p in built_forms if p.stem in ("two_forms", "tax_return", "shapes")]
    assert len(seeds) == 3
    for seed in seeds:
        for damaged in _damaged(seed, rng):
            path.write_bytes(damaged)
            expected, message = _listing(kworender, path)
            assert _python_listing(path) == expected, damaged.hex()
            for name in _names(path)[:3]:
                assert _page_refusal(blank_form, path, name) == _render_refusal(
                    kworender, path, name), (damaged.hex(), name)


@pytest.mark.parametrize(
    "data, message",
    [
        (b"", "too short for a header record (0 bytes)"),
        (record(0, b"\x01\x00", revision=2), "header revision is 2, expected 1"),
        (record(0, b"\x00\x00", revision=1), "header entry count is 0: the directory is empty"),
        (record(0, b"\x02\x00", revision=1) + bytes(40),
         "the directory of 2 entries needs 86 bytes, the file has 46 bytes"),
        (form_file_bytes({"A": record(2, bytes(20))}),
         "form A: rect record at offset 46 has length 24, expected at least 32"),
        (form_file_bytes({"A": record(2, bytes(28))}),
         "form A: the stream reaches the end of the file at offset 78 without an end-of-form "
         "record"),
        (form_file_bytes({"A": record(5, bytes(24), length=64)}),
         "form A: record at offset 46 is cut short: its length is 64, the file has 28 bytes "
         "left"),
        (form_file_bytes({"A": record(6, length=0)}), "form A: record at offset 46 has length 0"),
        (form_file_bytes({"A": b""}), "form A: no record at offset 46: the file ends at 46"),
    ],
    ids=["empty", "revision", "no entries", "short directory", "short rect", "no end",
         "cut short", "length 0", "no stream"],
)
def test_a_form_file_error_says_what_is_wrong(
    blank_form: Path, tmp_path: Path, data: bytes, message: str
) -> None:
    path = tmp_path / "bad.vxo"
    path.write_bytes(data)
    assert _page_refusal(blank_form, path, b"A") == f"{path}: {message}"


def test_a_sound_form_beside_a_broken_one_is_written(blank_form: Path, tmp_path: Path) -> None:
    path = tmp_path / "mixed.vxo"
    path.write_bytes(form_file_bytes({"GOOD": END_OF_FORM, "BAD": record(2, bytes(4))}))
    assert _page_refusal(blank_form, path, b"good") is None
    assert "form BAD:" in str(_page_refusal(blank_form, path, b"BAD"))
