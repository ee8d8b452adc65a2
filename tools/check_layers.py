#!/usr/bin/env python3
"""Fails on an include against the client's layer order, and on a new include cycle in the core.

The client is built in layers, each on those below it only:

    bridge (bridge/, the generated api/ and engine_* headers)
    core (core/, localization/, routing/)
    theme/ and widgets/
    features/
    app/ (and main.cpp)

A file may include its own layer and those below. A feature that needs something of the app
shell gets it moved below, into core or widgets, so the features stay usable without the shell
and an edit to the shell rebuilds no feature.

Inside the core, each folder is a domain. Domains that include each other in a circle cannot be
built, tested or read one without the others; the circle already standing is listed below
(CORE_CYCLE) until it is broken into an order: a cycle outside it, or one that draws another
domain into it, fails.

Usage: check_layers.py [--count] SRC_DIR   (the client's src/ folder; --count prints the totals)
"""
import os
import re
import sys

LAYERS = {
    'bridge': 1,
    'core': 2, 'localization': 2, 'routing': 2,
    'theme': 3, 'widgets': 3,
    'features': 4,
    'app': 5,
}
NAMES = {1: 'bridge', 2: 'core', 3: 'theme/widgets', 4: 'features', 5: 'app'}

# Headers generated into the build (the engine's interface) belong to the bridge.
GENERATED = re.compile(r'^(api/|engine_|quonta_bridge)')

# Folders whose headers are included by file name alone (private include folders of a target).
NAME_ONLY_DIRS = [
    'app/shell', 'widgets/thumbnails',
    'core/providers', 'core/models', 'core/navigation', 'core/selection', 'core/runtime',
    'core/folders', 'core/center_panel', 'core/grid', 'core/workspace',
]

# The core domains that include each other in one circle today. Breaking it means giving them
# an order (utils and settings at the bottom, providers and services at the top) and moving the
# few includes that point upwards; until then the circle may shrink but not grow.
CORE_CYCLE = {
    'app_settings', 'assets', 'filters', 'folders', 'grid', 'library', 'lifecycle', 'models',
    'navigation', 'providers', 'runtime', 'selection', 'services', 'settings', 'smart_folders',
    'tags', 'utils',
}

# Includes against the order that stand until what they need is moved below; an entry that no
# longer occurs fails too, so the list only shrinks.
ALLOWED = {
    # The keyboard layer asks the modal layer, a Qt Quick item of the kit, which dialog holds the
    # keys; the core links no Qt Quick. Both want one home beside the kit.
    ('core/shortcuts/key_layer.cpp', 'widgets/modal_layer.h'),
    # These features reach the window's dialogs, library flows and start-up through the shell's
    # singleton; they wait for the composition to hand them what they use as Dependencies.
    ('features/asset_picker/asset_picker_dialog.cpp', 'app/shell/shell.h'),
    ('features/boards/ui/addressed_board_model.cpp', 'app/shell/shell.h'),
    ('features/create/ui/create_page_model.cpp', 'app/shell/shell.h'),
    ('features/help_center/help_center_dialog.cpp', 'app/shell/shell.h'),
    ('features/home/center_panel_state.cpp', 'app/shell/shell.h'),
    ('features/home/home_page_state.cpp', 'app/shell/shell.h'),
    ('features/onboarding/onboarding_coordinator.cpp', 'app/shell/shell.h'),
    ('features/onboarding/onboarding_coordinator.cpp', 'app/shell/app_initialization_controller.h'),
    ('features/onboarding/onboarding_coordinator.h', 'app/shell/app_initialization_controller.h'),
    ('features/smart_folders/smart_folder_editor.cpp', 'app/shell/shell.h'),
}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.M)


def layer_of(rel):
    """The layer of a file named relative to src/, or None outside the layers."""
    if '/' not in rel:
        return 5 if rel == 'main.cpp' else None
    return LAYERS.get(rel.split('/', 1)[0])


def resolve(src, including, name):
    """The included file relative to src/, the generated layer's marker, or None."""
    here = os.path.dirname(including)
    for base in [here, ''] + NAME_ONLY_DIRS:
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith('..') and os.path.isfile(os.path.join(src, candidate)):
            return candidate
    if GENERATED.match(name):
        return 'bridge/(generated)/' + name
    return None


def sources(src):
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for f in sorted(files):
            if f.endswith(('.h', '.hpp', '.cpp')):
                yield os.path.relpath(os.path.join(folder, f), src)


def strip_comments(text):
    return re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)


def scan(src):
    offences = []
    allowed = set()
    domains = {}
    for rel in sources(src):
        own = layer_of(rel)
        if own is None:
            continue
        with open(os.path.join(src, rel), encoding='utf-8', errors='replace') as f:
            text = strip_comments(f.read())
        for m in INCLUDE.finditer(text):
            target = resolve(src, rel, m.group(1))
            if target is None:
                continue
            theirs = layer_of(target)
            line = text.count('\n', 0, m.start()) + 1
            if theirs is not None and theirs > own:
                if (rel, m.group(1)) in ALLOWED:
                    allowed.add((rel, m.group(1)))
                else:
                    offences.append('%s:%d: %s includes %s "%s"' % (rel, line, NAMES[own], NAMES[theirs], m.group(1)))
            parts, tparts = rel.split('/'), target.split('/')
            if parts[0] == 'core' and tparts[0] == 'core' and len(parts) > 2 and len(tparts) > 2 and parts[1] != tparts[1]:
                domains.setdefault(parts[1], set()).add(tparts[1])
    for rel, name in sorted(ALLOWED - allowed):
        offences.append('%s no longer includes "%s": take it off ALLOWED' % (rel, name))
    return offences, domains, len(allowed)


def cycles(graph):
    """The strongly connected components with more than one node (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = set()
            while True:
                w = stack.pop()
                on.discard(w)
                part.add(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(part)

    for v in sorted(set(graph) | {w for ws in graph.values() for w in ws}):
        if v not in index:
            visit(v)
    return found


def main(argv):
    count = '--count' in argv
    args = [a for a in argv[1:] if a != '--count']
    if len(args) != 1:
        print(__doc__)
        return 2
    offences, domains, waiting = scan(args[0])
    for part in cycles(domains):
        if not part <= CORE_CYCLE:
            offences.append('core domains include each other in a circle: %s' % ', '.join(sorted(part)))
    for o in offences:
        print(o)
    if count:
        print('%d includes against the layer order, %d more allowed for now' % (len(offences), waiting))
    return 1 if offences else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
