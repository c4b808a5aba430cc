#!/usr/bin/env python3
"""Checks what the builds made, reading the files themselves.

  check-release.py widths 32|64 PATH...  every .exe and .dll under PATH is a
                                         PE image of that width
  check-release.py exports DLL [NAME...] DLL exports exactly these names
  check-release.py packages DIR          DIR holds the win32 and win64 ZIPs of
                                         the project's version, each exactly
                                         as shipped
"""
import re
import struct
import sys
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Width: (machine type, optional header magic), as the PE format defines them.
PE_KINDS = {32: (0x14C, 0x10B), 64: (0x8664, 0x20B)}
PACKAGE_WIDTHS = {32: "win32", 64: "win64"}
# Each translation beside the English sample, as lang/<language>/lang.ini.
LANGUAGES = ("en", "de", "ja", "ko")
LANG_SAMPLES = {f"lang/{code}/lang.ini": (ROOT / "app" / "lang.ini" if code == "en" else
                                          ROOT / "app" / "lang" / code / "lang.ini")
                for code in LANGUAGES}
PACKAGE_FILES = {"Quelvo.exe", "lang.ini", "UserGuide.txt"} | set(LANG_SAMPLES)
FIXED_FILE_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)


class Failure(Exception):
    pass


def pe_kind(data, name):
    if data[:2] != b"MZ" or len(data) < 0x40:
        raise Failure(f"{name}: no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0" or len(data) < pe + 26:
        raise Failure(f"{name}: no PE header")
    machine = struct.unpack_from("<H", data, pe + 4)[0]
    magic = struct.unpack_from("<H", data, pe + 24)[0]
    return machine, magic


def exported_names(data, name):
    machine, magic = pe_kind(data, name)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    section_count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    directories = optional + (96 if magic == 0x10B else 112)
    export_rva, = struct.unpack_from("<I", data, directories)
    sections = [struct.unpack_from("<IIII", data, optional + optional_size + 40 * i + 8)
                for i in range(section_count)]

    def offset(rva):
        for size, address, raw_size, raw_at in sections:
            if address <= rva < address + max(size, raw_size):
                return raw_at + rva - address
        raise Failure(f"{name}: address 0x{rva:x} is in no section")

    if export_rva == 0:
        return []
    directory = offset(export_rva)
    count, _, names_rva = struct.unpack_from("<III", data, directory + 24)
    names = []
    for i in range(count):
        at = offset(struct.unpack_from("<I", data, offset(names_rva) + 4 * i)[0])
        names.append(data[at:data.index(b"\0", at)].decode("ascii"))
    return names


def check_exports(path, want):
    names = exported_names(Path(path).read_bytes(), path)
    if sorted(names) != sorted(want):
        raise Failure(f"{path}: exports {sorted(names)}, not {sorted(want)}")
    print(f"{path}: exports {' '.join(sorted(names)) or 'nothing'}")


def check_width(data, bits, name):
    machine, magic = pe_kind(data, name)
    want_machine, want_magic = PE_KINDS[bits]
    if (machine, magic) != (want_machine, want_magic):
        raise Failure(f"{name}: machine 0x{machine:x}, optional header 0x{magic:x}; "
                      f"a {bits}-bit image has 0x{want_machine:x}, 0x{want_magic:x}")


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*Quelvo\s+VERSION\s+(\d+)\.(\d+)\.(\d+)", text)
    if not found:
        raise Failure("CMakeLists.txt: no project(Quelvo VERSION x.y.z ...)")
    return tuple(int(part) for part in found.groups())


def resource_version_values():
    """The version resource's own build number and product string, from the
    header the resource is made with."""
    text = (ROOT / "cmake" / "QuelvoVersion.h.in").read_text()
    build = re.search(r"#define QUELVO_RESOURCE_BUILD (\d+)", text)
    product = re.search(r'#define QUELVO_RESOURCE_PRODUCT_VERSION_STRING "([^"]+)"', text)
    if not build or not product:
        raise Failure("cmake/QuelvoVersion.h.in: no resource build or product version")
    return int(build.group(1)), product.group(1)


def fixed_versions(data, name):
    at = data.find(FIXED_FILE_INFO_SIGNATURE)
    if at < 0:
        raise Failure(f"{name}: no version resource")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)

    def parts(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    return parts(file_ms, file_ls), parts(product_ms, product_ls)


def string_value(data, key, name):
    """The value of a StringFileInfo entry: UTF-16 key, padding, UTF-16 value."""
    at = data.find((key + "\0").encode("utf-16-le"))
    if at < 0:
        raise Failure(f'{name}: no "{key}" in the version resource')
    at += 2 * (len(key) + 1)
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def check_widths(bits, paths):
    files = []
    for path in map(Path, paths):
        if path.is_dir():
            files += sorted(p for p in path.rglob("*") if p.suffix.lower() in (".exe", ".dll"))
        else:
            files.append(path)
    if not files:
        raise Failure(f"no .exe or .dll in {' '.join(paths)}")
    for path in files:
        check_width(path.read_bytes(), bits, str(path))
    print(f"{len(files)} files are {bits}-bit PE images "
          f"(machine 0x{PE_KINDS[bits][0]:x}): {' '.join(paths)}")


def check_package(zip_path, bits, version):
    dotted = ".".join(map(str, version))
    name = zip_path.name
    if not zip_path.is_file():
        raise Failure(f"{zip_path}: missing")
    with zipfile.ZipFile(zip_path) as archive:
        # ZIP tools may list the folders on their own; they hold nothing.
        names = [n for n in archive.namelist() if not n.endswith("/")]
        if sorted(names) != sorted(PACKAGE_FILES):
            raise Failure(f"{name}: holds {sorted(names)}, not {sorted(PACKAGE_FILES)}")
        program = archive.read("Quelvo.exe")
        lang = archive.read("lang.ini")
        guide = archive.read("UserGuide.txt")
        samples = {name: archive.read(name) for name in LANG_SAMPLES}
    check_width(program, bits, f"{name}/Quelvo.exe")
    build, product_string = resource_version_values()
    file_version, product_version = fixed_versions(program, f"{name}/Quelvo.exe")
    if file_version != version + (build,) or product_version != version + (build,):
        raise Failure(f"{name}/Quelvo.exe: file version {file_version}, product version "
                      f"{product_version}; expected {dotted}.{build}")
    for key, wanted in (("FileVersion", dotted), ("ProductVersion", product_string)):
        value = string_value(program, key, f"{name}/Quelvo.exe")
        if value != wanted:
            raise Failure(f'{name}/Quelvo.exe: {key} "{value}"; expected "{wanted}"')
    if lang != (ROOT / "app" / "lang.ini").read_bytes():
        raise Failure(f"{name}/lang.ini: not the sample app/lang.ini")
    for sample, source in LANG_SAMPLES.items():
        if samples[sample] != source.read_bytes():
            raise Failure(f"{name}/{sample}: not {source.relative_to(ROOT)}")
    if f"Quelvo {dotted}".encode() not in guide or b"@" in guide:
        raise Failure(f"{name}/UserGuide.txt: not the guide of version {dotted}")
    if guide.count(b"\n") != guide.count(b"\r\n"):
        raise Failure(f"{name}/UserGuide.txt: not every line ends in CR LF")
    print(f"{name}: {', '.join(sorted(PACKAGE_FILES))}; {bits}-bit, version {dotted}")


def check_packages(folder):
    version = project_version()
    dotted = ".".join(map(str, version))
    for bits, suffix in PACKAGE_WIDTHS.items():
        check_package(Path(folder) / f"Quelvo-{dotted}-{suffix}.zip", bits, version)


def main(args):
    try:
        if len(args) >= 3 and args[0] == "widths" and args[1] in ("32", "64"):
            check_widths(int(args[1]), args[2:])
        elif len(args) >= 2 and args[0] == "exports":
            check_exports(args[1], args[2:])
        elif len(args) == 2 and args[0] == "packages":
            check_packages(args[1])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Failure as failure:
        print(f"check failed: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
