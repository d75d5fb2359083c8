"""The bridge's part of the installer source: devicebridge.exe and the files its
--examples serves (examples/bridge/, bridge/client/ beside it, where it looks for them),
its log-on entry and the administrator's allowlist of page origins.

Properties:
  BRIDGE_AT_LOGON=1|0   the log-on entry (HKLM ... CurrentVersion\\Run, value DeviceBridge).
                        On by default in the x86 MSI, off in the x64 MSI: one port, one
                        bridge, and with both MSIs on a workstation the 32-bit bridge is
                        the one started, the one that hosts the 32-bit controls.
  BRIDGE_ALLOWED_ORIGINS="https://a.example https://b.example"
                        written to HKLM\\Software\\<maker>\\DeviceBridge, value
                        AllowedOrigins, which the bridge reads beside group policy's key
                        (that key is group policy's own, so the installer leaves it alone).
                        Nothing is written when the property is empty.
Both keys are in the MSI's own registry view, the one its bridge reads.
The two registry components are installed only under their conditions
(COMPONENT_CONDITIONS), which msi_component_conditions.py writes into the built MSI: the
MSI tool takes no condition in the source.
"""

import os
import uuid
from xml.sax.saxutils import quoteattr

BRIDGE_EXE = 'devicebridge.exe'
# The folders beside the program that it serves with --examples.
SERVED_FOLDERS = ('examples/bridge', 'bridge/client')
RUN_KEY = 'Software\\Microsoft\\Windows\\CurrentVersion\\Run'
RUN_VALUE = 'DeviceBridge'
ORIGINS_VALUE = 'AllowedOrigins'
# arch -> BRIDGE_AT_LOGON when the command line does not set it
AT_LOGON_DEFAULT = {'x86': '1', 'x64': '0'}


# While the bridge is removed (the whole product, or its feature) the conditions must hold,
# or the installer leaves an installed component's values behind: the property that
# installed it is not given again to the removal. (The component's installed state,
# ?component, is not known yet where Wine's installer weighs the conditions.)
REMOVING = 'REMOVE ~= "ALL" OR REMOVE >< "Bridge"'
# component -> the condition it is installed under
COMPONENT_CONDITIONS = {
    'b_logon': 'BRIDGE_AT_LOGON = "1" OR ' + REMOVING,
    'b_origins': 'BRIDGE_ALLOWED_ORIGINS OR ' + REMOVING,
}
NAMESPACE = uuid.UUID('5b0e3f5c-2a64-4f0e-9d7c-1f6e8a3b2c90')


def _id(prefix, arch, name):
    return prefix + uuid.uuid5(NAMESPACE, arch + '/' + name.lower()).hex.upper()


def _guid(arch, name):
    return '{%s}' % str(uuid.uuid5(NAMESPACE, arch + '/' + name.lower())).upper()


def origins_key(manufacturer):
    return 'Software\\%s\\DeviceBridge' % manufacturer


def served_files(folder):
    """The served files found beside the program in <folder>, as paths relative to it."""
    found = []
    for sub in SERVED_FOLDERS:
        path = os.path.join(folder, sub)
        if os.path.isdir(path):
            found += sorted(sub + '/' + f for f in os.listdir(path) if os.path.isfile(os.path.join(path, f)))
    return found


def _file_component(arch, win64, relative, source):
    name = relative.split('/')[-1]
    return ['<Component Id="%s" Guid="%s" Win64="%s">' % (_id('b_', arch, relative), _guid(arch, relative), win64),
            '  <File Id="%s" Name=%s Source=%s KeyPath="yes"/>'
            % (_id('f_', arch, relative), quoteattr(name), quoteattr(source)),
            '</Component>']


def _registry_component(arch, win64, ident, key, name, value):
    return ['<Component Id="%s" Guid="%s" Win64="%s">' % (ident, _guid(arch, key + '\\' + name), win64),
            '  <RegistryValue Id="%s" Root="HKLM" Key=%s Name=%s Value=%s Type="string" KeyPath="yes"/>'
            % (_id('r_', arch, key + '\\' + name), quoteattr(key), quoteattr(name), quoteattr(value)),
            '</Component>']


def bridge_parts(arch, manufacturer, folder, files_source):
    """(properties, the lines inside INSTALLDIR, the component ids of the bridge's
    feature). <folder> holds devicebridge.exe and its served files; <files_source> is
    the same folder as the .wxs names it."""
    win64 = 'yes' if arch == 'x64' else 'no'
    properties = ['<Property Id="BRIDGE_AT_LOGON" Value="%s"/>' % AT_LOGON_DEFAULT[arch]]
    lines = _file_component(arch, win64, BRIDGE_EXE, os.path.join(files_source, BRIDGE_EXE))
    lines += _registry_component(arch, win64, 'b_logon', RUN_KEY, RUN_VALUE,
                                 '"[INSTALLDIR]%s"' % BRIDGE_EXE)
    lines += _registry_component(arch, win64, 'b_origins', origins_key(manufacturer),
                                 ORIGINS_VALUE, '[BRIDGE_ALLOWED_ORIGINS]')
    refs = [_id('b_', arch, BRIDGE_EXE), 'b_logon', 'b_origins']
    files = served_files(folder)
    if not files:
        raise SystemExit('make_wxs: no served files beside %s in %s' % (BRIDGE_EXE, folder))
    for sub in SERVED_FOLDERS:
        in_sub = [f for f in files if f.startswith(sub + '/')]
        if not in_sub:
            continue
        parts = sub.split('/')
        for depth, part in enumerate(parts):
            lines.append('  ' * depth + '<Directory Id="%s" Name="%s">' % (_id('d_', arch, '/'.join(parts[:depth + 1])), part))
        for f in in_sub:
            lines += ['  ' * len(parts) + line
                      for line in _file_component(arch, win64, f, os.path.join(files_source, *f.split('/')))]
            refs.append(_id('b_', arch, f))
        for depth in reversed(range(len(parts))):
            lines.append('  ' * depth + '</Directory>')
    return properties, lines, refs
