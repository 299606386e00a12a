#!/usr/bin/env python3
"""Checks that every source file includes only folders its floor may use.

The floors, lowest first, are written down in docs/layout.md and in the
root CMakeLists.txt; ALLOWED below is the same order as data. A file of a
folder may include its own folder and the folders listed for it. Tests,
benchmarks and fuzz targets may include everything.

Usage: check-layout.py [ROOT]   (exit 0: clean; 1: each bad include listed)
"""
import os
import re
import sys

LOW = ["base"]
MATH = LOW + ["math"]
GEO = MATH + ["geo"]
MESH = GEO + ["mesh"]
MODEL = ["control", "process", "materials", "fem", "output", "mechanics",
         "kinetics", "chemistry", "particles", "coupling"]

ALLOWED = {
    "base": LOW,
    "math": MATH,
    "geo": GEO,
    "mesh": MESH,
    "driver": MESH + MODEL + ["driver"],
}
for folder in MODEL:
    ALLOWED[folder] = MESH + MODEL

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE = (".h", ".hpp", ".cpp", ".cc")


def check(root):
    bad = []
    for folder, allowed in ALLOWED.items():
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            continue
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCE):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue
                        target = m.group(1).split("/")[0]
                        if target in ALLOWED and target != folder and target not in allowed:
                            rel = os.path.relpath(path, root)
                            bad.append(f"{rel}:{number}: includes \"{m.group(1)}\": "
                                       f"{folder}/ may not use {target}/")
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
