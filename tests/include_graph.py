#!/usr/bin/env python3
"""Checks how the window folders include each other.

A unit is a header and its source (panel/CMenuDlg.h and .cpp). The check
fails when the units of app/, view/, panel/ and game/ include each other in a
circle, when a window folder (view/, panel/, game/) includes anything from
another window folder, or when it includes a window of app/ (a class derived
from a Qt window class). Only the application side wires windows together.

Usage: include_graph.py SOURCE_DIR [--verbose]
"""

import pathlib
import re
import sys

FOLDERS = ("app", "view", "panel", "game")
WINDOW_FOLDERS = ("view", "panel", "game")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
WINDOW_CLASS = re.compile(
    r"class\s+\w+\s*(?:final\s*)?:\s*public\s+Q(?:Widget|Dialog|MainWindow|TableView|Application)\b")


def units(root):
    found = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("*")):
            if path.suffix in (".h", ".cpp"):
                found.setdefault(f"{folder}/{path.stem}", []).append(path)
    return found


def resolve(root, path, name):
    for candidate in (path.parent / name, root / name):
        if candidate.is_file():
            rel = candidate.resolve().relative_to(root.resolve())
            if rel.parts[0] in FOLDERS and len(rel.parts) == 2:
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
    windows = set()
    for unit, paths in found.items():
        for path in paths:
            text = path.read_text(encoding="utf-8")
            if path.suffix == ".h" and WINDOW_CLASS.search(text):
                windows.add(unit)
            for name in INCLUDE.findall(text):
                target = resolve(root, path, name)
                if target and target != unit:
                    graph[unit].add(target)

    problems = []
    for component in cycles(graph):
        problems.append("circle: " + " <-> ".join(component))
    for unit, targets in sorted(graph.items()):
        folder = unit.split("/")[0]
        if folder not in WINDOW_FOLDERS:
            continue
        for target in sorted(targets):
            target_folder = target.split("/")[0]
            if target_folder in WINDOW_FOLDERS and target_folder != folder:
                problems.append(f"{unit} includes {target} of another window folder")
            elif target_folder == "app" and target in windows:
                problems.append(f"{unit} includes the window {target}")

    if verbose:
        print("windows:", ", ".join(sorted(windows)))
        for unit, targets in sorted(graph.items()):
            outside = sorted(t for t in targets if t.split("/")[0] != unit.split("/")[0])
            if outside:
                print(f"{unit} -> {', '.join(outside)}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
