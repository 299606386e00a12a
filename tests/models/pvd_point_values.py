#!/usr/bin/python3
"""Prints the point values of one node variable at the last time of a VTK
collection (.pvd), read with meshio (Debian's python3-meshio).

Usage: pvd_point_values.py COLLECTION.pvd NAME[:COMPONENT]

NAME:COMPONENT takes component COMPONENT (from 0) of a vector array.

Output: the line "time T", then one line "x y z value" per point, in the
file's point order. Exit code 1 (with a message) when the collection, its
last piece or the array cannot be read.
"""

import os
import sys
import xml.etree.ElementTree as ET

import meshio


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 1
    collection, name = sys.argv[1], sys.argv[2]
    component = None
    if ":" in name:
        name, component = name.split(":")
        component = int(component)
    datasets = ET.parse(collection).getroot().findall("./Collection/DataSet")
    if not datasets:
        print(f"{collection}: no DataSet")
        return 1
    last = max(datasets, key=lambda d: float(d.get("timestep")))
    piece = os.path.join(os.path.dirname(collection), last.get("file"))
    mesh = meshio.read(piece)
    if name not in mesh.point_data:
        print(f"{piece}: no point array {name} (has {sorted(mesh.point_data)})")
        return 1
    data = mesh.point_data[name]
    values = data[:, component] if component is not None else data.reshape(-1)
    print(f"time {float(last.get('timestep')):.17g}")
    for point, value in zip(mesh.points, values):
        print(" ".join(f"{c:.17g}" for c in point) + f" {value:.17g}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
