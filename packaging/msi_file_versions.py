#!/usr/bin/env python3
"""Fills the Version column of an MSI's File table from each program file's own version
resource (the controls, devicebridge.exe), so the installer's file versioning and
inventory tools see its FileVersion. Files without one (pages, scripts) keep none.

msi_file_versions.py <file.msi> <folder the files were taken from>
(wixl leaves the column empty; msitools' msibuild updates it in place)"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_version  # noqa: E402


def file_rows(msi):
    """(File key, file name) of every row of the File table."""
    text = subprocess.run(['msiinfo', 'export', msi, 'File'], check=True, capture_output=True,
                          text=True).stdout
    # The export starts with the column names, their types and the table's key.
    rows = [line.rstrip('\r').split('\t') for line in text.splitlines()[3:] if line]
    return [(r[0], r[2].split('|')[-1]) for r in rows]


# The files that carry a version resource, by their ending.
VERSIONED = ('.ocx', '.dll', '.exe')


def main():
    msi, folder = sys.argv[1], sys.argv[2]
    for key, name in file_rows(msi):
        if not name.lower().endswith(VERSIONED):
            continue
        with open(os.path.join(folder, name), 'rb') as f:
            version = '.'.join(str(n) for n in pe_version.file_version(f.read()))
        query = "UPDATE `File` SET `Version` = '%s' WHERE `File` = '%s'" % (version, key)
        subprocess.run(['msibuild', msi, '-q', query], check=True)


if __name__ == '__main__':
    main()
