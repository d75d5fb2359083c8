"""The suite's list of controls (controls.tsv at the root of the tree), as the packaging
steps and the scripts read it.

python3 controls.py [--platform win32|win64] <column>...
python3 controls.py --suite <key>
    prints that entry of the suite's own table (suite.tsv beside controls.tsv)

python3 controls.py [--platform win32|win64] <column>...
    prints those columns of every row (of the rows built for that Windows preset),
    TAB-separated. Besides the file's columns there are
      dll           the DLL's file name: <name>.ocx
      build_folder  where the build makes it, under build/win32 and build/win64:
                    <folder>/win (its stand-ins are made there too)"""

import collections
import os
import sys

COLUMNS = 'name folder progid clsid libid tlbversion simulator platforms standins quickcall waits'
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'controls.tsv')
# The suite as one product: its maker, support page and contact, one key and value a line.
SUITE = os.path.join(os.path.dirname(TABLE), 'suite.tsv')
SUITE_KEYS = ('manufacturer', 'supporturl', 'contact', 'copyright')


class Control(collections.namedtuple('Control', COLUMNS)):
    __slots__ = ()

    @property
    def dll(self):
        return self.name + '.ocx'

    @property
    def build_folder(self):
        return self.folder + '/win'

    def built_for(self, platform):
        return platform in self.platforms.split(',')


def _data_lines(path):
    """(where, cells) of each line of a TAB-separated table that is not blank or a comment;
    `where` names the file and the line for a message."""
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line and not line.startswith('#'):
                yield '%s line %d: ' % (os.path.basename(path), number), line.split('\t')


def table():
    """Every row, checked as the build and the tests check it."""
    rows, names, header = [], set(), None
    for where, cells in _data_lines(TABLE):
        if header is None:
            header = cells
            if header != list(Control._fields):
                sys.exit(where + 'the header must be %s' % '\t'.join(Control._fields))
            continue
        if len(cells) != len(header):
            sys.exit(where + '%d cells, not %d' % (len(cells), len(header)))
        for column, cell in zip(header, cells):
            if not cell:
                sys.exit(where + 'the %s cell is empty' % column)
        if cells[0] in names:
            sys.exit(where + '%s is listed twice' % cells[0])
        names.add(cells[0])
        rows.append(Control(*cells))
    if header is None:
        sys.exit('controls.tsv: no header line')
    return rows


def suite():
    """{key: value} of suite.tsv; every key of SUITE_KEYS once, no other."""
    entries = {}
    for where, cells in _data_lines(SUITE):
        if len(cells) != 2 or not cells[1]:
            sys.exit(where + 'a key and its value, TAB-separated')
        if cells[0] not in SUITE_KEYS:
            sys.exit(where + 'unknown key %s (the keys are %s)' % (cells[0], ', '.join(SUITE_KEYS)))
        if cells[0] in entries:
            sys.exit(where + '%s is given twice' % cells[0])
        entries[cells[0]] = cells[1]
    missing = [k for k in SUITE_KEYS if k not in entries]
    if missing:
        sys.exit('suite.tsv: no %s' % ', '.join(missing))
    return entries


if __name__ == '__main__':
    args = sys.argv[1:]
    if args[:1] == ['--suite']:
        print(suite()[args[1]])
        sys.exit(0)
    platform = None
    if args[:1] == ['--platform']:
        platform, args = args[1], args[2:]
    for c in table():
        if platform is None or c.built_for(platform):
            print('\t'.join(getattr(c, col) for col in args))
