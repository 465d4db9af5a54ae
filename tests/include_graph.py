#!/usr/bin/env python3
"""Checks that the folders are layers and include only downwards.

Each folder of the program belongs to one layer (the table below). A folder
may include its own files and those of the layers it may reach:
  core      grammar/, study/     the core only (and study/ may not be below
                                 grammar/: grammar/ includes grammar/ alone)
  ui        ui/                  the core and itself
  windows   view/, panel/, game/ the core, ui/ and itself, never another window
  app       app/                 everything below
  tools     tools/               the core only
Nothing includes in a circle, within a folder either (a unit is a header and
its source: panel/CMenuDlg.h and .cpp).

Usage: include_graph.py SOURCE_DIR [--verbose]
"""

import pathlib
import re
import sys

LAYER = {
    "grammar": "core",
    "study": "core",
    "ui": "ui",
    "view": "windows",
    "panel": "windows",
    "game": "windows",
    "progress": "windows",
    "app": "app",
    "tools": "tools",
}
# The folders each folder may include besides itself.
MAY_INCLUDE = {
    "grammar": set(),
    "study": {"grammar"},
    "ui": {"grammar", "study"},
    "view": {"grammar", "study", "ui"},
    "panel": {"grammar", "study", "ui"},
    "game": {"grammar", "study", "ui"},
    "progress": {"grammar", "study", "ui"},
    "app": {"grammar", "study", "ui", "view", "panel", "game", "progress"},
    "tools": {"grammar", "study"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<Q", re.MULTILINE)


def units(root):
    found = {}
    for folder in LAYER:
        for path in sorted((root / folder).glob("*")):
            if path.suffix in (".h", ".cpp"):
                found.setdefault(f"{folder}/{path.stem}", []).append(path)
    return found


def resolve(root, path, name):
    for candidate in (path.parent / name, root / name):
        if candidate.is_file():
            rel = candidate.resolve().relative_to(root.resolve())
            if rel.parts[0] in LAYER and len(rel.parts) == 2:
                return f"{rel.parts[0]}/{rel.stem}"
            return None
    return None


def cycles(graph):
    """Strongly connected components with more than one unit (Tarjan)."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in graph.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return result


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = pathlib.Path(argv[1])
    verbose = "--verbose" in argv
    found = units(root)
    graph = {unit: set() for unit in found}
    problems = []
    for unit, paths in found.items():
        folder = unit.split("/")[0]
        for path in paths:
            text = path.read_text(encoding="utf-8")
            if LAYER[folder] in ("core", "tools") and QT_INCLUDE.search(text):
                problems.append(f"{path.relative_to(root)} includes Qt in the {LAYER[folder]} layer")
            for name in INCLUDE.findall(text):
                target = resolve(root, path, name)
                if target and target != unit:
                    graph[unit].add(target)

    for component in cycles(graph):
        problems.append("circle: " + " <-> ".join(component))
    for unit, targets in sorted(graph.items()):
        folder = unit.split("/")[0]
        for target in sorted(targets):
            target_folder = target.split("/")[0]
            if target_folder != folder and target_folder not in MAY_INCLUDE[folder]:
                problems.append(f"{unit} ({LAYER[folder]}) includes {target} ({LAYER[target_folder]})")

    if verbose:
        for unit, targets in sorted(graph.items()):
            outside = sorted(t for t in targets if t.split("/")[0] != unit.split("/")[0])
            if outside:
                print(f"{unit} -> {', '.join(outside)}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
