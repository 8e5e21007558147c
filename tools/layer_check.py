#!/usr/bin/env python3
"""Checks that no product file includes a header of a unit beside or above its own layer.

usage: layer_check.py <source folder> | --self-test

The layers are the map in the top CMakeLists.txt ("#   layer N: unit, unit + unit"): a unit is one or
more folders ("a + b" joins folders into one unit), and a file belongs to the unit of the longest folder
that holds it. A file may include headers of its own unit and of units on lower layers. Files outside
every unit (tests/, tools/) are not checked; an include of a folder outside every unit is a fault, so a
new top folder has to join the map.
"""
import os
import re
import subprocess
import sys

LAYER = re.compile(r'^#\s+layer (\d+):\s*(.+)$')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE = ('.cpp', '.h', '.c', '.rc', '.hlsl', '.hlsli')
UNCHECKED = ('tests/', 'tools/')


def read_map(root):
    folders = {}  # folder -> (layer, unit name)
    with open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8') as f:
        for line in f:
            m = LAYER.match(line.rstrip())
            if not m:
                continue
            for unit in m.group(2).split(','):
                members = [x.strip() for x in unit.split('+')]
                for folder in members:
                    folders[folder] = (int(m.group(1)), ' + '.join(members))
    return folders


def unit_of(path, folders):
    best = None
    for folder in folders:
        if path.startswith(folder + '/') and (best is None or len(folder) > len(best)):
            best = folder
    return folders[best] if best else None


def self_test():
    """The check on a small tree: an include down passes; one sideways and one up are both reported."""
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        tree = {'CMakeLists.txt': '#   layer 1: core\n#   layer 2: ui, filesys\n#   layer 3: core/app\n',
                'core/base/a.h': '', 'core/app/b.cpp': '#include "core/base/a.h"\n#include "ui/c.h"\n',
                'ui/c.h': '#include "filesys/d.h"\n', 'filesys/d.h': '#include "core/app/b.h"\n'}
        for name, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(root, name), 'w') as f:
                f.write(text)
        subprocess.check_call(['git', '-C', root, 'init', '-q'])
        subprocess.check_call(['git', '-C', root, 'add', '.'])
        out = subprocess.run([sys.executable, __file__, root], capture_output=True, text=True).stdout
        want = ['ui/c.h:1: ui (layer 2) includes "filesys/d.h" of filesys (layer 2)',
                'filesys/d.h:1: filesys (layer 2) includes "core/app/b.h" of core/app (layer 3)']
        missing = [w for w in want if w not in out]
        if missing or '2 includes against' not in out:
            print(out + '\nlayer_check self test: expected ' + repr(want))
            return 1
    print('layer_check self test: passed')
    return 0


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    folders = read_map(root)
    if not folders:
        print('layer_check: no layer map in CMakeLists.txt')
        return 2
    files = subprocess.check_output(['git', '-C', root, 'ls-files'], text=True).split()
    faults = []
    for path in files:
        if not path.endswith(SOURCE) or path.startswith(UNCHECKED):
            continue
        own = unit_of(path, folders)
        if own is None:
            faults.append(f'{path}: its folder is on no layer')
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m or '/' not in m.group(1):
                    continue
                target = unit_of(m.group(1), folders)
                if target is None:
                    faults.append(f'{path}:{number}: includes "{m.group(1)}", on no layer')
                elif target[1] != own[1] and target[0] >= own[0]:
                    faults.append(f'{path}:{number}: {own[1]} (layer {own[0]}) includes "{m.group(1)}" of '
                                  f'{target[1]} (layer {target[0]})')
    for fault in faults:
        print(fault)
    print(f'layer_check: {len(faults)} includes against the layer map')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
