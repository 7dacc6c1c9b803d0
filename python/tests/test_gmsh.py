"""from_gmsh against regioncat --json on Gmsh's tutorials, and from_gmsh_model on the caller's own
Gmsh."""

import json
import subprocess

import pytest

import regioncatalog as rc
from conftest import regioncat, tutorial

gmsh = pytest.importorskip("gmsh")


def described(catalog):
    return sorted((r.id, r.dimension, [b.id for b in r.bounding_regions], r.data) for r in catalog)


@pytest.mark.parametrize("name", ["t1.geo", "t3.geo", "t5.geo", "t16.geo"])
def test_from_gmsh_is_the_catalog_regioncat_prints(name, tmp_path, capfd):
    path = tutorial(name, tmp_path)
    printed = json.loads(
        subprocess.run(
            [regioncat(), str(path), "--json"], capture_output=True, check=True, text=True
        ).stdout
    )
    expected = [
        (
            r["id"],
            r["dimension"],
            r["boundingRegions"],
            rc.GmshEntity(
                r["dimension"],
                r["tag"],
                r.get("entityName", ""),
                tuple(
                    rc.PhysicalGroup(g["dimension"], g["tag"], g["name"])
                    for g in r["physicalGroups"]
                ),
            ),
        )
        for r in printed["regions"]
    ]
    capfd.readouterr()
    catalog = rc.from_gmsh(path)
    assert capfd.readouterr() == ("", "")
    assert described(catalog) == sorted(expected)
    assert isinstance(catalog, rc.Catalog)
    graph = catalog.to_networkx()
    assert all(graph.nodes[r.id] == {"dimension": r.dimension, "data": r.data} for r in catalog)


@pytest.fixture
def own_gmsh():
    """The caller's Gmsh, initialized quietly, finalized after."""
    gmsh.initialize(readConfigFiles=False)
    gmsh.option.setNumber("General.Terminal", 0)
    try:
        yield gmsh
    finally:
        gmsh.finalize()


def test_from_gmsh_model_reads_the_callers_current_model_as_from_gmsh_reads_the_file(
    own_gmsh, tmp_path
):
    path = tutorial("t5.geo", tmp_path)
    own_gmsh.open(str(path))
    entities = own_gmsh.model.getEntities()
    catalog = rc.from_gmsh_model()
    assert described(catalog) == described(rc.from_gmsh(path))
    assert own_gmsh.model.getEntities() == entities
    own_gmsh.model.add("mine")
    own_gmsh.model.geo.addPoint(0, 0, 0, tag=7)
    own_gmsh.model.geo.synchronize()
    assert [(r.id, r.data.tag) for r in rc.from_gmsh_model()] == [(28, 7)]


def test_from_gmsh_model_needs_an_initialized_gmsh(capfd):
    gmsh.initialize(readConfigFiles=False)
    gmsh.finalize()
    with pytest.raises(RuntimeError, match="Gmsh is not initialized"):
        rc.from_gmsh_model()
    assert capfd.readouterr() == ("", "")
