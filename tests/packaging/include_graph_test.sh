#!/usr/bin/env bash
# The sources' include graph runs one way: no circle between the folders of
# src/, none between the files of any folder (a header and its .cpp count as
# one), and no dynamic_cast anywhere in src/. Skipped (77) without python3.
#   include_graph_test.sh SOURCE_DIR
set -uo pipefail
command -v python3 >/dev/null 2>&1 || exit 77
src="$1/src"
status=0
if grep -rn --include='*.cpp' --include='*.hpp' 'dynamic_cast' "$src"; then
  echo "src/ holds a dynamic_cast"; status=1
fi
python3 - "$src" <<'PY' || status=1
import collections, os, re, sys

root = sys.argv[1]
units = collections.defaultdict(set)
for folder, _, files in os.walk(root):
    for name in files:
        if not name.endswith((".hpp", ".cpp")):
            continue
        path = os.path.join(folder, name)
        unit = os.path.relpath(path, root).rsplit(".", 1)[0]
        units[unit]
        with open(path, encoding="utf-8", errors="replace") as text:
            for target in re.findall(r'#include "([^"]+)\.hpp"', text.read()):
                if target != unit and os.path.exists(os.path.join(root, target + ".hpp")):
                    units[unit].add(target)

def folder_of(unit):
    return unit.rsplit("/", 1)[0] if "/" in unit else "."

def circles(graph):
    order, low, stack, on, found, count = {}, {}, [], set(), [], [0]
    def visit(node):
        order[node] = low[node] = count[0]
        count[0] += 1
        stack.append(node)
        on.add(node)
        for to in graph.get(node, ()):
            if to not in order:
                visit(to)
                low[node] = min(low[node], low[to])
            elif to in on:
                low[node] = min(low[node], order[to])
        if low[node] == order[node]:
            part = []
            while True:
                top = stack.pop()
                on.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))
    for node in list(graph):
        if node not in order:
            visit(node)
    return found

folders = collections.defaultdict(set)
for unit, targets in units.items():
    for target in targets:
        a, b = folder_of(unit), folder_of(target)
        if a != b:
            folders[a].add(b)
bad = 0
for part in circles(folders):
    print("a circle between folders:", " ".join(part)); bad = 1
for part in circles(units):
    print("a circle between files:", " ".join(part)); bad = 1
sys.exit(bad)
PY
exit $status
