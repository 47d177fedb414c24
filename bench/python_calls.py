"""What one element call of the Python package costs, beside the floor ctypes sets (a bare
ctypes call of KWO_Render_ValueString with its argtypes, into a C stream) and beside the
same call from C, for a path target and an io.BytesIO target.

    python3 bench/python_calls.py [--calls N] [--runs K] [--c-program kwo_value_call_c]

Each figure is the fastest of K runs of N calls, in microseconds per call; the ratio is to
the floor. Run with the package importable (PYTHONPATH pointing at an install of it)."""

from __future__ import annotations

import argparse
import ctypes
import io
import os
import platform
import subprocess
import sys
import tempfile
import time
from typing import Callable, Dict, List, Optional, Tuple

import kworendermgmt as kwo
from kworendermgmt import _library

# A form file of one form, BLANK, with no element: its header, its directory entry (the
# name padded to 32 bytes, the stream's offset 46) and an end-of-form record.
BLANK_FORM = (
    bytes((0, 1, 6, 0, 1, 0))
    + bytes((1, 1, 40, 0)) + b"BLANK".ljust(32, b"\0") + (46).to_bytes(4, "little")
    + bytes((4, 0, 4, 0))
)

# Each call as its method's name, positional and keyword arguments, as a host writes it.
NOTE = kwo.RichText().code(kwo.RT_ATTRIBUTE, kwo.ATTR_BOLD).code(kwo.RT_LINE, 1).text("Total")
CALLS: Dict[str, Tuple[Tuple[object, ...], Dict[str, object]]] = {
    "value": ((8700, 2400, "48,250"), {}),
    "rect": ((2980, 3550, 3100, 3670), {"line_width": 10}),
    "arrow": ((600, 3800, 4200, kwo.ARROW_DOWN), {}),
    "rich_text": ((1000, 400, NOTE), {}),
}


def _fastest(runs: int, run: Callable[[], float]) -> float:
    return min(run() for _ in range(runs))


def package_call(name: str, to_path: bool, calls: int, folder: str, blank: str) -> float:
    """Microseconds per call of doc.<name> in a document to a path or to io.BytesIO."""
    args, keywords = CALLS[name]
    target: object = os.path.join(folder, "document.txt") if to_path else io.BytesIO()
    with kwo.Document(target) as doc:  # type: ignore[arg-type]
        doc.page(blank, "BLANK")
        method = getattr(doc, name)
        start = time.perf_counter_ns()
        for _ in range(calls):
            method(*args, **keywords)
        elapsed = time.perf_counter_ns() - start
    return elapsed / calls / 1000


def bare_ctypes_call(calls: int, folder: str) -> float:
    """Microseconds per bare ctypes call of KWO_Render_ValueString, its argtypes set, into a
    C stream the runtime opened on a file: what ctypes itself costs a host."""
    runtime = ctypes.CDLL(None) if sys.platform != "win32" else _library.c_runtime
    runtime.fopen.restype = ctypes.c_void_p
    runtime.fopen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    stream = runtime.fopen(os.fsencode(os.path.join(folder, "bare.txt")), b"wb")
    if not stream:
        raise OSError("cannot open the floor's stream")
    value_string = _library.library.KWO_Render_ValueString  # argtypes set by the package
    try:
        start = time.perf_counter_ns()
        for _ in range(calls):
            value_string(0, stream, 8700, 2400, 0, 0, 0, b"48,250")
        elapsed = time.perf_counter_ns() - start
    finally:
        _library.c_runtime.fclose(stream)
    return elapsed / calls / 1000


def c_call(program: Optional[str], calls: int, folder: str) -> Optional[float]:
    """Microseconds per call of the same value string from C, or None without the program."""
    if program is None:
        return None
    done = subprocess.run([program, os.path.join(folder, "c.txt"), str(calls)],
                          capture_output=True, text=True, check=True)
    return float(done.stdout.split()[0]) / 1000


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--calls", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--c-program", help="kwo_value_call_c: the same call from C")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        blank = os.path.join(folder, "blank.vxo")
        with open(blank, "wb") as file:
            file.write(BLANK_FORM)
        floor = _fastest(options.runs, lambda: bare_ctypes_call(options.calls, folder))
        from_c = c_call(options.c_program, options.calls * 10, folder)
        print(f"Python {platform.python_version()} on {platform.machine()}, "
              f"{os.cpu_count()} CPUs; {options.calls} calls a run, fastest of {options.runs}")
        print(f"bare ctypes KWO_Render_ValueString (the floor): {floor:.3f} us a call")
        if from_c is not None:
            print(f"the same call from C: {from_c:.3f} us a call")
        print(f"{'call':<10} {'target':<8} {'us/call':>8} {'ratio to floor':>15}")
        worst: List[float] = []
        for name in CALLS:
            for to_path in (True, False):
                cost = _fastest(options.runs, lambda: package_call(
                    name, to_path, options.calls, folder, blank))
                worst.append(cost / floor)
                target = "path" if to_path else "BytesIO"
                print(f"{name:<10} {target:<8} {cost:>8.3f} {cost / floor:>15.2f}")
        print(f"highest ratio to the floor: {max(worst):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
