#!/usr/bin/env python3
"""Writes the conditions of the bridge's conditional components (the log-on entry, the
allowlist) into a built MSI's Component table: the MSI tool takes none from the source.

msi_component_conditions.py <file.msi>
(msitools' msibuild updates the table in place)"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bridge_wxs  # noqa: E402


def main():
    msi = sys.argv[1]
    for component, condition in sorted(bridge_wxs.COMPONENT_CONDITIONS.items()):
        query = "UPDATE `Component` SET `Condition` = '%s' WHERE `Component` = '%s'" % (condition, component)
        subprocess.run(['msibuild', msi, '-q', query], check=True)
    text = subprocess.run(['msiinfo', 'export', msi, 'Component'], check=True, capture_output=True,
                          text=True).stdout
    rows = {r[0]: r for r in (line.rstrip('\r').split('\t') for line in text.splitlines()[3:]) if r}
    for component, condition in bridge_wxs.COMPONENT_CONDITIONS.items():
        if component not in rows or rows[component][4] != condition:
            sys.exit('msi_component_conditions: %s of %s does not carry its condition' % (component, msi))


if __name__ == '__main__':
    main()
