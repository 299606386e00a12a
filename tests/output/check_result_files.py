#!/usr/bin/python3
"""Reads a result file written by a test with standard readers and checks it.

Usage: check_result_files.py KIND FILE EXPECTED_JSON

KIND      vtu     VTK XML unstructured grid (VTK's XML reader and meshio; for
                  raw appended data also every block's length word and offset)
          vtk     legacy VTK file (VTK's legacy reader and meshio)
          polydata legacy VTK polydata file (VTK's polydata reader; meshio
                  reads no legacy polydata)
          pvd     VTK collection: every piece, named relative to the .pvd, is
                  read from another working directory
          tecplot Tecplot ASCII file (the Tecplot grammar read here; finite-
                  element zones without shared variables and with quoted
                  variable names also by VTK's reader, which reads no other)
EXPECTED  JSON object; every key given is checked:
          points, cells            counts (vtu, vtk; per piece for pvd)
          coordinates              [x, y, z of every point, flattened]
          point_arrays, cell_arrays {name: [values, flattened]}
          no_arrays                [names that must not be there]
          times                    pvd time steps, in order
          zones                    number of Tecplot zones
          variables                Tecplot VARIABLES names
          zone_values              [{name: [values]} per zone] (Tecplot)
Exit code 0 when everything matches; otherwise the mismatches are printed.
"""

import json
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

problems = []


def fail(text):
    problems.append(text)


def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def check_values(label, got, want):
    got = [float(v) for v in got]
    if len(got) != len(want) or not all(close(g, w) for g, w in zip(got, want)):
        fail(f"{label}: {got} != {want}")


# ---- VTK data sets ----------------------------------------------------------


def vtk_array_values(array):
    n = array.GetNumberOfTuples() * array.GetNumberOfComponents()
    return [array.GetValue(i) for i in range(n)]


def check_vtk_dataset(label, grid, expected):
    if "points" in expected and grid.GetNumberOfPoints() != expected["points"]:
        fail(f"{label}: {grid.GetNumberOfPoints()} points, expected {expected['points']}")
    if "cells" in expected and grid.GetNumberOfCells() != expected["cells"]:
        fail(f"{label}: {grid.GetNumberOfCells()} cells, expected {expected['cells']}")
    if "coordinates" in expected:
        coordinates = [c for i in range(grid.GetNumberOfPoints()) for c in grid.GetPoint(i)]
        check_values(f"{label} coordinates", coordinates, expected["coordinates"])
    for key, data in (("point_arrays", grid.GetPointData()), ("cell_arrays", grid.GetCellData())):
        for name, values in expected.get(key, {}).items():
            array = data.GetArray(name)
            if array is None:
                fail(f"{label}: no {key[:-7]} array {name}")
            else:
                check_values(f"{label} {name}", vtk_array_values(array), values)
    for name in expected.get("no_arrays", []):
        if grid.GetPointData().GetArray(name) is not None or grid.GetCellData().GetArray(name) is not None:
            fail(f"{label}: unexpected array {name}")


def check_meshio(label, path, expected, file_format):
    import meshio

    mesh = meshio.read(path, file_format=file_format)
    cells = sum(len(block.data) for block in mesh.cells)
    if "points" in expected and len(mesh.points) != expected["points"]:
        fail(f"{label} (meshio): {len(mesh.points)} points")
    if "cells" in expected and cells != expected["cells"]:
        fail(f"{label} (meshio): {cells} cells")
    for name, values in expected.get("point_arrays", {}).items():
        if name not in mesh.point_data:
            fail(f"{label} (meshio): no point array {name}")
        else:
            check_values(f"{label} (meshio) {name}", mesh.point_data[name].flatten(), values)
    for name, values in expected.get("cell_arrays", {}).items():
        if name not in mesh.cell_data:
            fail(f"{label} (meshio): no cell array {name}")
        else:
            flat = [v for block in mesh.cell_data[name] for v in block.flatten()]
            check_values(f"{label} (meshio) {name}", flat, values)


def read_vtu(path):
    import vtk

    reader = vtk.vtkXMLUnstructuredGridReader()
    reader.SetFileName(path)
    reader.Update()
    if reader.GetErrorCode() != 0:
        fail(f"{path}: the VTK XML reader reports error {reader.GetErrorCode()}")
    return reader.GetOutput()


TYPE_SIZES = {"Int8": 1, "UInt8": 1, "Int16": 2, "UInt16": 2, "Int32": 4, "UInt32": 4,
              "Int64": 8, "UInt64": 8, "Float32": 4, "Float64": 8}


def check_appended_blocks(path):
    """Every appended block starts at its offset with the length word of its data."""
    raw = open(path, "rb").read()
    start = raw.find(b"<AppendedData")
    if start < 0:
        return
    data = raw.index(b"_", raw.index(b">", start)) + 1
    head = raw[:start].decode()
    piece = re.search(r'NumberOfPoints="(\d+)" NumberOfCells="(\d+)"', head)
    points, cells = int(piece.group(1)), int(piece.group(2))
    section = None
    end_of_blocks = data
    for match in re.finditer(r"<(Points|Cells|PointData|CellData)\b|<DataArray ([^>]*)>", head):
        if match.group(1):
            section = match.group(1)
            continue
        attributes = dict(re.findall(r'(\w+)="([^"]*)"', match.group(2)))
        offset = int(attributes["offset"])
        (length,) = struct.unpack("<I", raw[data + offset:data + offset + 4])
        components = int(attributes.get("NumberOfComponents", "1"))
        name = attributes.get("Name", "Points")
        if name == "connectivity":
            count = None  # the sum of the cells' node counts: checked by the readers
        elif section in ("Points", "PointData"):
            count = points * components
        else:
            count = cells * components
        if count is not None and length != count * TYPE_SIZES[attributes["type"]]:
            fail(f"{path}: block {name} holds {length} bytes, expected {count * TYPE_SIZES[attributes['type']]}")
        end_of_blocks = max(end_of_blocks, data + offset + 4 + length)
    if not raw[end_of_blocks:].lstrip().startswith(b"</AppendedData>"):
        fail(f"{path}: the appended blocks do not end where </AppendedData> begins")


def check_vtu(path, expected):
    check_vtk_dataset(path, read_vtu(path), expected)
    check_meshio(path, path, expected, "vtu")
    check_appended_blocks(path)


def check_legacy_vtk(path, expected):
    import vtk

    reader = vtk.vtkUnstructuredGridReader()
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.ReadAllTensorsOn()
    reader.Update()
    if reader.GetErrorCode() != 0:
        fail(f"{path}: the VTK legacy reader reports error {reader.GetErrorCode()}")
    check_vtk_dataset(path, reader.GetOutput(), expected)
    check_meshio(path, path, expected, "vtk")


def check_polydata(path, expected):
    import vtk

    reader = vtk.vtkPolyDataReader()
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    if reader.GetErrorCode() != 0 or not reader.IsFilePolyData():
        fail(f"{path}: the VTK polydata reader reports error {reader.GetErrorCode()}")
    check_vtk_dataset(path, reader.GetOutput(), expected)


def check_pvd(path, expected):
    directory = os.path.dirname(os.path.abspath(path))
    entries = ET.parse(path).getroot().find("Collection").findall("DataSet")
    times = [float(e.get("timestep")) for e in entries]
    if "times" in expected:
        check_values(f"{path} times", times, expected["times"])
    os.chdir("/")  # the pieces must be found relative to the collection
    for entry in entries:
        name = entry.get("file")
        if os.path.isabs(name):
            fail(f"{path}: piece {name} is not named relative to the collection")
        piece = os.path.join(directory, name)
        if not os.path.exists(piece):
            fail(f"{path}: piece {name} does not exist beside the collection")
            continue
        piece_expected = {k: expected[k] for k in ("points", "cells") if k in expected}
        check_vtk_dataset(piece, read_vtu(piece), piece_expected)


# ---- Tecplot ------------------------------------------------------------------


def tecplot_records(text):
    """Splits a Tecplot ASCII file into TITLE, VARIABLES, ZONE records and
    data lines. GNUPLOT-style "# " prefixes before VARIABLES and ZONE are
    taken as part of the record."""
    records = []
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("#"):
            stripped = stripped[1:].strip()
        record = re.match(r"^(TITLE|VARIABLES|ZONE)\b\s*(.*)$", stripped, re.IGNORECASE)
        if record:
            rest = record.group(2)
            if record.group(1).upper() != "ZONE":
                rest = rest.lstrip("=").strip()
            records.append([record.group(1).upper(), rest])
        elif records and records[-1][0] == "ZONE" and re.match(r"^[A-Z]+\s*=", stripped):
            records[-1][1] += ", " + stripped  # the zone record goes on
        elif stripped:
            records.append(["DATA", stripped])
    return records


def zone_parameters(text):
    params = {}
    for match in re.finditer(r'(\w+)\s*=\s*("[^"]*"|\([^)]*\)|[^,\s]+)', text):
        params[match.group(1).upper()] = match.group(2).strip('"')
    return params


def variable_names(text):
    names = re.findall(r'"([^"]*)"|([^\s,"]+)', text)
    return [a or b for a, b in names]


def check_tecplot(path, expected):
    records = tecplot_records(open(path).read())
    variables = None
    all_quoted = True  # VTK's reader takes quoted variable names only
    zones = []
    for kind, text in records:
        if kind == "VARIABLES":
            names = variable_names(text)
            all_quoted = all_quoted and len(re.findall(r'"[^"]*"', text)) == len(names)
            if variables is not None and names != variables:
                fail(f"{path}: VARIABLES changes from {variables} to {names}")
            variables = names
        elif kind == "ZONE":
            zones.append({"params": zone_parameters(text), "data": []})
        elif kind == "DATA":
            if not zones:
                fail(f"{path}: data before the first ZONE: {text}")
                continue
            zones[-1]["data"].append(text.split())
    if variables is None:
        fail(f"{path}: no VARIABLES line")
        return
    if "variables" in expected and variables != expected["variables"]:
        fail(f"{path}: VARIABLES {variables}, expected {expected['variables']}")
    if "zones" in expected and len(zones) != expected["zones"]:
        fail(f"{path}: {len(zones)} zones, expected {expected['zones']}")
    columns_of_zones = []
    for z, zone in enumerate(zones):
        params = zone["params"]
        shared = 3 if "VARSHARELIST" in params else 0
        width = len(variables) - shared
        if "N" in params:  # finite-element zone: N node lines, E element lines
            n, e = int(params["N"]), int(params["E"])
            node_lines = zone["data"][:n]
            element_lines = zone["data"][n:]
            corners = 8 if params.get("ET") == "BRICK" else 4
            if params.get("ET") == "TRIANGLE":
                corners = 3
            expected_elements = 0 if "CONNECTIVITYSHAREZONE" in params else e
            if len(node_lines) != n:
                fail(f"{path} zone {z}: {len(node_lines)} node lines, expected {n}")
            if len(element_lines) != expected_elements:
                fail(f"{path} zone {z}: {len(element_lines)} element lines, expected {expected_elements}")
            for line in element_lines:
                if len(line) != corners or not all(1 <= int(v) <= n for v in line):
                    fail(f"{path} zone {z}: bad element line {line}")
            rows = node_lines
        else:
            rows = zone["data"]
            if "I" in params and int(params["I"]) != len(rows):
                fail(f"{path} zone {z}: I={params['I']} but {len(rows)} lines")
        for row in rows:
            if len(row) != width:
                fail(f"{path} zone {z}: {len(row)} values in {row}, expected {width}")
                break
            try:
                [float(v) for v in row]
            except ValueError:
                fail(f"{path} zone {z}: a value that is no number in {row}")
                break
        names = variables[shared:]
        columns_of_zones.append({name: [float(r[i]) for r in rows if len(r) == width]
                                 for i, name in enumerate(names)})
    for z, values in enumerate(expected.get("zone_values", [])):
        if z >= len(columns_of_zones):
            break
        for name, want in values.items():
            if name not in columns_of_zones[z]:
                fail(f"{path} zone {z}: no column {name}")
            else:
                check_values(f"{path} zone {z} {name}", columns_of_zones[z][name], want)
    if all_quoted and zones and all("N" in zone["params"] and "VARSHARELIST" not in zone["params"] for zone in zones):
        check_tecplot_with_vtk(path, zones, columns_of_zones)


def check_tecplot_with_vtk(path, zones, columns_of_zones):
    import vtk

    reader = vtk.vtkTecplotReader()
    reader.SetFileName(path)
    reader.Update()
    blocks = reader.GetOutput()
    if blocks.GetNumberOfBlocks() != len(zones):
        fail(f"{path}: VTK's Tecplot reader finds {blocks.GetNumberOfBlocks()} zones")
        return
    for z in range(len(zones)):
        grid = blocks.GetBlock(z)
        if grid.GetNumberOfPoints() != int(zones[z]["params"]["N"]):
            fail(f"{path} zone {z}: VTK's Tecplot reader finds {grid.GetNumberOfPoints()} points")
        for name, values in columns_of_zones[z].items():
            array = grid.GetPointData().GetArray(name)
            if array is not None:
                check_values(f"{path} zone {z} {name} (VTK)", vtk_array_values(array), values)


def main():
    kind, path, expected = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
    {"vtu": check_vtu, "vtk": check_legacy_vtk, "polydata": check_polydata, "pvd": check_pvd,
     "tecplot": check_tecplot}[kind](path, expected)
    for text in problems:
        print(text)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
