#!/usr/bin/python3
"""What reading a model in a child process costs: regioncatalog.from_gmsh (a child of its own)
against the same read in this process (gmsh.initialize, gmsh.open, regioncatalog.from_gmsh_model,
gmsh.finalize), beside Gmsh's own reading (gmsh.open alone) and a child that only starts (the
interpreter, Gmsh's module and gmsh.initialize) and the answer's encoding and decoding alone (the
model read once more in this process), on Gmsh's tutorials t1 and t5 and on the 68,921-entity grid
of regioncat/models. Medians of interleaved repetitions, in milliseconds; run with the installed
package (the README's Python section). The child's own cost is about its start plus the answer:
the rest is the same work on both roads, which on the grid a shared machine's drift between two
two-minute runs can hide.

  bench/gmsh_child_bench.py [--models t1,t5,grid] [--repetitions N] [--quick]

Defaults: --models t1,t5 --repetitions 7. The grid takes about 100 s a read in Gmsh itself: name it
to measure it, once a road whatever --repetitions says. --quick is --models t1 --repetitions 1, a
check that it all still works."""

import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import gmsh

import regioncatalog as rc
from regioncatalog import _gmsh_reader

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TUTORIALS = "/usr/share/doc/gmsh-doc/doc/gmsh/tutorial"
GRID = os.path.join(ROOT, "regioncat", "models", "squares-20x20-extruded-20.geo")


def tutorial(name, folder):
    target = os.path.join(folder, name)
    source = os.path.join(TUTORIALS, name)
    if os.path.exists(source):
        shutil.copy(source, target)
    else:
        with gzip.open(source + ".gz") as compressed, open(target, "wb") as plain:
            shutil.copyfileobj(compressed, plain)
    return target


def in_process(path):
    """Seconds of gmsh.open alone, of the whole read and of the answer, and the number of regions."""
    started = time.perf_counter()
    gmsh.initialize(readConfigFiles=False)
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        opening = time.perf_counter()
        gmsh.open(path)
        opened = time.perf_counter()
        regions = len(rc.from_gmsh_model())
        read = time.perf_counter()
        model = _gmsh_reader.read_model(gmsh)
        encoding = time.perf_counter()
        _gmsh_reader.decode(_gmsh_reader.encode(model))
        answer = time.perf_counter() - encoding
    finally:
        gmsh.finalize()
    ended = time.perf_counter() - (encoding - read) - answer
    return {"open": opened - opening, "in process": ended - started, "answer": answer}, regions


def in_child(path):
    started = time.perf_counter()
    regions = len(rc.from_gmsh(path))
    return {"child": time.perf_counter() - started}, regions


def child_start(path):
    started = time.perf_counter()
    subprocess.run(
        [sys.executable, "-c", "import gmsh; gmsh.initialize(readConfigFiles=False)"], check=True
    )
    return {"child start": time.perf_counter() - started}, None


def measure(path, repetitions):
    times, regions = {}, set()
    for _ in range(repetitions):
        for road in (in_process, in_child, child_start):
            measured, count = road(path)
            for name, seconds in measured.items():
                times.setdefault(name, []).append(seconds * 1e3)
            regions.add(count)
    regions.discard(None)
    assert len(regions) == 1, f"{path}: the roads disagree on the number of regions: {regions}"
    return {name: statistics.median(values) for name, values in times.items()}, regions.pop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--models", default="t1,t5")
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--quick", action="store_true")
    options = parser.parse_args()
    if options.quick:
        options.models, options.repetitions = "t1", 1
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        tutorial("t1.geo", folder)  # others include it
        for model in options.models.split(","):
            if model == "grid":
                path, repetitions = GRID, 1
            else:
                path, repetitions = tutorial(f"{model}.geo", folder), options.repetitions
            medians, regions = measure(path, repetitions)
            rows.append((model, regions, medians))
    print(
        "| model | entities | Gmsh's open | in process | child | child − in process "
        "| child start | answer |"
    )
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for model, regions, m in rows:
        extra = m["child"] - m["in process"]
        print(
            f"| {model} | {regions:,} | {m['open']:,.1f} | {m['in process']:,.1f} | "
            f"{m['child']:,.1f} | {extra:+,.1f} ({extra / m['open']:.3g}× the open) | "
            f"{m['child start']:,.1f} | {m['answer']:,.1f} |"
        )


if __name__ == "__main__":
    main()
