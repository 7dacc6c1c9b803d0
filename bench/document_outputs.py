#!/usr/bin/python3
"""regioncat's outputs of a large catalog document, each run alone: the table, --json and --html,
and the Python package's Catalog.from_json, with the wall time and the peak resident memory of each
(GNU time), and that memory beyond what the catalog holds (about 600 bytes a region with its tree)
as a multiple of the document's size. Each run is pinned to one core (--cpu).

The document: the lattice of a block of 64 cells a side (129^3 regions, each bounded by its two
neighbours along each odd axis, as bench/document_bench.cpp builds it) with each region's tag, and
21,733 points of their own after it: 2,168,422 regions, about 200 MB.

--document reads a document of your own instead (such as bench/block_document.py writes). The
from_json row runs the Python of --python with the installed package (the README's Python
section); --python "" leaves it out. With --to-json it also times Catalog.to_json of the
document's catalog (read with from_json), in MB/s.

  bench/document_outputs.py [--regioncat PATH] [--python PATH] [--cpu N] [--side N] [--extra N]
                            [--keep FILE | --document FILE] [--to-json]

Defaults: --regioncat build/linux-release/regioncat/regioncat (cmake --preset linux-release),
--python this Python, --cpu the last core this process may use, --side 129, --extra 21733; the
document goes to a temporary folder unless --keep names a file."""

import argparse
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOG_BYTES_PER_REGION = 600


def write_document(path, side, extra):
    """The lattice document, written a plane at a time."""
    count = 0
    with open(path, "w", encoding="ascii") as out:
        out.write('{"file": "lattice", "regions": [\n')
        first = True
        for i in range(side):
            lines = []
            for j in range(side):
                for k in range(side):
                    at = (i, j, k)
                    region = (i * side + j) * side + k + 1
                    bounding = []
                    for axis in range(3):
                        if at[axis] % 2 == 1:
                            for step in (-1, 1):
                                near = list(at)
                                near[axis] += step
                                bounding.append(
                                    str((near[0] * side + near[1]) * side + near[2] + 1)
                                )
                    lines.append(
                        f'{{"id": {region}, "dimension": {len(bounding) // 2}, "tag": {region}, '
                        f'"boundingRegions": [{", ".join(bounding)}]}}'
                    )
            out.write(("" if first else ",\n") + ",\n".join(lines))
            first = False
            count += len(lines)
        base = side**3
        out.write(
            "".join(
                f',\n{{"id": {base + n + 1}, "dimension": 0, "tag": {base + n + 1}, "boundingRegions": []}}'
                for n in range(extra)
            )
        )
        count += extra
        out.write("\n]}\n")
    return count


COUNT_REGIONS = (
    "import json, sys; print(len(json.load(open(sys.argv[1], encoding='utf-8'))['regions']))"
)

# The call alone is timed, without the interpreter's start and the catalog's freeing at exit; the
# peak is the process's, up to the end of the call.
FROM_JSON = """
import resource, sys, time
import regioncatalog
start = time.perf_counter()
catalog = regioncatalog.Catalog.from_json(sys.argv[1])
seconds = time.perf_counter() - start
print(seconds, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def measure(command, cpu, timed_inside=False):
    """Wall seconds and peak resident bytes of `command` pinned to `cpu` (GNU time's, or what the
    command prints itself when `timed_inside`), its stdout discarded."""
    result = subprocess.run(
        ["taskset", "-c", str(cpu), "/usr/bin/time", "-f", "%e %M", *command],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        check=False,
    )
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed: {result.stderr.strip()}")
    last = (result.stdout if timed_inside else result.stderr).strip().splitlines()[-1]
    seconds, kilobytes = last.split()
    return float(seconds), int(kilobytes) * 1024


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument(
        "--regioncat",
        default=os.path.join(ROOT, "build", "linux-release", "regioncat", "regioncat"),
    )
    parser.add_argument("--side", type=int, default=129)
    parser.add_argument("--extra", type=int, default=21733)
    parser.add_argument("--python", default=sys.executable)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--keep")
    parser.add_argument("--document")
    parser.add_argument("--to-json", action="store_true")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        if options.document:
            path = options.document
            # Counted in a child, whose memory is gone before anything is measured.
            count = subprocess.run(
                [sys.executable, "-c", COUNT_REGIONS, path],
                stdout=subprocess.PIPE,
                text=True,
                check=True,
            )
            regions = int(count.stdout)
        else:
            path = options.keep or os.path.join(folder, "lattice.json")
            regions = write_document(path, options.side, options.extra)
        size = os.path.getsize(path)
        print(f"{regions:,} regions, {size / 1e6:.1f} MB")
        print("| output | seconds | peak MB | beyond the catalog, × the file |")
        print("|---|---:|---:|---:|")
        page = os.path.join(folder, "page.html")
        runs = [
            ("table", [options.regioncat, path], False),
            ("--json", [options.regioncat, "--json", path], False),
            ("--html", [options.regioncat, "--html", page, path], False),
        ]
        if options.python:
            runs.append(("Catalog.from_json", [options.python, "-c", FROM_JSON, path], True))
        for name, command, timed_inside in runs:
            seconds, peak = measure(command, options.cpu, timed_inside)
            beyond = (peak - CATALOG_BYTES_PER_REGION * regions) / size
            print(f"| {name} | {seconds:.1f} | {peak / 1e6:,.0f} | {beyond:.1f} |")
        if options.to_json:
            import regioncatalog

            catalog = regioncatalog.Catalog.from_json(path)
            start = time.perf_counter()
            text = catalog.to_json()
            seconds = time.perf_counter() - start
            print(
                f"Catalog.to_json: {len(text) / 1e6:.1f} MB in {seconds:.2f} s, {len(text) / 1e6 / seconds:.0f} MB/s"
            )


if __name__ == "__main__":
    main()
