#!/usr/bin/env python3
"""The Windows installer and the resources of the .exe. Each installer row
runs msiexec under Wine in a fresh prefix of its own, quietly, and checks
from the outside what it left: files, the Start menu shortcut, the entry in
the list of installed programs, and the installed program's own output.

Usage: windows_installer_test.py ROW --wine WINE64 --work FOLDER --msi MSI
           --previous-msi MSI --program EXE --tool EXE --icon ICO --version VERSION
       windows_installer_test.py --rows      (the row names, for CTest)
"""
import argparse
import getpass
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
from pathlib import Path

PATIENCE = 240  # seconds for one Wine command, a new prefix included

# The README's SRS example: what is typed, and every byte the Windows program
# writes for it (its standard output is in text mode: CR LF line breaks).
SRS_INPUT = b"1\n10 1\n100 100\n20 25\n200 25\n"
_COORDINATES = "\n\n Enter the first coordinate: \n\n\n Enter the second coordinate: \n"
SRS_TRANSCRIPT = (
    "\n\n\n\n tolvamere, ver 1.0,  November 28, 2007 \n\n by Ostrevane "
    "\n Email: ostrevane@example.com \n\n Select function:  1=SRS  2=PSD \n"
    "\n  fn(Hz) SRS(G)  \n\n (use tab or space between the entries)\n"
    "\n *** line 1 *** " + _COORDINATES + "\n\n *** line 2 *** " + _COORDINATES +
    "\n Intersection at:       50 Hz        25 G  \n\n\n Press any key to exit.\n"
).replace("\n", "\r\n").encode()

# The README's profile example on standard input, and the line of the
# installed tolvamere-profile's answer that gives its G rms.
PROFILE_INPUT = b"20,,\n80,0.04,+3\n350,0.04\n2000,,-3\n"
PROFILE_GRMS = b"G rms                      6.064 G\r\n"

UNINSTALL = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
INSTALLER_PRODUCTS = "Software\\Microsoft\\Installer\\Products\\"


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


# --- the Wine registry files, read as text ---------------------------------

_KEY = re.compile(r"^\[(.*)\] \d+$")
_VALUE = re.compile(r'^"((?:[^"\\]|\\.)*)"=(.*)$')


def _unquote(text):
    return re.sub(r"\\(.)", r"\1", text)


def registry(prefix):
    """Every key of the machine and user hives, as {path: {name: value}}:
    strings unquoted, dwords as numbers, anything else as written."""
    keys = {}
    for hive in ("system.reg", "user.reg"):
        values = None
        for line in (prefix / hive).read_text(encoding="utf-8", errors="replace").splitlines():
            key = _KEY.match(line)
            if key:
                values = keys.setdefault(_unquote(key.group(1)), {})
                continue
            value = _VALUE.match(line)
            if value and values is not None:
                raw = value.group(2)
                if raw.startswith('"') and raw.endswith('"'):
                    raw = _unquote(raw[1:-1])
                elif raw.startswith("dword:"):
                    raw = int(raw[6:], 16)
                values[_unquote(value.group(1))] = raw
    return keys


def packed_code(guid):
    """A product code as the installer writes it in key names: each of the
    first three groups reversed, then each byte's two digits swapped."""
    digits = guid.strip("{}").replace("-", "")
    rest = digits[16:]
    return (digits[7::-1] + digits[11:7:-1] + digits[15:11:-1] +
            "".join(rest[i + 1] + rest[i] for i in range(0, len(rest), 2)))


# --- shortcut files ----------------------------------------------------------

def shortcut(path):
    """The target, working folder and icon of a .lnk file: its link info's
    local path and its string data."""
    data = path.read_bytes()
    expect(data[:4] == b"L\0\0\0", f"{path} is not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x01:  # a target ID list: skipped
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x02:  # link info: the target's local path
        size, _, info_flags, _, base_offset = struct.unpack_from("<5I", data, at)
        if info_flags & 0x01:
            end = data.index(b"\0", at + base_offset)
            target = data[at + base_offset:end].decode("cp1252")
        at += size
    strings = {}
    wide = flags & 0x80
    for bit, name in ((0x04, "description"), (0x08, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            width = 2 if wide else 1
            raw = data[at:at + count * width]
            # Wine counts the terminating NUL in the length; Windows does not.
            strings[name] = raw.decode("utf-16-le" if wide else "cp1252").rstrip("\0")
            at += count * width
    return target, strings.get("working folder"), strings.get("icon")


# --- resources of a Windows program ------------------------------------------

def _version_strings(block, strings):
    """Walks a version resource block (length, value length, type, key,
    value, children, each aligned to four bytes) and collects its strings."""
    length, value_length, kind = struct.unpack_from("<3H", block, 0)
    key_end = 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[6:key_end].decode("utf-16-le")
    at = (key_end + 2 + 3) & ~3
    value = block[at:at + (value_length * 2 if kind == 1 else value_length)]
    if kind == 1 and value_length:
        strings[key] = value.decode("utf-16-le").rstrip("\0")
        at += value_length * 2
    else:
        at += value_length
    fixed = value if key == "VS_VERSION_INFO" else None
    at = (at + 3) & ~3
    while at < length:
        child_length = struct.unpack_from("<H", block, at)[0]
        if child_length == 0:
            break
        _version_strings(block[at:at + child_length], strings)
        at = (at + child_length + 3) & ~3
    return fixed


def icon_images(ico):
    """The images of an .ico file: {(width, height): bytes}."""
    count = struct.unpack_from("<H", ico, 4)[0]
    images = {}
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<4B2H2I", ico, 6 + 16 * i)
        images[(width or 256, height or 256)] = ico[offset:offset + size]
    return images


def check_resources(args):
    exe = Path(args.program)
    data = exe.read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    # A console program: started from the Start menu, it gets a console window.
    expect(struct.unpack_from("<H", data, pe + 24 + 68)[0] == 3,
           "the program is not a console program")

    version = subprocess.run(["wrestool", "--extract", "--raw", "--type=16", str(exe)],
                             capture_output=True, check=True, timeout=60).stdout
    expect(version, "no version resource")
    strings = {}
    fixed = _version_strings(version, strings)
    expect(fixed is not None and struct.unpack_from("<I", fixed, 0)[0] == 0xFEEF04BD,
           "the version resource has no fixed file information")
    numbers = [int(n) for n in args.version.split(".")] + [0, 0, 0]
    ms, ls = struct.unpack_from("<2I", fixed, 8)
    expect((ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF) == tuple(numbers[:4]),
           f"file version {ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}, not {args.version}")
    wanted = {"ProductName": "tolvamere", "FileVersion": args.version,
              "ProductVersion": args.version, "CompanyName": "Ostrevane",
              "OriginalFilename": "tolvamere.exe"}
    for name, value in wanted.items():
        expect(strings.get(name) == value, f"{name} is {strings.get(name)!r}, not {value!r}")
    expect(strings.get("FileDescription"), "no file description")
    expect(re.fullmatch(r"Copyright \(C\) \d{4}(-\d{4})? Ostrevane", strings.get("LegalCopyright", "")),
           f"copyright is {strings.get('LegalCopyright')!r}")

    icon = subprocess.run(["wrestool", "--extract", "--type=14", str(exe)],
                          capture_output=True, check=True, timeout=60).stdout
    images = icon_images(icon)
    expect(sorted(images) == [(16, 16), (32, 32), (48, 48), (256, 256)],
           f"icon sizes {sorted(images)}")
    expect(images == icon_images(Path(args.icon).read_bytes()),
           "the program's icon differs from the committed one")


def check_summary_time(args):
    """The script that pins an .msi's summary times for reproducible builds:
    on a copy of the package, both times read back as the time given, and
    nothing else in the file changes."""
    work = Path(args.work) / "summary_time"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    copy = work / "pinned.msi"
    shutil.copyfile(args.msi, copy)
    seconds = 1_000_000_000  # 2001-09-09 01:46:40 UTC
    script = Path(__file__).resolve().parent.parent / "cmake" / "msi-summary-time.py"
    subprocess.run([sys.executable, str(script), str(copy), str(seconds)], check=True, timeout=60)
    summary = subprocess.run(["msiinfo", "suminfo", str(copy)], capture_output=True, text=True,
                             check=True, timeout=60, env=dict(os.environ, TZ="UTC")).stdout
    for field in ("Created", "Last saved"):
        expect(f"{field}: Sun Sep  9 01:46:40 2001" in summary,
               f"{field} not pinned; the summary:\n{summary}")
    before, after = Path(args.msi).read_bytes(), copy.read_bytes()
    changed = sum(a != b for a, b in zip(before, after))
    expect(len(before) == len(after) and changed <= 16, f"{changed} bytes changed")


# --- Wine, in a prefix of the row's own ---------------------------------------

class prefix:
    def __init__(self, args, row):
        self.wine = args.wine
        self.wineserver = str(Path(args.wine).with_name("wineserver"))
        self.path = Path(args.work) / row
        shutil.rmtree(self.path, ignore_errors=True)
        self.path.parent.mkdir(parents=True, exist_ok=True)
        # Quiet, without the Mono and Gecko prompts, and without menu entries
        # written into the desktop of whoever runs the tests.
        self.env = dict(os.environ, WINEPREFIX=str(self.path), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")

    @property
    def user(self):
        """The profile folder of the user Wine runs as: named as that user,
        or the one profile beside Public."""
        users = self.path / "drive_c" / "users"
        named = users / getpass.getuser()
        if named.is_dir():
            return named
        others = [p for p in users.iterdir() if p.name != "Public"] if users.is_dir() else []
        expect(len(others) == 1, f"no single user profile in {users}: {others}")
        return others[0]

    def run(self, *argv, stdin=b""):
        """Runs a Windows command in a session of its own; returns its exit
        status (the low byte of the Windows one) and standard output, once
        Wine has written its registry back."""
        process = subprocess.Popen([self.wine, *argv], env=self.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            output, _ = process.communicate(stdin, timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            self.stop()
            raise Failure(f"{' '.join(argv)} did not end within {PATIENCE} s")
        subprocess.run([self.wineserver, "-w"], env=self.env, timeout=PATIENCE, check=False)
        return process.returncode, output

    def msiexec(self, *argv):
        return self.run("msiexec", *argv, "/qn")[0]

    def stop(self):
        subprocess.run([self.wineserver, "-k"], env=self.env, timeout=60, check=False)

    def unix(self, windows_path):
        expect(windows_path[:3].upper() == "C:\\", f"{windows_path} is not on drive C")
        return self.path / "drive_c" / windows_path[3:].replace("\\", "/")

    def windows(self, path):
        return "C:\\" + str(path.relative_to(self.path / "drive_c")).replace("/", "\\")

    # Where the installer puts things for this user.
    def install_folder(self):
        return self.user / "AppData" / "Local" / "Programs" / "tolvamere"

    def shortcut(self):
        return self.user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / \
            "Programs" / "tolvamere.lnk"

    def entries(self):
        """Entries named tolvamere in the list of installed programs:
        {product code: values}, with the icon the list shows."""
        keys = registry(self.path)
        found = {}
        for path, values in keys.items():
            if path.startswith(UNINSTALL) and values.get("DisplayName") == "tolvamere":
                code = path[len(UNINSTALL):]
                product = keys.get(INSTALLER_PRODUCTS + packed_code(code), {})
                found[code] = dict(values, ProductIcon=product.get("ProductIcon"))
        return found


def check_installed(wine, args, version):
    """One copy of `version`: the programs, the shortcut to the calculator,
    the folder on the user's PATH and one entry."""
    folder = wine.install_folder()
    expect(folder.is_dir(), f"no {folder}")
    expect(sorted(p.name for p in folder.iterdir()) == ["tolvamere-profile.exe", "tolvamere.exe"],
           f"the program's folder holds {sorted(p.name for p in folder.iterdir())}")
    copies = [p for p in (wine.path / "drive_c").rglob("tolvamere.exe")]
    expect(copies == [folder / "tolvamere.exe"], f"copies of the program: {copies}")
    expect((folder / "tolvamere.exe").read_bytes() == Path(args.program).read_bytes(),
           "the installed program is not the one packaged")
    expect((folder / "tolvamere-profile.exe").read_bytes() == Path(args.tool).read_bytes(),
           "the installed tolvamere-profile is not the one packaged")
    path = registry(wine.path).get("Environment", {}).get("PATH", "")
    entries = [entry.rstrip("\\") for entry in path.split(";")]
    count = entries.count(wine.windows(folder))
    expect(count == 1, f"the user's PATH holds the program's folder {count} times: {path!r}")

    expect(wine.shortcut().is_file(), f"no shortcut {wine.shortcut()}")
    target, working_folder, icon = shortcut(wine.shortcut())
    expect(target == wine.windows(folder / "tolvamere.exe"), f"the shortcut starts {target}")
    expect(working_folder and working_folder.rstrip("\\") == wine.windows(folder),
           f"the shortcut starts in {working_folder}")
    expect(icon and wine.unix(icon).read_bytes() == Path(args.icon).read_bytes(),
           f"the shortcut's icon {icon} is not the program's")

    entries = wine.entries()
    expect(len(entries) == 1, f"{len(entries)} entries in the list of installed programs")
    entry = next(iter(entries.values()))
    expect(entry.get("DisplayVersion") == version, f"the entry's version is {entry.get('DisplayVersion')}")
    expect(entry.get("Publisher") == "Ostrevane", f"the entry's publisher is {entry.get('Publisher')}")
    expect(entry.get("ProductIcon") and
           wine.unix(entry["ProductIcon"]).read_bytes() == Path(args.icon).read_bytes(),
           f"the entry's icon {entry.get('ProductIcon')} is not the program's")


def check_install(args):
    wine = prefix(args, "install")
    try:
        status = wine.msiexec("/i", wine_path(args.msi))
        expect(status == 0, f"msiexec /i exited with status {status}")
        check_installed(wine, args, args.version)
        status, output = wine.run(wine.windows(wine.install_folder() / "tolvamere.exe"),
                                  stdin=SRS_INPUT)
        expect(output == SRS_TRANSCRIPT,
               f"the installed program wrote {output!r}, not {SRS_TRANSCRIPT!r}")
        expect(status == 1, f"the installed program exited with status {status}, not 1")
        status, output = wine.run(wine.windows(wine.install_folder() / "tolvamere-profile.exe"),
                                  "show", "-", stdin=PROFILE_INPUT)
        expect(PROFILE_GRMS in output, f"the installed tolvamere-profile wrote {output!r}")
        expect(status == 0, f"the installed tolvamere-profile exited with status {status}, not 0")
    finally:
        wine.stop()


def check_upgrade(args):
    wine = prefix(args, "upgrade")
    try:
        status = wine.msiexec("/i", wine_path(args.previous_msi))
        expect(status == 0, f"msiexec /i of the older version exited with status {status}")
        older = [e.get("DisplayVersion") for e in wine.entries().values()]
        expect(older != [args.version] and len(older) == 1, f"before the upgrade: {older}")
        status = wine.msiexec("/i", wine_path(args.msi))
        expect(status == 0, f"msiexec /i of the newer version exited with status {status}")
        check_installed(wine, args, args.version)
        # The older package over the newer one: refused, and nothing changes.
        status = wine.msiexec("/i", wine_path(args.previous_msi))
        expect(status != 0, "the older version installed over the newer one")
        check_installed(wine, args, args.version)
    finally:
        wine.stop()


def files_and_registry(wine):
    files = {p.relative_to(wine.path) for p in (wine.path / "drive_c" / "users").rglob("*")}
    return files, {path for path in registry(wine.path)}


def check_uninstall(args):
    wine = prefix(args, "uninstall")
    try:
        # Wine makes the prefix on its first command: a harmless one, so that
        # the state before the install can be taken.
        wine.run("cmd", "/c", "exit")
        files, keys = files_and_registry(wine)
        status = wine.msiexec("/i", wine_path(args.msi))
        expect(status == 0, f"msiexec /i exited with status {status}")
        expect(wine.install_folder().is_dir(), "nothing installed")
        status = wine.msiexec("/x", wine_path(args.msi))
        expect(status == 0, f"msiexec /x exited with status {status}")
        files_after, keys_after = files_and_registry(wine)
        # Windows Installer's own folder for the icons of the products it
        # installs stays, empty, as it does on Windows.
        own = wine.user / "AppData" / "Roaming" / "Microsoft" / "Installer"
        if own.is_dir() and not any(own.iterdir()):
            files_after.discard(own.relative_to(wine.path))
        left = sorted(str(p) for p in files_after - files)
        expect(not left, f"left behind: {left}")
        expect(not wine.entries(), "the entry is still in the list of installed programs")
        left = sorted(k for k in keys_after - keys if "tolvamere" in k.lower() or
                      "ostrevane" in k.lower())
        expect(not left, f"registry keys left behind: {left}")
        text = "".join((wine.path / hive).read_text(errors="replace").lower()
                       for hive in ("system.reg", "user.reg"))
        expect("tolvamere" not in text, "the registry still names tolvamere")
    finally:
        wine.stop()


def wine_path(path):
    """A Linux path as Wine's drive Z: shows it."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


ROWS = {
    "exe_resources": check_resources,
    "summary_time": check_summary_time,
    "install": check_install,
    "upgrade": check_upgrade,
    "uninstall": check_uninstall,
}


def main():
    if sys.argv[1:] == ["--rows"]:
        print(";".join(ROWS), end="")
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("row", choices=ROWS)
    for option in ("--wine", "--work", "--msi", "--previous-msi", "--program", "--tool", "--icon",
                   "--version"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    try:
        ROWS[args.row](args)
    except Failure as failure:
        print(f"{args.row}: FAILED: {failure} (the row's files stay in {Path(args.work) / args.row})")
        sys.exit(1)
    # A Wine prefix takes some 700 MB: one that showed nothing wrong goes.
    shutil.rmtree(Path(args.work) / args.row, ignore_errors=True)
    print(f"{args.row}: passed")


if __name__ == "__main__":
    main()
