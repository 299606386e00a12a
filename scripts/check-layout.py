#!/usr/bin/env python3
"""Checks that every source file includes only files of its floor and below.

The floors, lowest first, are written down in docs/layout.md; FLOORS below is
the same order as data. A floor is made of parts: a folder ("fem/"), or the
files of a folder that a pattern names ("process/process.*"). A file
belongs to the part that names it most precisely: a file pattern before a
folder, a longer folder before a shorter one. A file may include the files
of its own floor and of the floors below it. Tests, benchmarks and fuzz
targets may include everything.

Usage: check-layout.py [ROOT]   (exit 0: clean; 1: each bad include listed)
"""
import fnmatch
import os
import re
import sys

FLOORS = [
    ("ground", ["base/"]),
    ("numerics", ["math/"]),
    ("geometry", ["geo/"]),
    ("mesh", ["mesh/"]),
    ("control-file records", ["control/"]),
    # The solids of mechanics/ and the reactive solid's kinetics are
    # material properties.
    ("material properties", ["materials/", "mechanics/", "kinetics/reactive_system_kinetics.*"]),
    # What the elements read of their process: the record with its value
    # tables, the process lookups and the sub-domains.
    ("process records", ["process/process.*", "process/process_lookup.*", "process/sub_domain.*"]),
    ("elements", ["fem/"]),
    ("processes", ["process/"]),
    ("output", ["output/"]),
    ("coupled subsystems", ["kinetics/", "chemistry/", "particles/", "coupling/"]),
    ("program", ["driver/"]),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE = (".h", ".hpp", ".cpp", ".cc")


def floor_of(path):
    """(floor index, floor name) of a path from the root, or None."""
    best = None
    for index, (name, parts) in enumerate(FLOORS):
        for part in parts:
            if part.endswith("/"):
                matched = path.startswith(part)
                precision = len(part)
            else:
                matched = fnmatch.fnmatchcase(path, part)
                precision = 1000 + len(part)
            if matched and (best is None or precision > best[0]):
                best = (precision, index, name)
    return None if best is None else best[1:]


def check(root):
    bad = []
    folders = sorted({part.split("/")[0] for _, parts in FLOORS for part in parts})
    for folder in folders:
        top = os.path.join(root, folder)
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCE):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                own = floor_of(rel)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue
                        target = floor_of(m.group(1))
                        if target is not None and target[0] > own[0]:
                            bad.append(f"{rel}:{number}: includes \"{m.group(1)}\": "
                                       f"{own[1]} ({rel}) may not use {target[1]}")
    return bad


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    bad = check(os.path.abspath(root))
    for line in bad:
        print(line)
    if bad:
        print(f"layout check: {len(bad)} include(s) break the floors (docs/layout.md)")
        return 1
    print("layout check: every include keeps to its floor")
    return 0


if __name__ == "__main__":
    sys.exit(main())
