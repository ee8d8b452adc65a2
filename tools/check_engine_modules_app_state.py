#!/usr/bin/env python3
"""Fails when an engine module reaches for the application state by itself.

Each module's register function is handed the `AppState` it serves (`registerModules(handlers,
app)` in engine/modules/modules.cpp, from the runtime), and its handlers use what they were
handed, so the one place that names the process's application state is the runtime.

Usage: check_engine_modules_app_state.py MODULES_DIR
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_engine_logging import matching_lines  # noqa: E402

REACH = re.compile(r'\bAppState::instance\s*\(')
# Still reached from here; each waits to be handed the state like the modules.
WAITING = {'plugin_registry.cpp'}


def main(root):
    found = matching_lines(root, REACH, WAITING)
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} place(s) reach AppState::instance() in a module; use the AppState its register function is handed')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
