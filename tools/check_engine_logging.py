#!/usr/bin/env python3
"""Fails when engine code writes diagnostics to stderr by itself instead of through the logger.

The engine's lines go through core/log.h (`logWarning(lcImport, ...)`, `logDebug`): one format
with a category, one switch for debug lines, one write per line. A raw `fprintf(stderr, ...)` or
`std::cerr` escapes all three.

Usage: check_engine_logging.py ENGINE_DIR
"""
import os
import re
import sys

RAW = re.compile(r'\b(?:f?printf|fputs|fwrite|perror)\s*\([^;]*\bstderr\b|\bperror\s*\(|std::(?:cerr|clog)\b')
LOGGER = os.path.join('core', 'log.h')


def matching_lines(root, pattern, skip=()):
    """Each line of a C++ source under `root` (outside its comment) that `pattern` finds, as
    "path:line: text"; `skip` names files by their path under `root`."""
    found = []
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, name)
            if os.path.relpath(path, root) in skip:
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    if pattern.search(line.split('//', 1)[0]):
                        found.append(f'{path}:{number}: {line.strip()}')
    return found


def main(root):
    found = matching_lines(root, RAW, {LOGGER})
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} place(s) write to stderr outside {LOGGER}; log through it instead')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
