"""Catalog.diff and diff_files: the pairing by id, tag and name, what each change says, and the
same document as regioncat diff --json on the pairs of regioncat's tests."""

import gzip
import json
import os
import shutil
import subprocess

import numpy as np
import pytest

import regioncatalog as rc
from conftest import ROOT, regioncat, tutorial

PAIRS = os.path.join(ROOT, "regioncat", "tests", "diff-pairs")
DEMOS = "/usr/share/doc/gmsh-doc/doc/gmsh/demos/boolean"

# Three points, two curves between them, a surface on both curves.
OLD = ([4, 8, 12, 5, 9, 6], [0, 0, 0, 1, 1, 2], [0, 0, 0, 0, 2, 4, 6], [0, 1, 1, 2, 3, 4])


def catalog(ids, dimensions, offsets, children):
    return rc.Catalog.from_arrays(ids, dimensions, offsets, children)


def test_a_catalog_against_itself_is_the_same():
    old = catalog(*OLD)
    result = old.diff(catalog(*OLD))
    assert not result
    for ids in (result.removed, result.added, result.changed_old, result.changed_new):
        assert ids.dtype == np.int64 and ids.size == 0
    assert result.counts[0] == {"added": 0, "removed": 0, "changed": 0, "same": 3}
    assert json.loads(result.to_json())["differ"] is False


def test_removed_added_and_changed_regions_by_id():
    # Point 12 goes, point 16 comes; curve 9 now ends at 16; the surface gains a dimension.
    new = catalog(
        [4, 8, 16, 5, 9, 6], [0, 0, 0, 1, 1, 3], [0, 0, 0, 0, 2, 4, 6], [0, 1, 1, 2, 3, 4]
    )
    result = catalog(*OLD).diff(new)
    assert result
    assert result.removed.tolist() == [12]
    assert result.added.tolist() == [16]
    assert result.changed_old.tolist() == [6, 9]
    assert result.changed_new.tolist() == [6, 9]
    surface, curve = result.changes
    assert surface.dimension == (2, 3) and surface.removed_bounding == ()
    assert curve == rc.RegionChange(9, 9, None, (12,), (16,), None, (), ())
    assert curve.description() == "bounding -12 +16"
    assert result.counts[0]["removed"] == 1 and result.counts[3]["changed"] == 1
    assert not result.changed_old.flags.writeable


def test_repeated_keys_pair_in_id_order_and_are_listed(tmp_path):
    model = tutorial("t1.geo", tmp_path)
    old, new = rc.from_gmsh(model), rc.from_gmsh(model)
    by_name = old.diff(new, match="name")
    assert not by_name
    # t1's entities have no names: each dimension is one key, ambiguous where it has more than one
    # entity (its one surface is not).
    assert [(dimension, key) for dimension, key, _, _ in by_name.ambiguous] == [(0, ""), (1, "")]
    assert by_name.ambiguous[0][2] == (4, 8, 12, 16) == by_name.ambiguous[0][3]
    assert not old.diff(new, match="tag").ambiguous
    with pytest.raises(ValueError, match="match must be 'id', 'tag' or 'name'"):
        old.diff(new, match="colour")


@pytest.mark.parametrize(
    "tutorial_name, copy",
    [
        ("t16.geo", "t16-without-difference.geo"),
        ("t16.geo", "t16-sixth-fragment.geo"),
        ("t1.geo", "t1-split-curve.geo"),
    ],
)
def test_diff_files_gives_regioncats_document(tmp_path, tutorial_name, copy):
    old = str(tutorial(tutorial_name, tmp_path))
    new = os.path.join(PAIRS, copy)
    result = rc.diff_files(old, new)
    shown = subprocess.run(
        [regioncat(), "diff", "--json", old, new], capture_output=True, text=True, check=False
    )
    assert shown.returncode == 1, shown.stderr
    assert result.to_json() == shown.stdout
    # A model against its own document, by id: no change; as a catalog diff alike.
    document = tmp_path / "new.json"
    subprocess.run([regioncat(), "--json", new], stdout=open(document, "w"), check=True)
    against_document = rc.diff_files(new, document)
    assert not against_document
    assert (
        against_document.to_json()
        == subprocess.run(
            [regioncat(), "diff", "--json", new, str(document)], capture_output=True, text=True
        ).stdout
    )
    written = tmp_path / "diff.json"
    assert result.to_json(written) is None
    assert written.read_text(encoding="utf-8") == shown.stdout


def test_the_assembly_renumbered_is_the_same_by_name_as_regioncat_says(tmp_path):
    assembly = tmp_path / "as1-tu-203.stp"
    with gzip.open(os.path.join(DEMOS, "as1-tu-203.stp.gz")) as packed, open(
        assembly, "wb"
    ) as plain:
        shutil.copyfileobj(packed, plain)
    shown = subprocess.run([regioncat(), "--json", str(assembly)], capture_output=True, check=True)
    document = json.loads(shown.stdout)

    def renumbered(region_id):
        return 4 * (region_id // 4 + 1000) + region_id % 4

    for region in document["regions"]:
        region["id"] = renumbered(region["id"])
        region["tag"] += 1000
        del region["name"], region["boundedRegions"]
        region["boundingRegions"] = [renumbered(b) for b in region["boundingRegions"]]
    moved = tmp_path / "renumbered.json"
    moved.write_text(json.dumps(document), encoding="utf-8")

    result = rc.diff_files(assembly, moved, match="name")
    assert not result
    assert [(d, key, len(old)) for d, key, old, _ in result.ambiguous] == [
        (0, "", 236),
        (1, "", 354),
        (2, "", 160),
    ]
    diffed = subprocess.run(
        [regioncat(), "diff", "--json", "--match", "name", str(assembly), str(moved)],
        capture_output=True,
        text=True,
    )
    assert diffed.returncode == 0, diffed.stderr
    assert result.to_json() == diffed.stdout
