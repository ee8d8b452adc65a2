#!/usr/bin/env python3
"""Fails on a modal popup that could let a click through to the views behind it.

Qt Quick hands a press that a control inside a popup only watched (a plain TapHandler) on to the
pointer handlers of the views behind the popup; they then act on the release too, even when the
popup closed in that tap (a Save button selected the card under it). Qt's own dimmer does not
stop that. Our ModalBarrier does: it takes every press exclusively. So every modal popup sets

    Overlay.modal: ModalBarrier { ... }

and dims (leaves `dim` alone or sets it true): Qt makes no barrier at all for a popup that does
not dim; a clear barrier is `ModalBarrier { color: "transparent" }`.

Usage: check_modal_barriers.py DIR...   (scans *.qml below each folder)
"""
import os
import re
import sys

MODAL = re.compile(r'^(\s*)modal:\s*true\b')


def indent(line):
    return len(line) - len(line.lstrip(' '))


def block_of(lines, at, depth):
    """The lines of the object whose property line `at` is, at property indentation `depth`."""
    start = at
    while start > 0 and not (indent(lines[start - 1]) < depth and lines[start - 1].rstrip().endswith('{')):
        start -= 1
    end = at
    while end + 1 < len(lines) and (not lines[end + 1].strip() or indent(lines[end + 1]) >= depth):
        end += 1
    return [l for l in lines[start:end + 1] if indent(l) == depth]


def check(path):
    with open(path, encoding='utf-8') as f:
        lines = f.read().splitlines()
    faults = []
    for i, line in enumerate(lines):
        m = MODAL.match(line)
        if not m:
            continue
        own = [l.strip() for l in block_of(lines, i, len(m.group(1)))]
        if not any(l.startswith('Overlay.modal: ModalBarrier') for l in own):
            faults.append('%s:%d: a modal popup without Overlay.modal: ModalBarrier' % (path, i + 1))
        if any(re.match(r'dim:\s*false\b', l) for l in own):
            faults.append('%s:%d: a modal popup with dim: false gets no barrier at all' % (path, i + 1))
    return faults


def main(folders):
    faults = []
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if name.endswith('.qml'):
                    faults += check(os.path.join(root, name))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
