#!/usr/bin/env python3
"""The release ledger's rules and steps (packaging/release_ledger.py) on small ledgers,
DLL stand-ins and pages of their own, for a suite of two controls: Alpha built for both
architectures, Beta for x86 only."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import controls  # noqa: E402
import release_ledger as rl  # noqa: E402


def control(name, platforms):
    cells = dict.fromkeys(controls.Control._fields, '-')
    cells.update(name=name, folder=name.lower(), platforms=platforms)
    return controls.Control(**cells)


TABLE = [control('Alpha', 'win32,win64'), control('Beta', 'win32')]
HEADER = 'release\tcontrol\tarch\tfileversion\tsha256\n'
H1, H2, H3 = 'a' * 64, 'b' * 64, 'c' * 64
START = ('-\tAlpha\tx86\t1.0.0.1\t-\n-\tAlpha\tx64\t1.0.0.1\t-\n'
         '-\tBeta\tx86\t1.0.0.0\t-\n')
R100 = ('1.0.0\tAlpha\tx86\t1.0.0.1\t%s\n1.0.0\tAlpha\tx64\t1.0.0.1\t%s\n'
        '1.0.0\tBeta\tx86\t1.0.0.0\t%s\n' % (H1, H2, H3))


def dll_bytes(version, filler=b''):
    """Enough of a DLL for pe_version.file_version: VS_FIXEDFILEINFO's signature, its
    structure version and the file version's two words."""
    a, b, c, d = version
    return b'MZ' + filler + rl.pe_version.FIXED_SIGNATURE + struct.pack('<III', 0x10000, a << 16 | b, c << 16 | d)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text, mode='w'):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, mode) as f:
            f.write(text)
        return path

    def ledger(self, body):
        return self.write('releases.tsv', '# a comment\n' + HEADER + body)


class LedgerRules(Scratch):
    def test_refused_ledgers_name_what_is_wrong(self):
        cases = [
            ('both arches differ', START.replace('x64\t1.0.0.1', 'x64\t1.0.0.2'), 'two numbers'),
            ('an arch is missing', START.replace('-\tAlpha\tx64\t1.0.0.1\t-\n', ''), 'no row of Alpha for x64'),
            ('a control twice', START + '-\tBeta\tx86\t1.0.0.0\t-\n', 'listed twice'),
            ('an arch not built', START + '-\tBeta\tx64\t1.0.0.0\t-\n', 'not a control built for x64'),
            ('an unknown control', START + '-\tGamma\tx86\t1.0.0.0\t-\n', 'Gamma is not a control'),
            ('a number falls', START + R100.replace('1.0.0.1\t', '1.0.0.0\t'), 'lowers Alpha from 1.0.0.1 to 1.0.0.0'),
            ('a release without a hash', START + R100.replace(H3, '-'), 'no SHA-256 of Beta'),
            ('a short version', START.replace('1.0.0.0', '1.0'), "'1.0' is not a.b.c.d"),
            ('a field over 65535', START.replace('1.0.0.0', '1.0.0.65536'), 'is not a.b.c.d'),
            ('rows apart', START + R100.replace('1.0.0\tBeta', '1.0.1\tBeta') + R100.splitlines(True)[2],
             'must stand together'),
            ('a release before any starting rows', R100 + START, 'has no starting rows before it'),
            ('starting rows twice', START + R100 + START.splitlines(True)[2], 'starting rows of Beta, which has rows'),
            ('a release without a control', START + ''.join(R100.splitlines(True)[:2]), 'has no rows of Beta'),
            ('a control with no rows', ''.join(START.splitlines(True)[:2]), 'no rows of Beta'),
        ]
        for what, body, message in cases:
            with self.subTest(what):
                with self.assertRaises(rl.LedgerError) as caught:
                    rl.read(self.ledger(body), TABLE)
                self.assertIn(message, str(caught.exception))

    def test_a_header_of_other_columns_is_refused(self):
        path = self.write('releases.tsv', 'release\tcontrol\tarch\tversion\tsha256\n' + START)
        with self.assertRaisesRegex(rl.LedgerError, 'the header must be'):
            rl.read(path, TABLE)

    def test_the_pending_release_may_lack_its_hashes(self):
        body = START + R100.replace(H1, '-').replace(H2, '-').replace(H3, '-')
        rows = rl.read(self.ledger(body), TABLE, pending='1.0.0')
        self.assertEqual(rl.releases(rows), ['1.0.0'])

    def test_current_numbers_are_the_last_release_s(self):
        later = R100.replace('1.0.0\t', '1.0.1\t').replace('Alpha\tx86\t1.0.0.1', 'Alpha\tx86\t1.0.0.2') \
                    .replace('Alpha\tx64\t1.0.0.1', 'Alpha\tx64\t1.0.0.2')
        rows = rl.read(self.ledger(START + R100 + later), TABLE)
        self.assertEqual(rl.releases(rows), ['1.0.0', '1.0.1'])
        self.assertEqual(rl.numbers(rows), {'Alpha': (1, 0, 0, 2), 'Beta': (1, 0, 0, 0)})
        self.assertEqual(rl.numbers(rows, '1.0.0'), {'Alpha': (1, 0, 0, 1), 'Beta': (1, 0, 0, 0)})
        self.assertEqual(rl.numbers(rl.read(self.ledger(START), TABLE)), {'Alpha': (1, 0, 0, 1), 'Beta': (1, 0, 0, 0)})
        with self.assertRaisesRegex(rl.LedgerError, 'no release 9.9.9'):
            rl.numbers(rows, '9.9.9')


    def test_a_control_added_later_starts_where_it_is_added(self):
        alpha_only = ''.join(START.splitlines(True)[:2]) + ''.join(R100.splitlines(True)[:2])
        rows = rl.read(self.ledger(alpha_only + START.splitlines(True)[2]), TABLE)
        self.assertEqual(rl.numbers(rows), {'Alpha': (1, 0, 0, 1), 'Beta': (1, 0, 0, 0)})
        self.assertEqual(rl.numbers(rows, '1.0.0'), {'Alpha': (1, 0, 0, 1)})
        beta = self.write('Beta.ocx', b'beta', 'wb')
        self.assertEqual(rl.changed_controls(rows, '1.0.0', [('Beta', 'x86', beta)]), [])


class ReleaseSteps(Scratch):
    def test_only_the_fourth_field_of_a_changed_control_rises(self):
        current = {'Alpha': (1, 0, 0, 1), 'Beta': (2, 3, 4, 9)}
        self.assertEqual(rl.raised(current, {'Beta'}), {'Alpha': (1, 0, 0, 1), 'Beta': (2, 3, 4, 10)})
        self.assertEqual(rl.raised(current, set()), current)

    def test_a_control_changed_in_one_arch_has_changed(self):
        alpha86 = self.write('x86/Alpha.ocx', b'alpha 32', 'wb')
        alpha64 = self.write('x64/Alpha.ocx', b'alpha 64', 'wb')
        beta86 = self.write('x86/Beta.ocx', b'beta 32', 'wb')
        recorded = START + R100.replace(H1, rl.sha256_of(alpha86)).replace(H3, rl.sha256_of(beta86)) \
                                .replace(H2, rl.sha256_of(alpha64))
        rows = rl.read(self.ledger(recorded), TABLE)
        built = [('Alpha', 'x86', alpha86), ('Alpha', 'x64', alpha64), ('Beta', 'x86', beta86)]
        self.assertEqual(rl.changed_controls(rows, '1.0.0', built), [])
        self.write('x64/Alpha.ocx', b'alpha 64, mended', 'wb')
        self.assertEqual(rl.changed_controls(rows, '1.0.0', built), ['Alpha'])

    def test_a_dll_must_carry_its_row_s_number(self):
        rows = rl.read(self.ledger(START), TABLE)
        by_key = {(r.control, r.arch): r for r in rows}
        good = self.write('Alpha.ocx', dll_bytes((1, 0, 0, 1), b'\0' * 7), 'wb')
        old = self.write('Beta.ocx', dll_bytes((0, 9, 0, 0)), 'wb')
        gone = os.path.join(self.root, 'x64', 'Alpha.ocx')
        problems = rl.check_built(by_key, [('Alpha', 'x86', good), ('Beta', 'x86', old), ('Beta', 'x64', old),
                                           ('Alpha', 'x64', gone)], 'the ledger')
        self.assertEqual(len(problems), 3, problems)
        self.assertIn('carries 0.9.0.0, but the ledger gives Beta 1.0.0.0', problems[0])
        self.assertIn('(Beta x64) has no row', problems[1])
        self.assertEqual(gone + ' is missing (build first)', problems[2])

    def test_recorded_hashes_fill_only_the_release_s_rows(self):
        path = self.ledger(START + R100.replace(H1, '-').replace(H2, '-').replace(H3, '-'))
        rl.record(path, '1.0.0', {('Alpha', 'x86'): H1, ('Alpha', 'x64'): H2, ('Beta', 'x86'): H3})
        rows = rl.read(path, TABLE)
        self.assertEqual([r.sha256 for r in rows], ['-', '-', '-', H1, H2, H3])
        with open(path) as f:
            self.assertTrue(f.read().startswith('# a comment\n' + HEADER))


class Pages(Scratch):
    CURRENT = {'Alpha': (1, 0, 0, 2), 'Beta': (1, 0, 0, 0)}

    def page(self, name, codebase):
        return self.write(name, '<object classid="clsid:0"\n        codebase="%s" width="1"></object>\n' % codebase)

    def test_pages_and_docs_must_name_the_current_numbers(self):
        self.page('examples/alpha.html', 'Alpha.cab#version=1,0,0,2')
        self.page('docs/alpha.md', 'Alpha.cab#version=1,0,0,1')
        self.page('examples/beta.html', 'Beta.cab')
        self.page('docs/beta.md', 'Gamma.cab#version=1,0,0,0')
        self.write('docs/guide.md', 'a page names `codebase="<Name>.cab#version=…"`\n')
        problems = rl.pages(self.root, self.CURRENT)
        self.assertEqual(problems, [
            'docs/alpha.md line 2: Alpha.cab#version=1,0,0,1, but the ledger gives 1,0,0,2',
            'docs/beta.md line 2: Gamma.cab is no control of the suite',
            'examples/beta.html line 2: Beta.cab has no #version=1,0,0,0',
            'docs/beta.md has no codebase="Beta.cab#version=..."'])

    def test_writing_sets_every_number_and_leaves_the_rest(self):
        alpha = self.page('examples/alpha.html', 'Alpha.cab#version=1,0,0,1')
        self.page('docs/alpha.md', 'Alpha.cab')
        self.page('examples/beta.html', 'Beta.cab#version=0,0,0,7')
        self.page('docs/beta.md', 'Beta.cab#version=1,0,0,0')
        self.assertEqual(rl.pages(self.root, self.CURRENT, write=True), [])
        with open(alpha) as f:
            self.assertEqual(f.read(), '<object classid="clsid:0"\n        codebase="Alpha.cab#version=1,0,0,2" '
                                       'width="1"></object>\n')


if __name__ == '__main__':
    unittest.main()
