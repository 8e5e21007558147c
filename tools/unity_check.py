#!/usr/bin/env python3
"""Checks that no two source files compiled in batches for one target define a file-local name alike, and
that no file calls a name an earlier file of its batch defines for itself.

usage: unity_check.py <build folder>

The build compiles each target's sources in batches (cmake/velkin_build_speed.cmake). Names a file keeps
to itself (functions, constants and variables in an unnamed namespace or declared static) meet the other
files' in a batch: the same name twice stops the compile, but an overload of another file can also be
chosen silently. This check reads the batches of the build folder and lists every file-local name that
two batched files of one target define; the remedy is to give one file a name of its own or to add it
to VELKIN_UNITY_ALONE. It reads definitions that start a line (the project's layout), not every form C++
allows, so it is a guard, not a proof.
"""
import collections
import os
import re
import sys

# A definition at the start of a line (the project's layout): a function whose parameter list opens on
# that line and that is no mere declaration, or a variable with an initialiser. A function is local to
# its file inside an unnamed namespace or when static; a variable also when const at namespace scope.
FUNCTION = re.compile(r'^((?:static\s+|inline\s+|constexpr\s+|const\s+|\[\[\w+\]\]\s+)*)'
                      r'[\w:]+(?:<[^()]*>)?[\s*&]+(\w+)\s*\(')
VARIABLE = re.compile(r'^((?:static\s+)?(?:constexpr\s+|const\s+|inline\s+)*)[\w:]+(?:<[^()]*>)?[\s*&]+'
                      r'(\w+)\s*(?:\[[^\]]*\])?\s*(?:=|\{)')
NOT_NAMES = {'if', 'for', 'while', 'switch', 'return', 'operator', 'main', 'wmain', 'wWinMain',
             'TEST', 'TEST_F', 'TEST_P', 'INSTANTIATE_TEST_SUITE_P'}
NOT_DEFINITIONS = ('namespace', 'using', 'struct', 'class', 'enum', 'typedef', 'template', 'union',
                   'extern', 'friend')


def local_names(path):
    names = {}
    unnamed = []  # one entry per open namespace: whether it is unnamed
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            if re.match(r'^namespace\b[^=;]*\{', line):
                unnamed.append(line.split('{')[0].strip() == 'namespace')
                continue
            if re.match(r'^}.*\bnamespace\b', line):
                if unnamed:
                    unnamed.pop()
                continue
            if not line.strip() or line[0] in ' \t#/}' or line.split()[0] in NOT_DEFINITIONS:
                continue
            local = any(unnamed)
            m = FUNCTION.match(line)
            if m:
                rest = line[m.end():]
                if '{' not in rest and ';' in rest:
                    continue  # a declaration
                local = local or 'static' in m.group(1)
            else:
                m = VARIABLE.match(line)
                if not m:
                    continue
                local = local or any(w in m.group(1) for w in ('static', 'const'))
            name = m.group(2)
            if local and name not in NOT_NAMES and not name.startswith('_'):
                names[name] = line.strip()
    return names


CALL = re.compile(r'(?<![\w.>:~])(\w+)\s*\(')
COMMENT_OR_TEXT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def calls(path):
    """The names a file calls unqualified (outside comments and texts)."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = COMMENT_OR_TEXT.sub(' ', f.read())
    return set(CALL.findall(text))


def batched_sources(build, units=None):
    """target -> the source files its batches include, from build.ninja and the batch files; units, when
    given, gets each batch's files in the order the batch includes them."""
    batches = collections.defaultdict(set)
    rule = re.compile(r'^build \S*CMakeFiles/([^/]+)\.dir/\S+\.obj: \S+ (\S+/velkin_unity/\S+\.cpp)')
    with open(os.path.join(build, 'build.ninja')) as f:
        for line in f:
            m = rule.match(line)
            if not m:
                continue
            unit = m.group(2)
            with open(unit) as u:
                files = [os.path.normpath(os.path.join(os.path.dirname(unit), inc))
                         for inc in re.findall(r'#include "([^"]+)"', u.read())]
            batches[m.group(1)].update(files)
            if units is not None:
                units.append((m.group(1), files))
    return batches


def main():
    if len(sys.argv) != 2:
        print(next(l for l in __doc__.split('\n') if l.startswith('usage:')), file=sys.stderr)
        return 2
    clashes = 0
    units = []
    for target, sources in sorted(batched_sources(sys.argv[1], units).items()):
        seen = collections.defaultdict(list)
        for src in sorted(sources):
            for name in local_names(src):
                seen[name].append(src)
        for name, files in sorted(seen.items()):
            if len(files) > 1:
                clashes += 1
                print(f'{target}: "{name}" in ' + ', '.join(os.path.relpath(p) for p in files))
    # A file-local function also takes the calls of a later file of its batch that mean another function
    # of that name (one a header declares): found first, it is chosen silently, or stops the compile.
    for target, files in units:
        for i, later in enumerate(files):
            own = local_names(later)
            for name in sorted(calls(later) - set(own)):
                for earlier in files[:i]:
                    if name in local_names(earlier):
                        clashes += 1
                        print(f'{target}: "{name}" called in {os.path.relpath(later)} is defined for itself '
                              f'by {os.path.relpath(earlier)}, earlier in its batch')
    if clashes:
        print(f'{clashes} file-local names meet in batches: rename one, or compile a file alone '
              '(VELKIN_UNITY_ALONE in cmake/velkin_build_speed.cmake)')
        return 1
    print('no file-local name meets another in a batch')
    return 0


if __name__ == '__main__':
    sys.exit(main())
