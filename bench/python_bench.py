#!/usr/bin/python3
"""The Python package against the C calls it stands on, on the n x n x n block model (a root over
the cells, each cell over 6 faces, each face over 4 edges, each edge over 2 vertices): building and
importing from arrays (Catalog.from_arrays against RCTB_AddNodes + CKRC_AddMeshRegion of the same
arrays, called through ctypes), reading as arrays (Catalog.arrays() against RCCA_ReadCatalog +
RCCA_FreeArrays), and the per-region cost of `for r in c: r.id, r.dimension, r.bounding_regions`
beside that C call: once on a catalog the package has read as arrays since its last change, once
just after an import, when the walk makes that read itself; and beside the same walk through
Gmsh's Python getEntities + getBoundary on a block model built in Gmsh. Medians of interleaved
repetitions; run with the installed package (the README's Python section).

  bench/python_bench.py [--cells N] [--gmsh-cells N] [--repetitions N] [--quick]

Defaults: --cells 40 --gmsh-cells 10 --repetitions 5; --quick is --cells 6 --gmsh-cells 2
--repetitions 1, a check that it all still works."""

import argparse
import ctypes
import os
import statistics
import sys
import tempfile
import time

import numpy as np

import regioncatalog as rc

# Ratios to the C calls, and for the walks nanoseconds a region.
RATIO_TARGETS = {"from_arrays": 1.2, "arrays": 1.2}
WALK_TARGET_NS = 500


def block_arrays(n):
    """The block model as from_arrays takes it: entry i is the node of id i."""
    m = n + 1
    counts = {
        "cells": n * n * n,
        "xf": m * n * n,
        "yf": m * n * n,
        "zf": m * n * n,
        "xe": n * m * m,
        "ye": n * m * m,
        "ze": n * m * m,
        "vertices": m * m * m,
    }
    base, start = {}, 1
    for kind, count in counts.items():
        base[kind] = start
        start += count

    def grid(ni, nj, nk):
        k, j, i = np.meshgrid(np.arange(nk), np.arange(nj), np.arange(ni), indexing="ij")
        return i.ravel(), j.ravel(), k.ravel()

    cell = lambda i, j, k: base["cells"] + i + n * (j + n * k)
    xf = lambda i, j, k: base["xf"] + i + m * (j + n * k)
    yf = lambda i, j, k: base["yf"] + i + n * (j + m * k)
    zf = lambda i, j, k: base["zf"] + i + n * (j + n * k)
    xe = lambda i, j, k: base["xe"] + i + n * (j + m * k)
    ye = lambda i, j, k: base["ye"] + i + m * (j + n * k)
    ze = lambda i, j, k: base["ze"] + i + m * (j + m * k)
    vertex = lambda i, j, k: base["vertices"] + i + m * (j + m * k)

    rows = [np.arange(base["cells"], base["xf"])[None, :]]  # the root
    i, j, k = grid(n, n, n)
    rows.append(
        np.stack(
            [
                xf(i, j, k),
                xf(i + 1, j, k),
                yf(i, j, k),
                yf(i, j + 1, k),
                zf(i, j, k),
                zf(i, j, k + 1),
            ],
            1,
        )
    )
    i, j, k = grid(m, n, n)
    rows.append(np.stack([ye(i, j, k), ye(i, j, k + 1), ze(i, j, k), ze(i, j + 1, k)], 1))
    i, j, k = grid(n, m, n)
    rows.append(np.stack([xe(i, j, k), xe(i, j, k + 1), ze(i, j, k), ze(i + 1, j, k)], 1))
    i, j, k = grid(n, n, m)
    rows.append(np.stack([xe(i, j, k), xe(i, j + 1, k), ye(i, j, k), ye(i + 1, j, k)], 1))
    i, j, k = grid(n, m, m)
    rows.append(np.stack([vertex(i, j, k), vertex(i + 1, j, k)], 1))
    i, j, k = grid(m, n, m)
    rows.append(np.stack([vertex(i, j, k), vertex(i, j + 1, k)], 1))
    i, j, k = grid(m, m, n)
    rows.append(np.stack([vertex(i, j, k), vertex(i, j, k + 1)], 1))
    lengths = [rows[0].shape[1]] + [r.shape[1] for r in rows[1:] for _ in range(r.shape[0])]
    lengths += [0] * counts["vertices"]
    children = np.concatenate([r.ravel() for r in rows]).astype(np.uint64)
    offsets = np.concatenate([[0], np.cumsum(lengths)]).astype(np.uint64)
    dimensions = np.concatenate(
        [
            [3],
            np.full(counts["cells"], 3),
            np.full(3 * counts["xf"], 2),
            np.full(3 * counts["xe"], 1),
            np.zeros(counts["vertices"]),
        ]
    ).astype(np.uint16)
    ids = np.arange(start, dtype=np.int32)
    return ids, dimensions, offsets, children


class CLibraries:
    """The package's own copies of the libraries, called through ctypes: one call each, so ctypes
    adds nothing that matters to what is timed."""

    def __init__(self):
        folder = os.path.dirname(rc.__file__)
        load = lambda name: ctypes.CDLL(os.path.join(folder, name))
        self.catalog, self.tree, self.arrays = (
            load("libregioncatalog.so.1"),
            load("libregiontree.so.1"),
            load("libregionarrays.so.1"),
        )
        p, size = ctypes.c_void_p, ctypes.c_size_t
        self.tree.RCTB_AddNodes.argtypes = [p, size, p, p, p, p, p]
        self.tree.RCTB_GetMeshRegion.argtypes = [p, p, p]
        self.tree.RCTB_FreeTree.argtypes = [p]
        self.catalog.CKRC_AddMeshRegion.argtypes = [p, p]
        self.catalog.CKRC_GetIRegionCatalog.argtypes = [p, p]
        self.catalog.CKRC_FreeRegionCatalog.argtypes = [p]
        self.arrays.RCCA_ReadCatalog.argtypes = [p, p]
        self.arrays.RCCA_FreeArrays.argtypes = [p]

    def build_and_import(self, ids, dimensions, offsets, children):
        """Answers (seconds, tree, catalog); the caller frees both."""
        tree, catalog, root = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
        nodes = np.empty(len(ids), np.uintp)
        self.tree.RCTB_CreateTree(ctypes.byref(tree))
        self.catalog.CKRC_CreateRegionCatalog(ctypes.byref(catalog))
        start = time.perf_counter()
        if (
            self.tree.RCTB_AddNodes(
                tree,
                len(ids),
                ids.ctypes.data,
                dimensions.ctypes.data,
                offsets.ctypes.data,
                children.ctypes.data,
                nodes.ctypes.data,
            )
            != 0
        ):
            raise RuntimeError("RCTB_AddNodes failed")
        self.tree.RCTB_GetMeshRegion(tree, ctypes.c_void_p(int(nodes[0])), ctypes.byref(root))
        self.catalog.CKRC_AddMeshRegion(catalog, root)
        return time.perf_counter() - start, tree, catalog

    def read_arrays(self, catalog):
        face, arrays = ctypes.c_void_p(), ctypes.c_void_p()
        self.catalog.CKRC_GetIRegionCatalog(catalog, ctypes.byref(face))
        start = time.perf_counter()
        if self.arrays.RCCA_ReadCatalog(face, ctypes.byref(arrays)) != 0:
            raise RuntimeError("RCCA_ReadCatalog failed")
        self.arrays.RCCA_FreeArrays(arrays)
        return time.perf_counter() - start

    def free(self, tree, catalog):
        self.catalog.CKRC_FreeRegionCatalog(catalog)
        self.tree.RCTB_FreeTree(tree)


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def python_walk(catalog):
    for r in catalog:
        r.id, r.dimension, r.bounding_regions


def gmsh_block(n, folder):
    """An n x n x n block of cells built with Gmsh's built-in kernel, its entities shared between
    neighbours, written as a .geo_unrolled file for from_gmsh."""
    import gmsh

    gmsh.initialize(readConfigFiles=False)
    gmsh.option.setNumber("General.Terminal", 0)
    geo = gmsh.model.geo
    m = n + 1
    point = {(i, j, k): geo.addPoint(i, j, k) for k in range(m) for j in range(m) for i in range(m)}
    line = {}
    for (i, j, k), p in point.items():
        for axis, step in enumerate([(1, 0, 0), (0, 1, 0), (0, 0, 1)]):
            q = (i + step[0], j + step[1], k + step[2])
            if q in point:
                line[(i, j, k, axis)] = geo.addLine(p, point[q])

    def face(i, j, k, normal):
        a, b = [axis for axis in range(3) if axis != normal]
        corner = [i, j, k]
        shifted_a, shifted_b = list(corner), list(corner)
        shifted_a[a] += 1
        shifted_b[b] += 1
        loop = geo.addCurveLoop(
            [line[(i, j, k, a)], line[(*shifted_a, b)], -line[(*shifted_b, a)], -line[(i, j, k, b)]]
        )
        return geo.addPlaneSurface([loop])

    surface = {}
    for k in range(m):
        for j in range(m):
            for i in range(m):
                for normal in range(3):
                    extent = [i, j, k]
                    if all(extent[axis] < n for axis in range(3) if axis != normal):
                        surface[(i, j, k, normal)] = face(i, j, k, normal)
    for k in range(n):
        for j in range(n):
            for i in range(n):
                faces = [
                    surface[(i, j, k, 0)],
                    surface[(i + 1, j, k, 0)],
                    surface[(i, j, k, 1)],
                    surface[(i, j + 1, k, 1)],
                    surface[(i, j, k, 2)],
                    surface[(i, j, k + 1, 2)],
                ]
                geo.addVolume([geo.addSurfaceLoop(faces)])
    geo.synchronize()
    path = os.path.join(folder, f"block{n}.geo_unrolled")
    gmsh.write(path)
    return gmsh, path


def gmsh_walk(gmsh):
    for entity in gmsh.model.getEntities():
        gmsh.model.getBoundary([entity], combined=False, oriented=False, recursive=False)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("--cells", type=int, default=40)
    parser.add_argument("--gmsh-cells", type=int, default=10)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--quick", action="store_true")
    options = parser.parse_args()
    if options.quick:
        options.cells, options.gmsh_cells, options.repetitions = 6, 2, 1

    model = block_arrays(options.cells)
    regions = len(model[0])
    c = CLibraries()
    keys = ["from_arrays", "c_build", "arrays", "c_arrays", "walk", "walk_after_import"]
    samples = {key: [] for key in keys}
    for _ in range(options.repetitions):
        seconds, tree, c_catalog = c.build_and_import(*model)
        samples["c_build"].append(seconds)
        samples["c_arrays"].append(c.read_arrays(c_catalog))
        c.free(tree, c_catalog)
        built = []
        samples["from_arrays"].append(timed(lambda: built.append(rc.Catalog.from_arrays(*model))))
        catalog = built[0]
        samples["arrays"].append(timed(lambda: catalog.arrays()))
        samples["walk"].append(timed(lambda: python_walk(catalog)))
        tree = rc.Tree()
        catalog.import_tree(tree.add(-1, 0))
        samples["walk_after_import"].append(timed(lambda: python_walk(catalog)))
        del built, catalog, tree
    median = {key: statistics.median(values) * 1e9 / regions for key, values in samples.items()}

    rows = [
        (
            "Catalog.from_arrays / RCTB_AddNodes + CKRC_AddMeshRegion",
            "from_arrays",
            "c_build",
        ),
        ("c.arrays() / RCCA_ReadCatalog + RCCA_FreeArrays", "arrays", "c_arrays"),
        (
            "`for r in c: r.id, r.dimension, r.bounding_regions` / RCCA_ReadCatalog + RCCA_FreeArrays",
            "walk",
            "c_arrays",
        ),
        (
            "the same walk just after an import, its arrays read included",
            "walk_after_import",
            "c_arrays",
        ),
    ]
    print(
        f"block:{options.cells}, {regions} regions, {options.repetitions} repetitions, ns per region (medians)\n"
    )
    print("| measure | Python | C | ratio | target |")
    print("|---|---:|---:|---:|---|")
    for title, key, native_key in rows:
        python, native = median[key], median[native_key]
        ratio = python / native
        if key in RATIO_TARGETS:
            target, met = f"≤ {RATIO_TARGETS[key]:.1f}×", ratio <= RATIO_TARGETS[key]
        else:
            target, met = f"≤ {WALK_TARGET_NS} ns", python <= WALK_TARGET_NS
        print(
            f"| {title} | {python:.1f} | {native:.1f} | {ratio:.2f}× | {target}, {'met' if met else 'missed'} |"
        )

    try:
        import gmsh  # noqa: F401
    except ImportError:
        print("\nGmsh's Python module is not installed: no walk through Gmsh")
        return 0
    with tempfile.TemporaryDirectory() as folder:
        gmsh, path = gmsh_block(options.gmsh_cells, folder)
        entities = len(gmsh.model.getEntities())
        gmsh_times = [timed(lambda: gmsh_walk(gmsh)) for _ in range(options.repetitions)]
        gmsh.finalize()
        from_gmsh = rc.from_gmsh(path)
        small_walk = [timed(lambda: python_walk(from_gmsh)) for _ in range(options.repetitions)]
    print(
        f"\nWalk, ns per region: `for r in c: r.id, r.dimension, r.bounding_regions` against getEntities + getBoundary"
    )
    print("| model | regions | regioncatalog | Gmsh's Python API |")
    print("|---|---:|---:|---:|")
    print(f"| block:{options.cells} | {regions} | {median['walk']:.0f} | |")
    print(
        f"| Gmsh block of {options.gmsh_cells}³ cells | {entities} | {statistics.median(small_walk) * 1e9 / entities:.0f} "
        f"| {statistics.median(gmsh_times) * 1e9 / entities:.0f} |"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
