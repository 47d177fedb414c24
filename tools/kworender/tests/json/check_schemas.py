"""Checks what kworender json, json --lines and list --json write against the JSON Schemas in
docs/, for every test document and form file, and checks the schemas themselves: every object
closed, and no member, nor value of an enum, that none of the outputs writes."""

from __future__ import annotations

import argparse
import copy
import json
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Callable, Dict, Iterator, List, Optional, Sequence, Tuple

from jsonschema import Draft202012Validator  # type: ignore[import]
from jsonschema.exceptions import ValidationError  # type: ignore[import]

Schema = Dict[str, Any]

DOCUMENT_SCHEMA = "document.schema.json"
LIST_SCHEMA = "form-list.schema.json"

# Members a schema declares that no test input can make the tool write, with the reason.
NEVER_WRITTEN = {
    # Written only when the pages cannot be read back from their temporary file, a system
    # failure that no input brings about.
    (DOCUMENT_SCHEMA, "/properties/error"),
}

# Where documents lie: the tool's test data and the library's golden outputs.
DOCUMENT_FOLDERS = ["tools/kworender/tests", "tests/data", "examples"]
# The form sources the test build makes form files of.
FORM_SOURCE_FOLDERS = ["tools/kworender/tests/data", "tools/kworender/tests/data/walk_endings",
                       "examples/forms"]
GUIDS = ["--user-guid", "{user}", "--password-guid", "{password}"]


class Failure(Exception):
    pass


@dataclass
class Output:
    """One output of the tool: what was run, and the JSON it wrote (a --lines output as the
    list of its lines)."""

    label: str
    schema: str
    lines: bool
    value: Any


# -- Validating ----------------------------------------------------------------------------


def json_path(path: Sequence[Any]) -> str:
    return "$" + "".join(f"[{part}]" if isinstance(part, int) else f".{part}" for part in path)


def lines_schema(document_schema: Schema) -> Schema:
    """The document schema's $defs/line as the schema of a whole --lines output."""
    return {"$schema": document_schema["$schema"], "$defs": document_schema["$defs"],
            "type": "array", "items": {"$ref": "#/$defs/line"}}


def leaf_errors(error: ValidationError) -> List[ValidationError]:
    """The errors that say what is wrong: for a value that fits none of a oneOf or anyOf, those
    of the alternative it came nearest to, the one whose errors lie deepest in it, or else the
    one that misses the fewest required members."""
    if not error.context:
        return [error]
    alternatives: Dict[Any, List[ValidationError]] = {}
    for inner in error.context:
        alternatives.setdefault(inner.relative_schema_path[0], []).append(inner)
    nearest = max(alternatives.values(),
                  key=lambda errors: (max(len(inner.absolute_path) for inner in errors),
                                      -sum(inner.validator == "required" for inner in errors)))
    return [leaf for inner in nearest for leaf in leaf_errors(inner)]


class Validators:
    """A validator for each kind of output, from the two schemas as given."""

    def __init__(self, schemas: Dict[str, Schema]):
        document = schemas[DOCUMENT_SCHEMA]
        self._of = {(DOCUMENT_SCHEMA, False): Draft202012Validator(document),
                    (DOCUMENT_SCHEMA, True): Draft202012Validator(lines_schema(document)),
                    (LIST_SCHEMA, False): Draft202012Validator(schemas[LIST_SCHEMA])}

    def violation(self, output: Output) -> Optional[str]:
        """Where the output first fails its schema and why, or None."""
        errors = [leaf for error in self._of[(output.schema, output.lines)].iter_errors(
            output.value) for leaf in leaf_errors(error)]
        if not errors:
            return None
        # A member that fails its own schema is unevaluated too, and so reported twice: once
        # where it fails, which says why, and once as unexpected by its object. Otherwise the
        # first in document order, a member's error before its object's.
        error = min(errors, key=lambda error: (error.validator == "unevaluatedProperties",
                                               [(0, part) for part in error.absolute_path]
                                               + [(1, "")]))
        path = list(error.absolute_path)
        where = json_path(path)
        if output.lines and path:
            where = f"line {path[0] + 1}: {json_path(path[1:])}"
        message = error.message
        if error.validator == "not":  # its message would repeat the whole object
            message = (f"must not match {json.dumps(error.validator_value)} (at "
                       f"{'/'.join(str(part) for part in error.schema_path)})")
        return f"{output.label}: {where}: {message}"

    def is_valid(self, output: Output) -> bool:
        return bool(self._of[(output.schema, output.lines)].is_valid(output.value))


# -- The schemas themselves ----------------------------------------------------------------

# Keywords whose subschemas apply to the same object as the schema that holds them; "if" and
# "not" only test it, so their properties declare nothing.
IN_PLACE = ("allOf", "anyOf", "oneOf", "then", "else", "dependentSchemas")
# Keywords whose subschemas apply to values inside it.
INSIDE = ("properties", "items", "prefixItems", "additionalProperties", "unevaluatedProperties")


def subschemas(node: Schema, keys: Sequence[str]) -> Iterator[Tuple[str, Any]]:
    for key in keys:
        value = node.get(key)
        if isinstance(value, list):
            yield from ((f"/{key}/{i}", sub) for i, sub in enumerate(value))
        elif isinstance(value, dict) and key in ("properties", "dependentSchemas"):
            yield from ((f"/{key}/{name}", sub) for name, sub in value.items())
        elif isinstance(value, dict):
            yield f"/{key}", value


def resolve(root: Schema, ref: str) -> Tuple[str, Any]:
    if not ref.startswith("#"):
        raise Failure(f"$ref {ref} leaves the file")
    node: Any = root
    for part in ref[1:].split("/")[1:]:
        node = node[part]
    return ref[1:], node


def is_object_schema(node: Schema) -> bool:
    kinds = node.get("type")
    return "properties" in node or kinds == "object" or (isinstance(kinds, list)
                                                         and "object" in kinds)


def open_objects(root: Schema) -> List[str]:
    """The object schemas that let a member they do not declare through: neither they nor a
    schema that applies to the same object (through $ref, allOf, then, ...) sets
    additionalProperties or unevaluatedProperties to false. The walk starts at the root and at
    each $defs entry no $ref names, so that every entry is reached."""
    referenced = set()

    def collect(node: Any) -> None:
        if isinstance(node, dict):
            if isinstance(node.get("$ref"), str):
                referenced.add(node["$ref"])
            for value in node.values():
                collect(value)
        elif isinstance(node, list):
            for value in node:
                collect(value)

    collect(root)
    starts = [("", root)] + [(f"/$defs/{name}", sub) for name, sub in root.get("$defs", {}).items()
                             if f"#/$defs/{name}" not in referenced]
    problems: List[str] = []
    seen = set()

    def walk(pointer: str, node: Any, closed_above: bool) -> None:
        if not isinstance(node, dict) or (pointer, closed_above) in seen:
            return
        seen.add((pointer, closed_above))
        closed = closed_above or node.get("additionalProperties") is False or node.get(
            "unevaluatedProperties") is False
        if is_object_schema(node) and not closed:
            problems.append(pointer or "/")
        for key, sub in subschemas(node, IN_PLACE):
            walk(pointer + key, sub, closed)
        if isinstance(node.get("$ref"), str):
            walk(*resolve(root, node["$ref"]), closed)
        for key, sub in subschemas(node, INSIDE):
            walk(pointer + key, sub, False)

    for pointer, node in starts:
        walk(pointer, node, False)
    return sorted(set(problems))


def declarations(root: Schema) -> Iterator[Tuple[str, Callable[[Schema], None]]]:
    """Each member a schema declares and each value of each enum, with what takes it out of a
    copy of the schema: the member's schema becomes false, the value leaves its enum. Members
    under "if" and "not" only test a value and are passed over."""

    def walk(pointer: str, node: Any) -> Iterator[Tuple[str, Callable[[Schema], None]]]:
        if not isinstance(node, dict):
            return
        for name in node.get("properties", {}):
            def without_member(schema: Schema, at: str = pointer, name: str = name) -> None:
                at_node(schema, at)["properties"][name] = False
            yield f"{pointer}/properties/{name}", without_member
        for value in node.get("enum", []) if isinstance(node.get("enum"), list) else []:
            def without_value(schema: Schema, at: str = pointer, value: Any = value) -> None:
                enum = at_node(schema, at)["enum"]
                enum.remove(value)
            yield f"{pointer}/enum {json.dumps(value)}", without_value
        for key, sub in node.items():
            if key in ("if", "not", "const", "enum"):
                continue
            if isinstance(sub, dict):
                if key in ("properties", "$defs", "dependentSchemas"):
                    for name, inner in sub.items():
                        yield from walk(f"{pointer}/{key}/{name}", inner)
                else:
                    yield from walk(f"{pointer}/{key}", sub)
            elif isinstance(sub, list):
                for i, inner in enumerate(sub):
                    yield from walk(f"{pointer}/{key}/{i}", inner)

    yield from walk("", root)


def at_node(schema: Schema, pointer: str) -> Any:
    node: Any = schema
    for part in pointer.split("/")[1:]:
        node = node[int(part)] if isinstance(node, list) else node[part]
    return node


def never_written(schemas: Dict[str, Schema], outputs: List[Output],
                  names: Sequence[str] = (DOCUMENT_SCHEMA, LIST_SCHEMA)) -> List[str]:
    """The declarations of the schemas named that no output makes use of: taken out of the
    schema, every output of that schema still passes."""
    unused = []
    for name in names:
        schema = schemas[name]
        # The small outputs first: most declarations are used by one of them.
        mine = sorted((output for output in outputs if output.schema == name),
                      key=lambda output: len(json.dumps(output.value)))
        for pointer, take_out in declarations(schema):
            if (name, pointer) in NEVER_WRITTEN:
                continue
            changed = dict(schemas)
            changed[name] = copy.deepcopy(schema)
            take_out(changed[name])
            validators = Validators(changed)
            if all(validators.is_valid(output) for output in mine):
                unused.append(f"{name}: {pointer}")
    return unused


# -- Running the tool ----------------------------------------------------------------------


class Tool:
    def __init__(self, path: Path):
        self.path = path

    def run(self, args: Sequence[Any], stdin: bytes = b"") -> subprocess.CompletedProcess[bytes]:
        return subprocess.run([str(self.path), *args], input=stdin, capture_output=True,
                              check=False, timeout=60)


def parse(label: str, text: bytes) -> Any:
    try:
        return json.loads(text)
    except ValueError as error:
        raise Failure(f"{label}: not JSON: {error}") from None


def document_outputs(tool: Tool, label: str, document: bytes) -> Iterator[Output]:
    """json and json --lines of a document given on standard input, with and without --guids.
    A document that check rejects writes nothing with json, and ends its lines with an error
    line (exit status 1); one that reads ends them with an end line."""
    guid_options: List[List[str]] = [[], ["--guids"]]
    for guids in guid_options:
        plain = tool.run(["json", *guids, "-"], document)
        run = f"{label} | kworender json {' '.join(guids + ['-'])}"
        if plain.stdout:
            yield Output(run, DOCUMENT_SCHEMA, False, parse(run, plain.stdout))
        elif plain.returncode == 0:
            raise Failure(f"{run}: wrote nothing")
        lines = tool.run(["json", "--lines", *guids, "-"], document)
        run = f"{label} | kworender json --lines {' '.join(guids + ['-'])}"
        values = [parse(f"{run}: line {i + 1}", line)
                  for i, line in enumerate(lines.stdout.splitlines())]
        last = "end" if lines.returncode == 0 else "error"
        if not values or not isinstance(values[-1], dict) or last not in values[-1]:
            raise Failure(f"{run}: exit status {lines.returncode}, but the last line is no "
                          f"{last} line")
        yield Output(run, DOCUMENT_SCHEMA, True, values)


def is_document(path: Path) -> bool:
    with open(path, "rb") as file:
        start = file.read(16)
    return start.startswith(b"FORMINFORMATION") or start.startswith(b"<KWOFILE>")


def test_documents(source_dir: Path) -> List[Path]:
    found = sorted(path for folder in DOCUMENT_FOLDERS
                   for path in (source_dir / folder).rglob("*.txt") if is_document(path))
    if not any(path.read_bytes().startswith(b"<KWOFILE>") for path in found):
        raise Failure("no envelope document found among the test documents")
    return found


def form_files(tool: Tool, source_dir: Path, work: Path, given: List[Path]) -> List[Path]:
    """The form files the test build makes, built here from every form source that builds
    (those with syntax errors do not), and those given."""
    built = []
    for folder in FORM_SOURCE_FOLDERS:
        for source in sorted((source_dir / folder).glob("*.src")):
            target = work / f"{source.parent.name}_{source.stem}.vxo"
            if tool.run(["build", "--quiet", source, "-o", target]).returncode == 0:
                built.append(target)
    return built + given


def form_name_argument(name: str) -> bytes:
    """The bytes of a form name that list --json wrote as Unicode, one character a byte."""
    out = bytearray()
    for character in name:
        try:
            out += character.encode("cp1252")
        except UnicodeEncodeError:
            out.append(ord(character))
    return bytes(out)


def form_file_outputs(tool: Tool, path: Path) -> Iterator[Output]:
    """list --json of the form file, then the JSON of each form that ends well rendered alone,
    and of the whole file rendered in the envelope when every form does."""
    listing = tool.run(["list", "--json", path])
    label = f"kworender list --json {path.name}"
    if not listing.stdout:
        return  # a file whose header or directory is refused has no listing
    value = parse(label, listing.stdout)
    yield Output(label, LIST_SCHEMA, False, value)
    forms = value.get("forms", []) if isinstance(value, dict) else []
    sound = [form for form in forms if form.get("ends_with") in ("end", "other")]
    for form in sound:
        name = form_name_argument(form["name"])
        rendered = tool.run(["render", path, name])
        label = f"kworender render {path.name} {form['name']}"
        if rendered.returncode != 0:
            raise Failure(f"{label}: {rendered.stderr.decode(errors='replace').strip()}")
        yield from document_outputs(tool, label, rendered.stdout)
    if forms and len(sound) == len(forms):
        rendered = tool.run(["render", path, "--envelope", *GUIDS])
        label = f"kworender render {path.name} --envelope"
        if rendered.returncode != 0:
            raise Failure(f"{label}: {rendered.stderr.decode(errors='replace').strip()}")
        yield from document_outputs(tool, label, rendered.stdout)


def collect_outputs(tool: Tool, source_dir: Path, work: Path, given: List[Path]) -> List[Output]:
    outputs: List[Output] = []
    for path in test_documents(source_dir):
        document = path.read_bytes()
        label = str(path.relative_to(source_dir))
        outputs += document_outputs(tool, label, document)
        # Cut in the middle, the document no longer reads: its lines end in an error line
        # after those of the pages before the cut.
        lines = document.splitlines(keepends=True)
        outputs += document_outputs(tool, f"{label} cut after line {len(lines) // 2}",
                                    b"".join(lines[:len(lines) // 2]))
    for path in form_files(tool, source_dir, work, given):
        outputs += form_file_outputs(tool, path)
    return outputs


# -- The checks on planted faults ----------------------------------------------------------


def check_the_checks(schemas: Dict[str, Schema], outputs: List[Output]) -> None:
    """Each check fails where it should: on a schema with an object left open, on one that
    declares a member no output writes, and on an output with a member the schema lacks."""
    for definition, key, found_open in [
            ("run", "additionalProperties", ["run"]),
            # Open where a page holds it, the element is open with every kind it refers to.
            ("closed_element", "unevaluatedProperties",
             ["arrow_element", "box_element", "element", "line_element", "text_element"])]:
        opened = copy.deepcopy(schemas[DOCUMENT_SCHEMA])
        del opened["$defs"][definition][key]
        if open_objects(opened) != [f"/$defs/{name}" for name in found_open]:
            raise Failure(f"without {definition}'s {key}, the closed check finds "
                          f"{open_objects(opened)} open")
    widened = copy.deepcopy(schemas)
    widened[LIST_SCHEMA]["$defs"]["form"]["properties"]["colour"] = {"type": "integer"}
    if never_written(widened, outputs, [LIST_SCHEMA]) != [
            f"{LIST_SCHEMA}: /$defs/form/properties/colour"]:
        raise Failure("the check of declared members misses one that no output writes")
    validators = Validators(schemas)
    plain = next(output for output in outputs if output.schema == DOCUMENT_SCHEMA
                 and not output.lines and output.value["pages"][0]["elements"])
    planted = copy.deepcopy(plain)
    planted.value["pages"][0]["elements"][0]["colour"] = 0
    message = validators.violation(planted) or ""
    if "$.pages[0].elements[0]" not in message or "colour" not in message:
        raise Failure(f"a planted member passes, or is told as {message!r}")


# -- Main ----------------------------------------------------------------------------------


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--kworender", type=Path, required=True)
    parser.add_argument("--source-dir", type=Path, required=True)
    parser.add_argument("--form-file", type=Path, action="append", default=[],
                        help="a further form file to list and render")
    args = parser.parse_args()
    tool = Tool(args.kworender)
    schemas = {name: json.loads((args.source_dir / "docs" / name).read_text(encoding="utf-8"))
               for name in (DOCUMENT_SCHEMA, LIST_SCHEMA)}
    try:
        for name, schema in schemas.items():
            Draft202012Validator.check_schema(schema)
            if open_objects(schema):
                raise Failure(f"docs/{name}: open object schemas: {', '.join(open_objects(schema))}")
        with tempfile.TemporaryDirectory() as work:
            outputs = collect_outputs(tool, args.source_dir, Path(work), args.form_file)
        validators = Validators(schemas)
        for output in outputs:
            violation = validators.violation(output)
            if violation:
                raise Failure(f"{violation} (docs/{output.schema})")
        unused = never_written(schemas, outputs)
        if unused:
            raise Failure("declared, but written by none of the outputs: " + "; ".join(unused))
        check_the_checks(schemas, outputs)
    except Failure as failure:
        print(f"check_schemas.py: {failure}", file=sys.stderr)
        return 1
    print(f"check_schemas.py: {len(outputs)} outputs match docs/{DOCUMENT_SCHEMA} and "
          f"docs/{LIST_SCHEMA}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
