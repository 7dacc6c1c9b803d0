"""A user's script that calls every public entry point of the package and states the type of each
answer: the test command checks it with mypy --strict against the installed package, then runs it.
Run as: strictly_typed_use.py MODEL.geo SCRATCH_FOLDER"""

import io
import pathlib
import sys
from typing import Any, assert_type

import gmsh
import networkx
import numpy as np

import regioncatalog as rc


def main(model: pathlib.Path, scratch: pathlib.Path) -> None:
    assert_type(rc.__version__, str)

    tree = rc.Tree()
    face = tree.add(1, 2, {"name": "face"})
    edge = tree.add(np.int64(2), 1)
    face.link(edge)
    assert_type(face, rc.Node)
    assert_type(face.id, int)
    assert_type(face.dimension, int)
    nodes = tree.add_arrays([3, 4], [1, 0], [0, 1, 1], [1])
    assert_type(nodes, list[rc.Node])

    catalog = rc.Catalog()
    catalog.import_tree(face)
    catalog.import_tree(nodes)
    assert_type(len(catalog), int)
    region = catalog[1]
    assert_type(region, rc.Region)
    assert_type(region.bounding_regions, tuple[rc.Region, ...])
    assert_type(region.name, str)
    assert_type(catalog.get(99), rc.Region | None)
    assert_type(catalog.get(99, 0), rc.Region | int)
    assert 2 in catalog
    walk = iter(catalog)
    assert_type(walk, rc.RegionIterator)
    assert_type([r.id for r in walk], list[int])
    arrays = catalog.arrays()
    assert_type(arrays, rc.CatalogArrays)
    assert_type(arrays.bound_ids, np.ndarray[Any, Any])

    built = rc.Catalog.from_arrays([1, 2], [1, 0], [0, 1, 1], [1])
    assert_type(built, rc.Catalog)
    assert_type(built.to_networkx(), networkx.DiGraph)

    text = catalog.to_json()
    assert_type(text, str)
    document = scratch / "catalog.json"
    assert_type(catalog.to_json(document), None)
    assert_type(catalog.to_json(io.StringIO()), None)
    assert_type(rc.Catalog.from_json(document), rc.Catalog)
    assert len(rc.Catalog.from_json_text(text)) == len(catalog)

    read = rc.from_gmsh(model, timeout=60.0)
    assert_type(read, rc.Catalog)
    entity = next(iter(read)).data
    if isinstance(entity, rc.GmshEntity):
        assert_type(entity.physical_groups, tuple[rc.PhysicalGroup, ...])
    try:
        rc.from_gmsh(document)
    except ValueError as error:
        assert "Catalog.from_json" in str(error)
    try:
        rc.from_gmsh(scratch / "absent.geo")
    except FileNotFoundError:
        pass
    except rc.GmshError as error:
        raise AssertionError(f"a missing file is no Gmsh error: {error}") from None

    changes = read.diff(rc.Catalog.from_json(document), match="tag")
    assert_type(changes, rc.CatalogDiff)
    assert_type(bool(changes), bool)
    assert_type(changes.removed, np.ndarray[Any, np.dtype[np.int64]])
    assert_type(changes.changes, tuple[rc.RegionChange, ...])
    assert_type([change.description() for change in changes.changes], list[str])
    assert_type(changes.to_json(), str | None)
    files = rc.diff_files(model, document, match="id", timeout=60.0)
    assert_type(files, rc.CatalogDiff)
    assert_type(files.to_json(scratch / "diff.json"), str | None)

    gmsh.initialize(readConfigFiles=False)
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        gmsh.open(str(model))
        assert_type(rc.from_gmsh_model(), rc.Catalog)
    finally:
        gmsh.finalize()


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]))
