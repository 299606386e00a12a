#!/usr/bin/env python3
"""The layout check passes on a clean tree and names every planted bad include."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-layout.py")


def run(root):
    r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return r.returncode, r.stdout


def plant(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        plant(root, "base/a.h", '#pragma once\n#include <vector>\n#include "base/b.h"\n')
        plant(root, "mesh/m.cpp", '#include "geo/g.h"\n#include "math/x.h"\n')
        plant(root, "process/p.cpp", '#include "fem/e.h"\n#include "control/n.h"\n')
        plant(root, "driver/d.cpp", '#include "process/p.h"\n')
        # The record of a process is below the elements, its step above them.
        plant(root, "fem/e.cpp", '#include "process/process.h"\n#include "materials/m.h"\n')
        plant(root, "process/process_lookup.cpp", '#include "materials/m.h"\n')
        # Solids are material properties.
        plant(root, "materials/m.cpp", '#include "mechanics/solid_properties.h"\n')
        plant(root, "mechanics/solid_properties.h", '#include "materials/m.h"\n')
        code, out = run(root)
        if code != 0:
            failures.append(f"clean tree refused: {out}")

        cases = [
            ("base/bad.h", '#include "mesh/fem_mesh.h"\n', 'base/bad.h:1: includes "mesh/fem_mesh.h"'),
            ("math/bad.cpp", '\n#include "geo/point.h"\n', 'math/bad.cpp:2: includes "geo/point.h"'),
            ("process/bad.cpp", '#include "driver/simulation.h"\n',
             'process/bad.cpp:1: includes "driver/simulation.h"'),
            ("geo/sub/bad.h", '  #  include "control/numerics.h"\n',
             'geo/sub/bad.h:1: includes "control/numerics.h"'),
            ("mesh/bad.cpp", '#include "process/process.h"\n',
             'mesh/bad.cpp:1: includes "process/process.h"'),
            ("materials/bad.cpp", '#include "fem/e.h"\n#include "process/process.h"\n',
             'materials/bad.cpp:2: includes "process/process.h"'),
            ("mechanics/solid_bad.h", '#include "process/process_lookup.h"\n',
             'mechanics/solid_bad.h:1: includes "process/process_lookup.h"'),
            ("process/process.cpp", '#include "fem/element_std.h"\n',
             'process/process.cpp:1: includes "fem/element_std.h"'),
            ("fem/bad.cpp", '#include "process/boundary_condition.h"\n',
             'fem/bad.cpp:1: includes "process/boundary_condition.h"'),
            ("control/bad.cpp", '#include "output/output.h"\n',
             'control/bad.cpp:1: includes "output/output.h"'),
        ]
        for path, text, expected in cases:
            plant(root, path, text)
            code, out = run(root)
            if code != 1 or expected not in out:
                failures.append(f"{path}: exit {code}, output {out!r}")
            os.remove(os.path.join(root, path))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
