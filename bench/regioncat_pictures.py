#!/usr/bin/python3
"""Times regioncat's --svg on the whole of three large models, with the picture limit lifted: the
768-entity assembly among Gmsh's demos (as1-tu-203.stp, from gmsh-doc) and grids of 4 x 4 x 4 and
6 x 6 x 6 boxes sharing faces (729 and 2,197 regions). Each run is the whole command (Gmsh's reading, the catalog, dot, the table on stdout, discarded); dot
alone is timed on the graph that --dot writes. Prints a Markdown table: the best of the repetitions.

  bench/regioncat_pictures.py [--regioncat PROGRAM] [--repetitions N] [--cpu N]

PROGRAM defaults to the Release build's, build/linux-bench/regioncat/regioncat (bench/run builds it)."""

import argparse
import gzip
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "regioncat" / "tests" / "browser"))
from box_grid import write_box_grid  # noqa: E402

ASSEMBLY = pathlib.Path("/usr/share/doc/gmsh-doc/doc/gmsh/demos/boolean/as1-tu-203.stp.gz")


def best_time(command, repetitions):
    times = []
    for _ in range(repetitions):
        started = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - started)
    return min(times)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument(
        "--regioncat", default=str(ROOT / "build" / "linux-bench" / "regioncat" / "regioncat")
    )
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    options = parser.parse_args()
    pin = ["taskset", "-c", str(options.cpu)] if shutil.which("taskset") else []
    dot = shutil.which("dot")
    if dot is None:
        sys.exit("no dot on PATH (install graphviz)")

    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        assembly = folder / "as1-tu-203.stp"
        assembly.write_bytes(gzip.decompress(ASSEMBLY.read_bytes()))
        grids = [folder / f"box-grid-{n}.msh" for n in (4, 6)]
        for grid, n in zip(grids, (4, 6)):
            write_box_grid(grid, n)
        print(
            "| model | regions | `regioncat --max-nodes 3000 --svg` | `dot -Tsvg` of its `--dot` |"
        )
        print("|---|---:|---:|---:|")
        for model in (assembly, *grids):
            program = [options.regioncat, "--max-nodes", "3000"]
            graph = subprocess.run(
                program + ["--dot", str(model)], check=True, capture_output=True, text=True
            ).stdout
            regions = graph.count("[label=")
            (folder / "graph.dot").write_text(graph)
            whole = best_time(
                pin + program + ["--svg", str(folder / "picture.svg"), str(model)],
                options.repetitions,
            )
            layout = best_time(
                pin + [dot, "-Tsvg", "-o", str(folder / "dot.svg"), str(folder / "graph.dot")],
                options.repetitions,
            )
            print(f"| {model.name} | {regions} | {whole:.2f} s | {layout:.2f} s |", flush=True)


if __name__ == "__main__":
    main()
