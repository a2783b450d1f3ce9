#!/usr/bin/env python3
"""Puts the installed programs' folder on the user's PATH, in an installer
that wixl built: wixl has no Environment element, so the Environment table
and the two standard actions that apply it are added afterwards, with
msibuild. The folder joins the end of the user's PATH on install and leaves
it on uninstall; a PATH the user did not have is made, and goes again.

Usage: msi-user-path.py MSI COMPONENT   (the component that owns the entry)
"""
import subprocess
import sys
import tempfile
from pathlib import Path


def main():
    msi, component = sys.argv[1:3]
    sequence = subprocess.run(["msiinfo", "export", msi, "InstallExecuteSequence"],
                              capture_output=True, text=True, check=True, timeout=60).stdout
    newline = "\r\n" if "\r\n" in sequence else "\n"
    # Windows Installer's own sequence numbers for these two actions: the old
    # entry goes before files are removed, the new one after they are written.
    sequence += newline.join(["RemoveEnvironmentStrings\t\t3300",
                              "WriteEnvironmentStrings\t\t5200", ""])
    # The name's prefixes: '=' writes the variable on install, '-' takes the
    # entry out on uninstall, no '*': the user's variable, not the system's.
    # "[~];" before the value appends it to what PATH already holds.
    environment = newline.join(["Environment\tName\tValue\tComponent_",
                                "s72\tl255\tL255\ts72",
                                "Environment\tEnvironment",
                                f"UserPath\t=-PATH\t[~];[INSTALLDIR]\t{component}", ""])
    with tempfile.TemporaryDirectory() as work:
        for name, text in (("Environment.idt", environment),
                           ("InstallExecuteSequence.idt", sequence)):
            table = Path(work) / name
            table.write_text(text, newline="")
            subprocess.run(["msibuild", msi, "-i", str(table)], check=True, timeout=60)


if __name__ == "__main__":
    main()
