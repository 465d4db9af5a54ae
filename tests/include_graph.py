#!/usr/bin/env python3
"""Checks that the folders are layers and include only downwards.

TABLE below is the one statement of the layers: each folder of the program,
its layer, and the folders it may include besides its own. The README's
layer table is printed from it (--markdown) and compared with it in CTest
(--compare-readme README.md). The core and the tools include no Qt at all;
the document layer links Qt Core and Qt Network alone (document/CMakeLists.txt;
Network for the local server of one program per grammar file), so a widget
header there does not build.
Nothing includes in a circle, within a folder either (a unit is a header and
its source: panel/CMenuDlg.h and .cpp).

Usage: include_graph.py SOURCE_DIR [--verbose]
       include_graph.py SOURCE_DIR --markdown
       include_graph.py SOURCE_DIR --compare-readme README.md
"""

import pathlib
import re
import sys

# The study rooms of the core and the windows, as the rows below name them.
ROOMS = ("quiz", "review", "rotation", "card")
WINDOWS = ("view", "panel", "game", "progress", "settings", "help", "pattern", "restore")
# (folder, layer, the folders it may include besides itself), top to bottom.
TABLE = [
    ("app", "app", ("grammar", "storage") + ROOMS + ("document", "ui") + WINDOWS),
    ("view", "windows", ("grammar",) + ROOMS + ("document", "ui")),
    ("panel", "windows", ("grammar",) + ROOMS + ("document", "ui")),
    ("game", "windows", ("grammar",) + ROOMS + ("document", "ui")),
    ("progress", "windows", ("grammar",) + ROOMS + ("document", "ui")),
    ("settings", "windows", ("grammar",) + ROOMS + ("document", "ui")),
    ("help", "windows", ("grammar",) + ROOMS + ("document", "ui")),
    ("pattern", "windows", ("grammar",) + ROOMS + ("document", "ui")),
    ("restore", "windows", ("grammar",) + ROOMS + ("document", "ui")),
    ("ui", "ui", ("grammar",) + ROOMS + ("document",)),
    ("document", "document", ("grammar", "storage") + ROOMS),
    ("tools", "tools", ("grammar", "storage") + ROOMS),
    ("quiz", "core", ("grammar",)),
    ("review", "core", ("grammar",)),
    ("rotation", "core", ("grammar",)),
    ("card", "core", ("grammar",)),
    ("storage", "core", ("grammar",)),
    ("grammar", "core", ()),
]
LAYER = {folder: layer for folder, layer, _ in TABLE}
# The folders each folder may include besides itself.
MAY_INCLUDE = {folder: set(may) for folder, _, may in TABLE}
# Folders of C++ that are no layer of the program: they may include any layer.
NOT_LAYERS = {"tests", "bench", "fuzz", "docs", "res", "build", "cmake"}
README_BEGIN = "<!-- layers: printed by tests/include_graph.py --markdown -->"
README_END = "<!-- end of layers -->"


def markdown():
    rows = ["| Folder | Layer | May include besides itself |", "|---|---|---|"]
    for folder, layer, may in TABLE:
        rows.append(f"| `{folder}/` | {layer} | {', '.join(f'`{m}/`' for m in may) or 'nothing'} |")
    return rows


def compare_readme(readme):
    text = pathlib.Path(readme).read_text(encoding="utf-8")
    if README_BEGIN not in text or README_END not in text:
        print(f"{readme}: no layer table between {README_BEGIN!r} and {README_END!r}")
        return 1
    inner = text.split(README_BEGIN, 1)[1].split(README_END, 1)[0]
    have = [line for line in inner.strip().splitlines()]
    want = markdown()
    if have != want:
        print(f"{readme}'s layer table differs from the include check's; it should read:")
        print("\n".join(want))
        return 1
    return 0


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
    if "--markdown" in argv:
        print("\n".join(markdown()))
        return 0
    if "--compare-readme" in argv:
        return compare_readme(argv[argv.index("--compare-readme") + 1])
    verbose = "--verbose" in argv
    found = units(root)
    problems = []
    for folder in sorted(p for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")):
        if folder.name not in LAYER and folder.name not in NOT_LAYERS and any(
            f.suffix in (".h", ".cpp") for f in folder.glob("*")
        ):
            problems.append(f"{folder.name}/ holds C++ but is no row of the layer table")
    graph = {unit: set() for unit in found}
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
