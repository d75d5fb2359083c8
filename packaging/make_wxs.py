#!/usr/bin/env python3
"""Writes the installer source (.wxs) of one architecture from the controls table, the
suite table (maker, support page, contact), the harvested registration rows and the
suite version.

Each control's file is a component with the rows only its architecture's registry view
holds (its CLSID and interfaces, its type library's win32 or win64 path). The rows both
views share (a ProgID, a type library, a component category) are a component of their
own per shared key, with one code and one key path in both architectures' MSIs, so that
removing one MSI leaves them to the other. Component-category keys belong to the system:
only our values in them are ever removed, never the key.

A control bound to libraries a workstation has from elsewhere (the reader maker's, the
controls table's stand-ins column) is a feature of its own, installed only where those
libraries are found in the install folder or on the path (the custom action of
packaging/custom_action decides), or when <NAME>_FORCE=1 (CARDLET_FORCE=1) asks for it.

The bridge (devicebridge.exe, its served files, its log-on entry and allowlist) is a
feature of its own, Bridge (packaging/bridge_wxs.py).

make_wxs.py --arch x86|x64 --version 1.0.0 --harvest rows.json --dlls <folder>
            --bridge <folder of devicebridge.exe and its served files>
            --custom-action <maker_libraries.dll of the arch> --out f.wxs
"""

import argparse
import json
import os
import sys
import uuid
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bridge_wxs  # noqa: E402
import controls  # noqa: E402

PRODUCT = 'Device Controls'
# The upgrade code is the product's identity across versions: a newer MSI of one
# architecture replaces the older one. Never change these.
UPGRADE_CODE = {'x86': '{3D51F6BD-AE4B-4B1C-8DD0-A4B911C35D62}',
                'x64': '{EA5F9FEA-812E-4D7F-8F99-A55186A3EEED}'}
# Component codes follow from the architecture and the file, so they stay the same
# from one build to the next.
COMPONENT_NAMESPACE = uuid.UUID('0d29ce42-4f05-4e75-af7c-9b14eff43023')
# The product code follows from the suite version and the architecture: every build of
# one version is one product, so installing it again repairs it rather than adding a
# second entry under installed programs.
PRODUCT_NAMESPACE = uuid.UUID('6c1f3a52-9d47-4b8e-a0d3-5e2b7c946f18')
TYPES = {'sz': 'string', 'expand_sz': 'expandable', 'dword': 'integer'}
# The classes' subtrees that each registry view has a copy of; everything else under the
# classes (ProgIDs, type libraries, component categories) is one key both views share.
REDIRECTED = ('clsid', 'interface', 'directshow', 'media type', 'mediafoundation')
# Shared keys that hold one entry a GUID: the entry is the unit that is ours.
CONTAINERS = ('typelib', 'appid', 'component categories')
# Keys of the system that registration adds to but that are never ours to remove.
SYSTEM_KEYS = ('component categories',)


def guid(namespace, name):
    return '{%s}' % str(uuid.uuid5(namespace, name)).upper()


def component_guid(arch, dll):
    return guid(COMPONENT_NAMESPACE, arch + '/' + dll.lower())


def shared_component_guid(root, entry):
    """The same in both architectures' installers: the installer counts the products
    that hold a component of that code, and removes its rows with the last of them. A
    value the two write differently (a type library's HELPDIR, each its own folder) is
    the one of the MSI installed last, until the last of them goes."""
    return guid(COMPONENT_NAMESPACE, 'shared/' + root.lower() + '\\' + entry.lower())


def product_code(arch, version):
    return guid(PRODUCT_NAMESPACE, arch + '/' + version)


def shared_entry(row):
    """The shared key a row belongs to (a ProgID, a type library, a category), or None
    when the row is the architecture's own: in a redirected subtree, or naming its file
    (the type library's win32 or win64 path)."""
    parts = row['key'].split('\\')
    first = parts[0].lower()
    if row['root'] != 'HKCR' or first in REDIRECTED or '[#' in str(row.get('data', '')):
        return None
    return '\\'.join(parts[:2]) if first in CONTAINERS and len(parts) > 1 else parts[0]


def is_system_key(row):
    return row['key'].split('\\')[0].lower() in SYSTEM_KEYS


def registry_lines(rows, key_path=None):
    """Every harvested row as a registry row of the installer's tables. A key without
    values is made with the name "+", a key to remove whole on uninstall is named "-".
    The row `key_path` is the component's key path. Row ids follow from the row, so a
    component both installers carry is the same rows in both."""
    out = []
    for r in rows:
        root, key = quoteattr(r['root']), quoteattr(r['key'])
        ident = 'r' + uuid.uuid5(COMPONENT_NAMESPACE, '%s\\%s\\%s\\%s' % (
            r['root'], r['key'].lower(), r['kind'], r.get('name', '').lower())).hex.upper()
        attrs = ' Id="%s"' % ident + (' KeyPath="yes"' if r is key_path else '')
        if r['kind'] == 'key':
            out.append('<RegistryValue%s Root=%s Key=%s Name="+" Value="" Type="string"/>' % (attrs, root, key))
        elif r['kind'] == 'remove':
            out.append('<RegistryValue%s Root=%s Key=%s Name="-" Value="" Type="string"/>' % (attrs, root, key))
        else:
            if r['type'] not in TYPES:
                sys.exit('make_wxs: %s\\%s [%s] is of type %s, which the installer source does not carry'
                         % (r['root'], r['key'], r['name'], r['type']))
            name = ' Name=%s' % quoteattr(r['name']) if r['name'] else ''
            out.append('<RegistryValue%s Root=%s Key=%s%s Value=%s Type="%s"/>'
                       % (attrs, root, key, name, quoteattr(str(r['data'])), TYPES[r['type']]))
    return out


def bound_feature_lines(control, custom_action):
    """The properties, the custom action and its place in the sequence that turn the
    feature of a control bound to outside libraries off where they are missing. The
    action runs at once, after CostFinalize (the install folder is known, feature states
    may still change), on a first install only; its failure is no failure of the install."""
    force = control.name.upper() + '_FORCE'
    return [
        '<Property Id="MAKER_LIBRARIES_FEATURE" Value="%s"/>' % control.name,
        '<Property Id="MAKER_LIBRARIES" Value=%s/>' % quoteattr(control.standins.replace(',', ';')),
        '<Binary Id="maker_libraries" SourceFile=%s/>' % quoteattr(custom_action),
        '<CustomAction Id="FeatureByMakerLibraries" BinaryKey="maker_libraries"'
        ' DllEntry="FeatureByMakerLibraries" Return="ignore"/>',
        '<InstallExecuteSequence>',
        '  <Custom Action="FeatureByMakerLibraries" After="CostFinalize">NOT Installed AND %s &lt;&gt; "1"</Custom>'
        % force,
        '</InstallExecuteSequence>',
    ]


def wxs(arch, version, harvest, dll_folder, custom_action, bridge_folder, bridge_source):
    win64 = 'yes' if arch == 'x64' else 'no'
    program_files = 'ProgramFiles64Folder' if arch == 'x64' else 'ProgramFilesFolder'
    suite = controls.suite()
    by_dll = {h['dll'].lower(): h['rows'] for h in harvest}
    components = []
    # feature -> the ids of its components; the suite's own feature first, then one for
    # each control bound to outside libraries
    features = {'Controls': []}
    bound = None
    # entry -> its rows (two controls may write the same row: one category, say), and
    # the features that need it
    shared, shared_features = {}, {}
    platform = {'x86': 'win32', 'x64': 'win64'}[arch]
    for c in (c for c in controls.table() if c.built_for(platform)):
        rows = by_dll.get(c.dll.lower())
        if rows is None:
            sys.exit('make_wxs: no harvested registration for %s' % c.dll)
        feature = 'Controls'
        if c.standins != '-':
            if bound is not None:
                sys.exit('make_wxs: %s and %s are both bound to outside libraries; the installer '
                         'source carries one such feature' % (bound.name, c.name))
            bound, feature = c, c.name
            features[feature] = []
        own = []
        for r in rows:
            entry = shared_entry(r)
            if entry is None:
                own.append(r)
            elif not (r['kind'] == 'remove' and is_system_key(r)):
                group = shared.setdefault((r['root'], entry), {})
                group.setdefault((r['key'].lower(), r['kind'], r.get('name', '').lower()), r)
                shared_features.setdefault((r['root'], entry), set()).add(feature)
        cid = 'c_' + c.name
        lines = ['<Component Id="%s" Guid="%s" Win64="%s">' % (cid, component_guid(arch, c.dll), win64),
                 '  <File Id=%s Name=%s Source=%s KeyPath="yes"/>'
                 % (quoteattr(c.dll), quoteattr(c.dll), quoteattr(os.path.join(dll_folder, c.dll)))]
        lines += ['  ' + line for line in registry_lines(own)]
        lines.append('</Component>')
        components += lines
        features[feature].append(cid)
    for (root, entry), group in sorted(shared.items(), key=lambda e: (e[0][0], e[0][1].lower())):
        rows = sorted(group.values(), key=lambda r: (r['key'].lower(), r['kind'], r.get('name', '').lower()))
        key_path = next((r for r in rows if r['kind'] == 'value'), rows[0])
        sid = 's_' + uuid.uuid5(COMPONENT_NAMESPACE, root + '\\' + entry.lower()).hex.upper()
        components.append('<Component Id="%s" Guid="%s" Win64="%s">'
                          % (sid, shared_component_guid(root, entry), win64))
        components += ['  ' + line for line in registry_lines(rows, key_path)]
        components.append('</Component>')
        for feature in shared_features[(root, entry)]:
            features[feature].append(sid)
    bridge_properties, bridge_lines, features['Bridge'] = bridge_wxs.bridge_parts(
        arch, suite['manufacturer'], bridge_folder, bridge_source)
    components += bridge_lines
    indent = ' ' * 10
    manufacturer = quoteattr(suite['manufacturer'])
    return '\n'.join([
        '<?xml version="1.0" encoding="utf-8"?>',
        '<!-- Generated by packaging/make_wxs.py from the controls table, the suite table and',
        '     the registration harvested from each control\'s own DllRegisterServer. -->',
        '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">',
        '  <Product Id="%s" Name="%s (%s)" Language="1033" Version="%s" Manufacturer=%s UpgradeCode="%s">'
        % (product_code(arch, version), PRODUCT, arch, version, manufacturer, UPGRADE_CODE[arch]),
        '    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"',
        '             Manufacturer=%s Description="%s %s, %s"/>' % (manufacturer, PRODUCT, version, arch),
        '    <MajorUpgrade DowngradeErrorMessage="A newer version of %s is already installed."/>' % PRODUCT,
        '    <Media Id="1" Cabinet="controls.cab" EmbedCab="yes"/>',
        '    <Property Id="ARPURLINFOABOUT" Value=%s/>' % quoteattr(suite['supporturl']),
        '    <Property Id="ARPCONTACT" Value=%s/>' % quoteattr(suite['contact']),
    ] + ['    ' + line for line in bridge_properties] + (
        ['    ' + line for line in bound_feature_lines(bound, custom_action)] if bound else []) + [
        '    <Directory Id="TARGETDIR" Name="SourceDir">',
        '      <Directory Id="%s">' % program_files,
        '        <Directory Id="INSTALLDIR" Name="%s">' % PRODUCT,
    ] + [indent + line for line in components] + [
        '        </Directory>',
        '      </Directory>',
        '    </Directory>',
    ] + sum((['    <Feature Id="%s" Title="%s" Level="1">' % (f, PRODUCT if f == 'Controls' else f)]
             + ['      <ComponentRef Id="%s"/>' % r for r in refs] + ['    </Feature>']
             for f, refs in features.items()), []) + [
        '  </Product>',
        '</Wix>',
        ''])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--arch', choices=UPGRADE_CODE, required=True)
    ap.add_argument('--version', required=True)
    ap.add_argument('--harvest', required=True)
    ap.add_argument('--dlls', required=True)
    ap.add_argument('--bridge', required=True)
    ap.add_argument('--custom-action', required=True)
    ap.add_argument('--out', required=True)
    a = ap.parse_args()
    with open(a.harvest) as f:
        harvest = json.load(f)
    # wixl takes a file's source relative to the .wxs.
    here = os.path.dirname(os.path.abspath(a.out))
    dlls = os.path.relpath(a.dlls, here)
    with open(a.out, 'w') as f:
        f.write(wxs(a.arch, a.version, harvest, dlls, os.path.relpath(a.custom_action, here),
                    a.bridge, os.path.relpath(a.bridge, here)))


if __name__ == '__main__':
    main()
