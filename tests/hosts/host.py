"""The complete host of docs/host-guide.md in Python through ctypes: a one-page document,
the schedule of the tax return signed by a checker, written to standard output.
Usage: host.py LIBRARY (the shared library's path); run beside tax_return.vxo."""
import ctypes
import sys

KWO_PLAIN = 0
KWO_VALUE_PLAIN = 0
KWO_ARROW_RIGHT = 0
KWO_SIZE_NORMAL = 8
KWO_SIZE_SWITCH_OFF = 0
FRAME, END = b"\x0c", b"\x00"


def main():
    kwo = ctypes.CDLL(sys.argv[1])
    libc = ctypes.CDLL(None)
    libc.fdopen.restype = ctypes.c_void_p
    libc.fdopen.argtypes = [ctypes.c_int, ctypes.c_char_p]
    libc.fflush.argtypes = [ctypes.c_void_p]
    FILE = ctypes.c_void_p
    kwo.KWO_WriteHeader.argtypes = [ctypes.c_int, FILE, ctypes.c_int] + [ctypes.c_char_p] * 4
    kwo.KWO_WriteEnd.argtypes = [ctypes.c_int, FILE]
    kwo.KWO_Render_InitFieldNum.argtypes = [ctypes.c_int]
    kwo.KWO_VOXL_Render.argtypes = [ctypes.c_int, FILE, ctypes.c_int, ctypes.c_char_p,
                                    ctypes.c_char_p]
    kwo.KWO_Render_ValueString.argtypes = [ctypes.c_int, FILE, ctypes.c_int, ctypes.c_int,
                                           ctypes.c_int32, ctypes.c_uint32, ctypes.c_int,
                                           ctypes.c_char_p]
    kwo.KWO_Render_RTF_String.argtypes = [ctypes.c_int, FILE] + [ctypes.c_int] * 9 + [
        ctypes.c_char_p]
    kwo.KWO_Render_Triangle.argtypes = [FILE, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_int32, ctypes.c_int, ctypes.c_int32]

    # The library writes to a FILE* of the C runtime: standard output's descriptor, opened
    # again as a stream after Python's own buffer is flushed.
    sys.stdout.flush()
    out = libc.fdopen(1, b"wb")
    # Bold "Checked by", a tab to the stop 1400 (0x0578), then the name in normal type.
    note = (FRAME + b"a\x41l\x01s\x01\x05\x78" + FRAME + b"Checked by\t" + END +
            FRAME + b"a\x40" + FRAME + b"J. Smith" + END)

    kwo.KWO_WriteHeader(KWO_PLAIN, out, 1, b"Schedule", b"EN", b"", b"")
    kwo.KWO_Render_InitFieldNum(0)
    if kwo.KWO_VOXL_Render(KWO_PLAIN, out, 1, b"tax_return.vxo", b"SCHEDULE") != 0:
        sys.stderr.write("cannot render SCHEDULE from tax_return.vxo\n")
        return 1
    kwo.KWO_Render_ValueString(KWO_PLAIN, out, 8800, 1500, KWO_VALUE_PLAIN, 0, 0, b"2,040.00")
    kwo.KWO_Render_RTF_String(KWO_PLAIN, out, len(note), 6400, 13300, 0, 0, 1,
                              KWO_SIZE_NORMAL, KWO_SIZE_SWITCH_OFF, 0, note)
    kwo.KWO_Render_Triangle(out, 6000, 13200, 0, 13300, KWO_ARROW_RIGHT, 0, 0, 0, 0)
    result = kwo.KWO_WriteEnd(KWO_PLAIN, out)
    libc.fflush(out)
    return 0 if result >= 0 else 1


if __name__ == "__main__":
    sys.exit(main())
