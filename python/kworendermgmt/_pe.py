"""The names of the DLLs a Windows DLL imports, read from its import table, so the package
can open its streams with the C runtime the DLL itself links. Every field is decoded
little-endian byte by byte and every read is checked against the file's end."""

from __future__ import annotations

from typing import List, Optional, Tuple

_PE32 = 0x10B
_PE32_PLUS = 0x20B
_IMPORT_DIRECTORY = 1


class NotAPortableExecutable(ValueError):
    pass


def _u16(data: bytes, offset: int) -> int:
    if offset < 0 or offset + 2 > len(data):
        raise NotAPortableExecutable(f"cut short at offset {offset}")
    return data[offset] | data[offset + 1] << 8


def _u32(data: bytes, offset: int) -> int:
    if offset < 0 or offset + 4 > len(data):
        raise NotAPortableExecutable(f"cut short at offset {offset}")
    return (
        data[offset]
        | data[offset + 1] << 8
        | data[offset + 2] << 16
        | data[offset + 3] << 24
    )


def _c_string(data: bytes, offset: int) -> str:
    if offset < 0 or offset >= len(data):
        raise NotAPortableExecutable(f"name outside the file at offset {offset}")
    end = data.find(b"\0", offset)
    if end == -1:
        raise NotAPortableExecutable(f"name at offset {offset} has no end")
    return data[offset:end].decode("ascii", "replace")


def imported_dlls(data: bytes) -> List[str]:
    """The DLL names of the import table, in table order, lower case."""
    if data[:2] != b"MZ":
        raise NotAPortableExecutable("no MZ signature")
    pe = _u32(data, 0x3C)
    if data[pe : pe + 4] != b"PE\0\0":
        raise NotAPortableExecutable("no PE signature")
    coff = pe + 4
    section_count = _u16(data, coff + 2)
    optional_size = _u16(data, coff + 16)
    optional = coff + 20
    magic = _u16(data, optional)
    if magic == _PE32:
        directories = optional + 96
    elif magic == _PE32_PLUS:
        directories = optional + 112
    else:
        raise NotAPortableExecutable(f"unknown optional header magic 0x{magic:X}")
    directory_count = _u32(data, directories - 4)
    if directory_count <= _IMPORT_DIRECTORY:
        return []
    import_rva = _u32(data, directories + 8 * _IMPORT_DIRECTORY)
    if import_rva == 0:
        return []

    sections: List[Tuple[int, int, int]] = []  # virtual address, size, file offset
    table = optional + optional_size
    for index in range(section_count):
        header = table + 40 * index
        virtual_size = _u32(data, header + 8)
        virtual_address = _u32(data, header + 12)
        raw_size = _u32(data, header + 16)
        raw_offset = _u32(data, header + 20)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_offset))

    def file_offset(rva: int) -> int:
        for virtual_address, size, raw_offset in sections:
            if virtual_address <= rva < virtual_address + size:
                return raw_offset + rva - virtual_address
        raise NotAPortableExecutable(f"address 0x{rva:X} lies in no section")

    names: List[str] = []
    descriptor = file_offset(import_rva)
    while True:
        # Each descriptor is 20 bytes; the table ends with one of zeros.
        name_rva = _u32(data, descriptor + 12)
        first_thunk = _u32(data, descriptor + 16)
        if name_rva == 0 and first_thunk == 0:
            return names
        names.append(_c_string(data, file_offset(name_rva)).lower())
        descriptor += 20


def c_runtime(data: bytes) -> Optional[str]:
    """The C runtime DLL whose streams the DLL writes: ucrtbase.dll for the UCRT (imported
    directly, as MinGW's UCRT builds do, or through the api-ms-win-crt-* sets of Visual C++
    builds), msvcrt.dll for msvcrt; None for a DLL that links neither as a DLL."""
    names = imported_dlls(data)
    if "ucrtbase.dll" in names or any(name.startswith("api-ms-win-crt-") for name in names):
        return "ucrtbase.dll"
    if "msvcrt.dll" in names:
        return "msvcrt.dll"
    return None
