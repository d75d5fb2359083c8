#!/usr/bin/env python3
"""Writes a release's notes: the section of CHANGELOG.md headed "## <version>".

release_notes.py --changelog CHANGELOG.md --version 1.0.0 --out RELEASE-NOTES.md
Fails when the changelog has no section for the version, so no release goes out with
notes of another one.
"""
import argparse
import re
import sys

HEADING = re.compile(r'^## +(\S+)')


def section(changelog, version):
    """The lines of the version's section, its heading first, or None."""
    lines, taking = [], False
    for line in changelog.splitlines():
        heading = HEADING.match(line)
        if heading:
            if taking:
                break
            taking = heading.group(1) == version
        if taking:
            lines.append(line)
    return lines or None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--changelog', required=True)
    ap.add_argument('--version', required=True)
    ap.add_argument('--out', required=True)
    a = ap.parse_args()
    with open(a.changelog, encoding='utf-8') as f:
        lines = section(f.read(), a.version)
    if lines is None:
        sys.exit(f'release_notes: {a.changelog} has no section "## {a.version}"')
    while lines[-1].strip() == '':
        lines.pop()
    with open(a.out, 'w', encoding='utf-8', newline='\n') as f:
        f.write(f'# Device Controls {a.version}: release notes\n\n')
        f.write('\n'.join(lines[1:]).strip('\n') + '\n')


if __name__ == '__main__':
    main()
