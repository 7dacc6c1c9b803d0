"""from_gmsh against regioncat --json on Gmsh's tutorials, and Gmsh left as it was found."""

import gzip
import json
import os
import shutil
import subprocess

import pytest

import regioncatalog as rc
from conftest import ROOT, regioncat

gmsh = pytest.importorskip("gmsh")

TUTORIALS = "/usr/share/doc/gmsh-doc/doc/gmsh/tutorial"


def tutorial(name, folder):
    """A tutorial as a plain file in `folder`, uncompressed where Debian ships it compressed, with
    t1.geo beside it, which others include."""
    if name != "t1.geo":
        tutorial("t1.geo", folder)
    source = os.path.join(TUTORIALS, name)
    target = folder / name
    if os.path.exists(source):
        shutil.copy(source, target)
    else:
        with gzip.open(source + ".gz") as compressed, open(target, "wb") as plain:
            shutil.copyfileobj(compressed, plain)
    return target


@pytest.mark.parametrize("name", ["t1.geo", "t3.geo", "t5.geo", "t16.geo"])
def test_from_gmsh_is_the_catalog_regioncat_prints(name, tmp_path, capfd):
    path = tutorial(name, tmp_path)
    printed = json.loads(
        subprocess.run(
            [regioncat(), str(path), "--json"], capture_output=True, check=True, text=True
        ).stdout
    )
    expected = [
        (r["id"], r["dimension"], r.get("boundingRegions", r.get("bounds")))
        for r in printed["regions"]
    ]
    capfd.readouterr()
    catalog = rc.from_gmsh(path)
    assert capfd.readouterr() == ("", "")
    assert sorted(
        (r.id, r.dimension, [b.id for b in r.bounding_regions]) for r in catalog
    ) == sorted(expected)
    assert all(r.data == (r.dimension, (r.id - r.dimension) // 4) for r in catalog)
    assert isinstance(catalog, rc.Catalog)
    graph = catalog.to_networkx()
    assert all(graph.nodes[r.id] == {"dimension": r.dimension, "data": r.data} for r in catalog)


def test_gmsh_is_left_as_it_was_found(tmp_path):
    path = tutorial("t1.geo", tmp_path)
    rc.from_gmsh(path)
    rc.from_gmsh(path)
    gmsh.initialize(readConfigFiles=False)
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        gmsh.model.add("mine")
        gmsh.model.geo.addPoint(0, 0, 0)
        gmsh.model.geo.synchronize()
        assert len(rc.from_gmsh(path)) > 1
        assert gmsh.model.getCurrent() == "mine"
        assert gmsh.model.getEntities() == [(0, 1)]
        assert gmsh.option.getNumber("General.Terminal") == 0
    finally:
        gmsh.finalize()
    assert (
        len(rc.from_gmsh(path)) > 1
    ), "a finalized Gmsh is initialized again for the read, and finalized after"


def test_a_missing_file_is_refused(tmp_path):
    with pytest.raises(FileNotFoundError):
        rc.from_gmsh(tmp_path / "absent.geo")
