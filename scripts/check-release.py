#!/usr/bin/env python3
"""Checks what the builds made, reading the files themselves.

  check-release.py widths 32|64 PATH...  every .exe and .dll under PATH is a
                                         PE image of that width
  check-release.py exports DLL [NAME...] DLL exports exactly these names
  check-release.py packages DIR          DIR holds the win32 and win64 ZIPs and
                                         the x86 and x64 Windows Installer
                                         packages of the project's version,
                                         each exactly as shipped
  check-release.py signatures DIR CERT   the program in every ZIP and package
                                         of DIR, and every package, carry a
                                         valid signature by the certificate in
                                         CERT (PEM), and a changed byte breaks it
"""
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Width: (machine type, optional header magic), as the PE format defines them.
PE_KINDS = {32: (0x14C, 0x10B), 64: (0x8664, 0x20B)}
PACKAGE_WIDTHS = {32: "win32", 64: "win64"}
# Width: the Windows Installer package's name suffix, its summary template's
# platform, the Program Files folder it installs into, and the component
# attribute every component carries (64-bit or none).
# A component's attribute bit that marks it 64-bit.
MSI_64BIT_COMPONENT = 256
MSI_WIDTHS = {32: ("x86", "Intel", "ProgramFilesFolder", 0),
              64: ("x64", "x64", "ProgramFiles64Folder", MSI_64BIT_COMPONENT)}
WIX_SOURCE = ROOT / "msi" / "Quelvo.wxs"
MSI_ONLY_DETECT, MSI_INCLUDE_MINIMUM = 2, 256
# What Windows Installer takes as a short name: up to eight characters, and
# up to three after one dot, none of those a short name forbids.
SHORT_NAME = re.compile(r"[^\s.+,;=\[\]/\\?|<>:*\"]{1,8}(\.[^\s.+,;=\[\]/\\?|<>:*\"]{1,3})?")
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


def check_stripped(data, name):
    """No COFF symbol table: the program ships without it, and is signed only
    after it is gone (stripping a signed program breaks its signature)."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<I", data, pe + 16)[0]
    if count:
        raise Failure(f"{name}: carries a symbol table of {count} entries")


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
        shipped = {name: archive.read(name) for name in names}
        program = archive.read("Quelvo.exe")
        lang = archive.read("lang.ini")
        guide = archive.read("UserGuide.txt")
        samples = {name: archive.read(name) for name in LANG_SAMPLES}
    check_width(program, bits, f"{name}/Quelvo.exe")
    check_stripped(program, f"{name}/Quelvo.exe")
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
    # A variable left unreplaced reads @NAME@; a batch file's "@echo off" is text.
    if f"Quelvo {dotted}".encode() not in guide or re.search(rb"@[A-Z_]+@", guide):
        raise Failure(f"{name}/UserGuide.txt: not the guide of version {dotted}")
    if guide.count(b"\n") != guide.count(b"\r\n"):
        raise Failure(f"{name}/UserGuide.txt: not every line ends in CR LF")
    print(f"{name}: {', '.join(sorted(PACKAGE_FILES))}; {bits}-bit, version {dotted}")
    return shipped


def msi_table(msi, table):
    """A table of the package as rows of column names to values."""
    text = subprocess.run(["msiinfo", "export", str(msi), table], check=True,
                          capture_output=True, text=True).stdout
    lines = [line.rstrip("\r") for line in text.split("\n") if line.strip()]
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def msi_summary(msi):
    text = subprocess.run(["msiinfo", "suminfo", str(msi)], check=True,
                          capture_output=True, text=True).stdout
    return dict(line.split(": ", 1) for line in text.splitlines() if ": " in line)


def msi_files(msi, into):
    """The package's files as it would install them, relative to the folder
    that holds the program, and that folder."""
    subprocess.run(["msiextract", "-C", str(into), str(msi)], check=True, capture_output=True)
    programs = list(Path(into).rglob("Quelvo.exe"))
    if len(programs) != 1:
        raise Failure(f"{msi.name}: holds {len(programs)} copies of Quelvo.exe")
    folder = programs[0].parent
    everything = [p for p in Path(into).rglob("*") if p.is_file()]
    if any(folder not in p.parents for p in everything):
        raise Failure(f"{msi.name}: installs files outside the program's folder")
    return folder, {p.relative_to(folder).as_posix(): p.read_bytes() for p in everything}


def upgrade_code():
    found = re.search(r'UpgradeCode="([0-9A-F-]{36})"', WIX_SOURCE.read_text())
    if not found:
        raise Failure(f"{WIX_SOURCE.relative_to(ROOT)}: no UpgradeCode")
    return "{" + found.group(1) + "}"


def check_msi(msi, bits, version, shipped):
    """The package installs per machine, into Program Files of its width, the
    very files of the ZIP of that width; it upgrades older versions and
    refuses the same or a newer one."""
    dotted = ".".join(map(str, version))
    name = msi.name
    if not msi.is_file():
        raise Failure(f"{msi}: missing")
    _, platform, program_files, component_attribute = MSI_WIDTHS[bits]
    template = msi_summary(msi).get("Template", "")
    if template.split(";")[0] != platform:
        raise Failure(f'{name}: template "{template}", not for {platform}')
    properties = {row["Property"]: row["Value"] for row in msi_table(msi, "Property")}
    wanted = {"ProductName": "Quelvo", "ProductVersion": dotted, "ALLUSERS": "1",
              "UpgradeCode": upgrade_code()}
    for key, value in wanted.items():
        if properties.get(key) != value:
            raise Failure(f'{name}: {key} "{properties.get(key)}", not "{value}"')
    directories = {row["Directory"]: row for row in msi_table(msi, "Directory")}
    if directories.get("INSTALLDIR", {}).get("Directory_Parent") != program_files:
        raise Failure(f"{name}: does not install into {program_files}")
    # The width bit alone: a component whose key path is a registry value
    # (the event source, the chosen language) carries its own bit beside it.
    widths = {int(row["Attributes"]) & MSI_64BIT_COMPONENT for row in msi_table(msi, "Component")}
    if widths != {component_attribute}:
        raise Failure(f"{name}: component width bits {sorted(widths)}, "
                      f"not all {component_attribute}")
    upgrades = {row["ActionProperty"]: row for row in msi_table(msi, "Upgrade")}
    older = upgrades.get("OLDER_VERSION_FOUND", {})
    newer = upgrades.get("SAME_OR_NEWER_VERSION_FOUND", {})
    if older.get("VersionMax") != dotted or int(older.get("Attributes", 0)) & MSI_ONLY_DETECT:
        raise Failure(f"{name}: does not remove versions before {dotted}")
    if (newer.get("VersionMin") != dotted or
            int(newer.get("Attributes", 0)) != MSI_ONLY_DETECT | MSI_INCLUDE_MINIMUM):
        raise Failure(f"{name}: does not detect {dotted} or newer")
    conditions = [row["Condition"] for row in msi_table(msi, "LaunchCondition")]
    if "Installed OR NOT SAME_OR_NEWER_VERSION_FOUND" not in conditions:
        raise Failure(f"{name}: installs over the same or a newer version")
    sequence = {row["Action"] for row in msi_table(msi, "InstallExecuteSequence")}
    if not {"FindRelatedProducts", "RemoveExistingProducts"} <= sequence:
        raise Failure(f"{name}: does not find and remove the older version")
    file_rows = msi_table(msi, "File")
    # The root's "SourceDir" and "." (the parent folder itself) are no names.
    names = [("File", row["FileName"]) for row in file_rows]
    names += [("Directory", row["DefaultDir"]) for row in directories.values()
              if row["Directory"] != "TARGETDIR"]
    for table, value in names:
        short = value.split(":")[0].split("|")[0]
        if short != "." and not SHORT_NAME.fullmatch(short):
            raise Failure(f'{name}: {table} "{value}" has no 8.3 short name')
    shortcuts = [(row["Directory_"], row["Target"]) for row in msi_table(msi, "Shortcut")]
    program_file = [row["File"] for row in file_rows if row["FileName"] == "Quelvo.exe"]
    if shortcuts != [("ProgramMenuFolder", f"[#{key}]") for key in program_file[:1]]:
        raise Failure(f"{name}: shortcuts {shortcuts}, not one in the Start menu to Quelvo.exe")
    with tempfile.TemporaryDirectory() as into:
        folder, files = msi_files(msi, into)
        if folder.name != "Quelvo":
            raise Failure(f"{name}: installs into {folder.name}, not Quelvo")
    if files != shipped:
        raise Failure(f"{name}: holds {sorted(files)}, not the files of the ZIP of its width")
    print(f"{name}: {', '.join(sorted(files))}; {platform}, version {dotted}, "
          f"upgrade code {properties['UpgradeCode']}")


def package_paths(folder, version):
    """Per width: its ZIP and its Windows Installer package."""
    dotted = ".".join(map(str, version))
    return {bits: (Path(folder) / f"Quelvo-{dotted}-{PACKAGE_WIDTHS[bits]}.zip",
                   Path(folder) / f"Quelvo-{dotted}-{MSI_WIDTHS[bits][0]}.msi")
            for bits in PACKAGE_WIDTHS}


def check_packages(folder):
    version = project_version()
    for bits, (zip_path, msi) in package_paths(folder, version).items():
        shipped = check_package(zip_path, bits, version)
        check_msi(msi, bits, version, shipped)


def verify_signature(path, cert):
    """True when the file carries a valid signature that chains to CERT."""
    return subprocess.run(["osslsigncode", "verify", "-CAfile", str(cert), "-in", str(path)],
                          capture_output=True).returncode == 0


def check_signed(path, cert, name, flip_at):
    """Signed by CERT, and no longer once the byte that `flip_at` picks
    (inside what the signature covers) is changed."""
    if not verify_signature(path, cert):
        raise Failure(f"{name}: no valid signature by {cert}")
    data = bytearray(path.read_bytes())
    at = flip_at(data)
    data[at] ^= 0xFF
    changed = path.with_name("changed-" + path.name)
    changed.write_bytes(data)
    if verify_signature(changed, cert):
        raise Failure(f"{name}: still verifies with byte {at} changed")
    print(f"{name}: signed by {cert}; a change at byte {at} breaks the signature")


def in_code(data):
    """Halfway into the program: past its headers, in what the signature
    hashes, as the check's failing verification then shows."""
    return len(data) // 2


def in_cabinet(data):
    """A sector past the start of the embedded cabinet: package content, as
    the check's failing verification then shows, not the file's own header."""
    at = data.find(b"MSCF")
    if at < 0:
        raise Failure("no embedded cabinet")
    return at + 512


def check_signatures(folder, cert):
    for bits, (zip_path, msi) in package_paths(folder, project_version()).items():
        with tempfile.TemporaryDirectory() as work:
            work = Path(work)
            with zipfile.ZipFile(zip_path) as archive:
                (work / "Quelvo.exe").write_bytes(archive.read("Quelvo.exe"))
            check_signed(work / "Quelvo.exe", cert, f"{zip_path.name}/Quelvo.exe", in_code)
            copy = work / msi.name
            copy.write_bytes(msi.read_bytes())
            check_signed(copy, cert, msi.name, in_cabinet)
            folder_in_msi, _ = msi_files(msi, work / "installed")
            check_signed(folder_in_msi / "Quelvo.exe", cert, f"{msi.name}/Quelvo.exe", in_code)


def main(args):
    try:
        if len(args) >= 3 and args[0] == "widths" and args[1] in ("32", "64"):
            check_widths(int(args[1]), args[2:])
        elif len(args) >= 2 and args[0] == "exports":
            check_exports(args[1], args[2:])
        elif len(args) == 2 and args[0] == "packages":
            check_packages(args[1])
        elif len(args) == 3 and args[0] == "signatures":
            check_signatures(args[1], Path(args[2]))
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Failure as failure:
        print(f"check failed: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
