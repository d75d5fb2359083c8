#!/usr/bin/env python3
"""The release ledger (releases.tsv at the root of the tree): which file version each
control carried in each release of the suite, and the SHA-256 of its DLL as released.

release_ledger.py check [--pending <release>]
    the ledger's rules, and the pages' and docs' codebase="<Name>.cab#version=a,b,c,d"
    against the current numbers (--pending: that release may lack its hashes yet)
release_ledger.py releases          the releases made, oldest first
release_ledger.py current [--release <release>]
    <control> TAB <a,b,c,d> of the last (or that) release
release_ledger.py changed --release <release> --built <file>
    the controls whose DLL (in any architecture) is not the one <release> recorded
release_ledger.py append --release <release> [--raise <control>...]
    the rows of a new release: every control at its current number, the fourth field
    raised by one for the named ones; their hashes are "-" until `record`
release_ledger.py record --release <release> --built <file>
    the hashes of the new release's DLLs, once each carries its row's file version
release_ledger.py verify --built <file>
    each DLL carries its control's current file version
release_ledger.py pages [--write]
    checks (or rewrites) the #version of every codebase in examples/*.html and docs/*.md

A --built file has a line "<control> TAB <arch> TAB <path of the DLL>" a DLL.
"""

import argparse
import collections
import glob
import hashlib
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import controls  # noqa: E402
import pe_version  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
HEADER = ['release', 'control', 'arch', 'fileversion', 'sha256']
# The rows the first release starts from: there are no earlier bytes to compare with.
START = '-'
NO_HASH = '-'
ARCH_OF_PLATFORM = {'win32': 'x86', 'win64': 'x64'}
VERSION = re.compile(r'^(\d+)\.(\d+)\.(\d+)\.(\d+)$')
SHA256 = re.compile(r'^[0-9a-f]{64}$')
CODEBASE = re.compile(r'codebase="([A-Za-z0-9_]+)\.cab(?:#version=([^"]*))?"')

Row = collections.namedtuple('Row', 'release control arch version sha256')


class LedgerError(Exception):
    pass


def version_text(version, separator='.'):
    return separator.join(str(n) for n in version)


def parse_version(text, where):
    match = VERSION.match(text)
    if not match or any(int(n) > 65535 for n in match.groups()):
        raise LedgerError(where + 'the file version %r is not a.b.c.d (each 0 to 65535)' % text)
    return tuple(int(n) for n in match.groups())


def expected_arches(table):
    """{control: set of arches} the suite builds, from controls.tsv's platforms."""
    return {c.name: {ARCH_OF_PLATFORM[p] for p in c.platforms.split(',')} for c in table}


def read(path, table, pending=None):
    """The rows of the ledger, checked. The rows come in runs of one release each, oldest
    first; a release has one run. A run of starting rows ("-") gives the numbers of
    controls that have no rows yet (the suite's first ones at the top, a control added
    later where it was added); a release's run names every control that has rows before
    it. A run names each of its controls in each architecture the control is built for
    (controls.tsv) once, with one number for both; a control's number never falls; every
    release row has its DLL's hash except those of `pending`; in the end every control of
    controls.tsv has rows."""
    rows, header = [], None
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            where = '%s line %d: ' % (os.path.basename(path), number)
            cells = line.split('\t')
            if header is None:
                if cells != HEADER:
                    raise LedgerError(where + 'the header must be ' + ' '.join(HEADER))
                header = cells
                continue
            if len(cells) != len(HEADER) or not all(cells):
                raise LedgerError(where + 'a row has %d cells, all filled' % len(HEADER))
            release, control, arch, version, sha256 = cells
            row = Row(release, control, arch, parse_version(version, where), sha256)
            if release == START or release == pending:
                if sha256 != NO_HASH and not SHA256.match(sha256):
                    raise LedgerError(where + 'the hash is "-" or a SHA-256 in lower-case hex')
            elif not SHA256.match(sha256):
                raise LedgerError(where + 'release %s has no SHA-256 of %s (%s)' % (release, control, arch))
            rows.append((where, row))
    if header is None:
        raise LedgerError(os.path.basename(path) + ': no header line')
    name = os.path.basename(path)
    wanted = expected_arches(table)
    runs = []  # [release, first row's where, {(control, arch): row}]
    for where, row in rows:
        if not runs or runs[-1][0] != row.release:
            if row.release != START and any(r[0] == row.release for r in runs):
                raise LedgerError(where + 'the rows of %s must stand together' % row.release)
            runs.append([row.release, where, {}])
        run = runs[-1][2]
        if row.control not in wanted or row.arch not in wanted[row.control]:
            raise LedgerError(where + '%s is not a control built for %s (controls.tsv)' % (row.control, row.arch))
        if (row.control, row.arch) in run:
            raise LedgerError(where + '%s %s is listed twice in %s' % (row.control, row.arch, row.release))
        run[(row.control, row.arch)] = row
    previous = {}
    for release, where, run in runs:
        named = sorted({control for control, _ in run})
        if release == START:
            again = [c for c in named if c in previous]
            if again:
                raise LedgerError(where + 'starting rows of %s, which has rows already' % ', '.join(again))
        else:
            missing = [c for c in previous if c not in named]
            unknown = [c for c in named if c not in previous]
            if missing:
                raise LedgerError('%s: release %s has no rows of %s' % (name, release, ', '.join(missing)))
            if unknown:
                raise LedgerError('%s: release %s names %s, which has no starting rows before it' % (
                    name, release, ', '.join(unknown)))
        for control in named:
            missing = sorted(a for a in wanted[control] if (control, a) not in run)
            if missing:
                raise LedgerError('%s: release %s has no row of %s for %s' % (
                    name, release, control, ', '.join(missing)))
            versions = {run[(control, a)].version for a in wanted[control]}
            if len(versions) != 1:
                raise LedgerError('%s: release %s gives %s two numbers (%s); both architectures share one' % (
                    name, release, control, ' and '.join(sorted(map(version_text, versions)))))
            version = versions.pop()
            if control in previous and version < previous[control]:
                raise LedgerError('%s: release %s lowers %s from %s to %s' % (
                    name, release, control, version_text(previous[control]), version_text(version)))
            previous[control] = version
    unlisted = [c for c in wanted if c not in previous]
    if unlisted:
        raise LedgerError('%s: no rows of %s (a new control starts with rows of release "-")' % (
            name, ', '.join(unlisted)))
    return [row for _, row in rows]


def releases(rows):
    """The releases made, oldest first (the starting rows are none)."""
    return list(collections.OrderedDict.fromkeys(r.release for r in rows if r.release != START))


def numbers(rows, release=None):
    """{control: version}: each control's number as its last row gives it, or as
    `release` gave it."""
    found = {}
    for r in rows:
        if release is None or r.release == release:
            found[r.control] = r.version
    if not found:
        raise LedgerError('the ledger has no release %s' % release)
    return found


def raised(current, changed):
    """The next release's numbers: the fourth field of each changed control one up."""
    return {c: v[:3] + (v[3] + 1,) if c in changed else v for c, v in current.items()}


def read_built(path):
    """[(control, arch, path)] of a --built file."""
    built = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.strip():
                control, arch, dll = line.rstrip('\n').split('\t')
                built.append((control, arch, dll))
    return built


def sha256_of(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def changed_controls(rows, release, built):
    """The controls some DLL of which differs from the one `release` recorded (a control
    that is newer than the release has nothing to differ from)."""
    recorded = {(r.control, r.arch): r.sha256 for r in rows if r.release == release}
    return sorted({control for control, arch, dll in built
                   if (control, arch) in recorded and recorded[(control, arch)] != sha256_of(dll)})


def check_built(rows_by_key, built, what):
    """Each DLL carries the file version of its row; problems as a list of lines."""
    problems = []
    for control, arch, dll in built:
        row = rows_by_key.get((control, arch))
        if row is None:
            problems.append('%s (%s %s) has no row in %s' % (dll, control, arch, what))
            continue
        if not os.path.exists(dll):
            problems.append('%s is missing (build first)' % dll)
            continue
        with open(dll, 'rb') as f:
            carried = pe_version.file_version(f.read())
        if carried != row.version:
            problems.append('%s carries %s, but %s gives %s %s' % (
                dll, version_text(carried), what, control, version_text(row.version)))
    return problems


def page_files(root):
    return sorted(glob.glob(os.path.join(root, 'examples', '*.html')) +
                  glob.glob(os.path.join(root, 'docs', '*.md')))


def pages(root, current, write=False):
    """Checks that every codebase="<Name>.cab#version=a,b,c,d" of the example pages and
    the docs names a control and its current number, and that each control's page and
    doc (examples/<name>.html, docs/<name>.md) has one; with `write`, sets the numbers
    first. Problems as a list of lines."""
    problems = []
    for path in page_files(root):
        with open(path, encoding='utf-8') as f:
            text = f.read()
        shown = os.path.relpath(path, root)

        def current_codebase(match):
            name = match.group(1)
            if name not in current:
                return match.group(0)
            return 'codebase="%s.cab#version=%s"' % (name, version_text(current[name], ','))

        if write:
            updated = CODEBASE.sub(current_codebase, text)
            if updated != text:
                with open(path, 'w', encoding='utf-8', newline='') as f:
                    f.write(updated)
                text = updated
        for match in CODEBASE.finditer(text):
            name, version = match.groups()
            line = text.count('\n', 0, match.start()) + 1
            if name not in current:
                problems.append('%s line %d: %s.cab is no control of the suite' % (shown, line, name))
            elif version is None:
                problems.append('%s line %d: %s.cab has no #version=%s' % (
                    shown, line, name, version_text(current[name], ',')))
            elif version != version_text(current[name], ','):
                problems.append('%s line %d: %s.cab#version=%s, but the ledger gives %s' % (
                    shown, line, name, version, version_text(current[name], ',')))
    for name in current:
        for folder, ext in (('examples', 'html'), ('docs', 'md')):
            path = os.path.join(root, folder, '%s.%s' % (name.lower(), ext))
            if not os.path.exists(path):
                continue
            with open(path, encoding='utf-8') as f:
                if not any(m.group(1) == name for m in CODEBASE.finditer(f.read())):
                    problems.append('%s/%s.%s has no codebase="%s.cab#version=..."' % (
                        folder, name.lower(), ext, name))
    return problems


def write_rows(path, new_rows):
    with open(path, 'a', encoding='utf-8', newline='\n') as f:
        for r in new_rows:
            f.write('\t'.join([r.release, r.control, r.arch, version_text(r.version), r.sha256]) + '\n')


def record(path, release, hashes):
    """Fills the hashes of `release`'s rows in place."""
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for i, line in enumerate(lines):
        cells = line.split('\t')
        if len(cells) == len(HEADER) and cells[0] == release and (cells[1], cells[2]) in hashes:
            cells[4] = hashes[(cells[1], cells[2])]
            lines[i] = '\t'.join(cells)
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('command', choices=['check', 'releases', 'current', 'changed', 'append', 'record',
                                        'verify', 'pages'])
    ap.add_argument('--ledger', default=os.path.join(ROOT, 'releases.tsv'))
    ap.add_argument('--root', default=ROOT, help='the tree whose examples/ and docs/ are checked')
    ap.add_argument('--release')
    ap.add_argument('--pending')
    ap.add_argument('--built')
    ap.add_argument('--raise', dest='raise_', nargs='*', default=[])
    ap.add_argument('--write', action='store_true')
    a = ap.parse_args()
    table = controls.table()
    pending = a.pending or (a.release if a.command == 'record' else None)
    try:
        rows = read(a.ledger, table, pending)
        if a.command == 'check':
            problems = pages(a.root, numbers(rows))
        elif a.command == 'releases':
            print('\n'.join(releases(rows)))
            return
        elif a.command == 'current':
            for control, version in numbers(rows, a.release).items():
                print('%s\t%s' % (control, version_text(version, ',')))
            return
        elif a.command == 'changed':
            built = read_built(a.built)
            recorded = {(r.control, r.arch): r.sha256 for r in rows if r.release == a.release}
            for control, arch, dll in built:
                found = sha256_of(dll)
                if (control, arch) in recorded and recorded[(control, arch)] != found:
                    # Which DLL differs, for whoever has to tell a change from a build that is not
                    # reproducible.
                    print('%s: %s, %s recorded %s' % (dll, found, a.release, recorded[(control, arch)]),
                          file=sys.stderr)
            print('\n'.join(changed_controls(rows, a.release, built)))
            return
        elif a.command == 'append':
            if a.release in releases(rows) or a.release in (None, START):
                raise LedgerError('%s is no new release' % a.release)
            unknown = set(a.raise_) - set(numbers(rows))
            if unknown:
                raise LedgerError('no control %s' % ', '.join(sorted(unknown)))
            next_numbers = raised(numbers(rows), set(a.raise_))
            write_rows(a.ledger, [Row(a.release, c.name, arch, next_numbers[c.name], NO_HASH)
                                  for c in table for arch in sorted(expected_arches([c])[c.name], reverse=True)])
            read(a.ledger, table, a.release)
            return
        elif a.command == 'record':
            built = read_built(a.built)
            mine = {(r.control, r.arch): r for r in rows if r.release == a.release}
            problems = check_built(mine, built, 'release ' + a.release)
            if not problems:
                record(a.ledger, a.release, {(c, arch): sha256_of(dll) for c, arch, dll in built})
                read(a.ledger, table)
        elif a.command == 'verify':
            mine = {(r.control, r.arch): r for r in rows}  # each one's last row
            problems = check_built(mine, read_built(a.built), 'the ledger')
        else:
            problems = pages(a.root, numbers(rows), write=a.write)
    except LedgerError as e:
        sys.exit('release_ledger: %s' % e)
    if problems:
        sys.exit('release_ledger: ' + '\nrelease_ledger: '.join(problems))


if __name__ == '__main__':
    main()
