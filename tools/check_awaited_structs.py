#!/usr/bin/env python3
"""Fails when a braced struct is built inside an awaited call, e.g. `co_await api::f({.a = x})`.

GCC 12 miscompiles that form: the struct is built in one place of the coroutine frame and the
callee receives another, so it reads and later frees memory that was never initialised (it only
looks right while every member is trivially destructible). Build the call in a statement of its
own and await it after:

    auto merge = api::mergeLibrary({.sourceAssetsDir = dir, .sourceDbPath = db});
    const CrossImportReport report = co_await merge;

It also fails on a lambda that copies a capture inside an awaited call, e.g.
`co_await quonta::signalUntil(this, &X::changed, [self] { ... })`: GCC 12 destroys those copies
twice once the coroutine resumes (a QPointer destroyed twice frees its object's guard block while
the object lives, and the heap breaks later). Captures by reference, `this` and copies of plain
pointers (declared `T *name` above) destroy nothing and pass. Build the awaitable first:

    auto loaded = quonta::signalUntil(this, &X::changed, [self] { return !self || self->ready(); });
    co_await loaded;

Usage: check_awaited_structs.py DIR...   (scans *.cpp and *.h below each folder)
"""
import os
import re
import sys

AWAIT = re.compile(r'\bco_await\b')


def call_arguments(text, open_paren):
    """The text between open_paren and its matching close, skipping strings and comments."""
    depth, i, n = 0, open_paren, len(text)
    while i < n:
        ch = text[i]
        if ch in '"\'':
            quote = ch
            i += 1
            while i < n and text[i] != quote:
                i += 2 if text[i] == '\\' else 1
        elif text.startswith('//', i):
            i = text.find('\n', i)
            if i < 0:
                return text[open_paren + 1:]
        elif text.startswith('/*', i):
            i = text.find('*/', i) + 1
        elif ch == '(':
            depth += 1
        elif ch == ')':
            depth -= 1
            if depth == 0:
                return text[open_paren + 1:i]
        i += 1
    return text[open_paren + 1:]


# An argument that starts a braced struct: `{.name`, `{` alone, or `Type{.name`.
BRACED_ARG = re.compile(r'(?:^|[(,])\s*(?:[A-Za-z_][\w:]*\s*)?\{\s*\.\w+\s*=')


# A lambda's capture list: `[` after an opening bracket, a comma or `=`, then `](`, `]{` or
# `] mutable`/`] ->`.
LAMBDA = re.compile(r'(?:^|[(,=])\s*\[([^\[\]]*)\]\s*(?:\(|\{|mutable\b|->)')


def copies_something(captures, before):
    for capture in (c.strip() for c in captures.split(',')):
        if not capture or capture == 'this' or capture.startswith('&'):
            continue
        if re.fullmatch(r'\w+', capture) and re.search(r'\*\s*' + capture + r'\s*[=;,)]', before):
            continue  # a plain pointer: copying it destroys nothing
        return True
    return False


def offences(text):
    for m in AWAIT.finditer(text):
        rest = text[m.end():]
        call = re.match(r'\s*\(?\s*[\w:.>\-]+\s*\(', rest)
        if not call:
            continue
        args = call_arguments(text, m.end() + call.end() - 1)
        before = text[max(0, m.start() - 3000):m.start()]
        if BRACED_ARG.search(args):
            yield text.count('\n', 0, m.start()) + 1, 'a braced struct built inside an awaited call'
        elif any(copies_something(l.group(1), before) for l in LAMBDA.finditer(args)):
            yield text.count('\n', 0, m.start()) + 1, 'a lambda copying its captures inside an awaited call'


def main(dirs):
    found = []
    for top in dirs:
        for root, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                found += ['%s:%d: %s' % (path, line, what) for line, what in offences(text)]
    for where in found:
        print('%s; build the call first, then co_await it' % where)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
