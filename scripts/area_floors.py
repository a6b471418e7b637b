#!/usr/bin/env python3
"""Floors of the graph of areas (src/features/<area>): an edge A -> B when a file of A includes a
header of B. Areas that include each other (a loop) share a floor; an area's floor is one above the
highest floor it includes. Prints the floors twice: over the areas' logic alone (data/, domain/,
bloc/ and the files at the area's root) and over every file of an area, screens included.

    python3 scripts/area_floors.py [source root]
"""
import os, re, sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
features = os.path.join(root, "src", "features")
include = re.compile(r'^\s*#\s*include\s*["<]features/([^/]+)/([^">]+)[">]', re.M)
LOGIC = ("data", "domain", "bloc", ".")


def graph(logic_only):
    edges = {area: set() for area in sorted(os.listdir(features))
             if os.path.isdir(os.path.join(features, area))}
    why = {}
    for area in edges:
        for folder, _, files in os.walk(os.path.join(features, area)):
            rel = os.path.relpath(folder, os.path.join(features, area)).split(os.sep)
            if logic_only and rel[0] not in LOGIC:
                continue
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                text = open(path, encoding="utf-8", errors="replace").read()
                for target, rest in include.findall(text):
                    if target != area and target in edges:
                        edges[area].add(target)
                        why.setdefault((area, target), os.path.relpath(path, root))
    return edges, why


def components(edges):
    # Tarjan's strongly connected components.
    index, low, stack, on, out = {}, {}, [], set(), []
    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v); on.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w); low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop(); on.discard(w); comp.append(w)
                if w == v:
                    break
            out.append(sorted(comp))
    sys.setrecursionlimit(10000)
    for v in edges:
        if v not in index:
            visit(v)
    return out


def floors(edges):
    comps = components(edges)
    of = {v: i for i, c in enumerate(comps) for v in c}
    floor = {}
    def level(i):
        if i not in floor:
            below = {of[w] for v in comps[i] for w in edges[v]} - {i}
            floor[i] = 1 + max((level(j) for j in below), default=0)
        return floor[i]
    for i in range(len(comps)):
        level(i)
    return comps, floor


for title, logic_only in (("logic only (data, domain, bloc)", True), ("screens included", False)):
    edges, why = graph(logic_only)
    comps, floor = floors(edges)
    loops = [c for c in comps if len(c) > 1]
    print(f"{title}: {max(floor.values(), default=0)} floors, {sum(len(e) for e in edges.values())} edges, "
          f"{len(loops)} loop(s)")
    for f in sorted(set(floor.values())):
        members = [" + ".join(comps[i]) for i in floor if floor[i] == f]
        print(f"  floor {f}: {', '.join(sorted(members))}")
    pairs = sorted(f"{a}<->{b}" for a in edges for b in edges[a] if a < b and a in edges[b])
    print(f"  pairs that include each other: {', '.join(pairs) or 'none'}")
    for c in loops:
        print(f"  loop {' <-> '.join(c)}:")
        for a in c:
            for b in c:
                if (a, b) in why:
                    print(f"    {a} -> {b} ({why[(a, b)]})")
