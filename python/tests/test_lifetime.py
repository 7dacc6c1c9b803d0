"""What a Python caller can do that must not crash: objects used after the last reference to their
catalog or tree is gone, threads on one catalog, and the package found from any folder."""

import gc
import os
import pydoc
import re
import subprocess
import sys
import threading
import types
import weakref

import pytest

import regioncatalog as rc
from conftest import ROOT, tangled_arrays


class Payload:
    """An object whose end a weak reference shows."""


def test_regions_and_walks_outlive_every_other_reference_to_their_catalog():
    catalog = rc.Catalog.from_arrays(*tangled_arrays(300, 5))
    expected = [
        (r.id, [b.id for b in r.bounding_regions], [b.id for b in r.bounded_regions])
        for r in catalog
    ]
    regions = list(catalog)
    walk = iter(catalog)
    arrays = catalog.arrays()
    ids = arrays.ids
    del catalog, arrays
    gc.collect()
    assert [
        (r.id, [b.id for b in r.bounding_regions], [b.id for b in r.bounded_regions])
        for r in regions
    ] == expected
    assert [r.id for r in walk] == [row[0] for row in expected]
    assert ids.tolist() == [row[0] for row in expected]


def test_walks_arrays_and_relations_keep_the_read_they_came_from_after_the_catalog_moved_on():
    catalog = rc.Catalog.from_arrays(*tangled_arrays(300, 6))
    expected = [(r.id, [b.id for b in r.bounding_regions]) for r in catalog]
    walk = iter(catalog)
    first = next(walk)
    bounding = first.bounding_regions
    arrays = catalog.arrays()
    tree = rc.Tree()
    catalog.import_tree(tree.add(10**6, 0))
    del catalog, tree
    gc.collect()
    assert [(r.id, [b.id for b in r.bounding_regions]) for r in [first, *walk]] == expected
    assert [b.id for b in bounding] == expected[0][1]
    assert arrays.ids.tolist() == [row[0] for row in expected]
    assert first.bounded_regions[0].bounding_regions


def test_a_catalog_keeps_its_trees_and_their_data_alive_and_then_lets_them_go():
    tree = rc.Tree()
    payload = Payload()
    alive = weakref.ref(payload)
    root = tree.add(1, 1, payload)
    root.link(tree.add(2, 0))
    catalog = rc.Catalog()
    catalog.import_tree(root)
    del tree, root, payload
    gc.collect()
    assert catalog[1].data is alive()
    region = catalog[2]
    walk = iter(catalog)
    del catalog
    gc.collect()
    assert (
        region.bounded_regions[0].data is alive()
    ), "the region's catalog, and so the tree, are still reachable"
    assert [(r.id, [b.data for b in r.bounded_regions]) for r in walk] == [(1, []), (2, [alive()])]
    del region, walk
    gc.collect()
    assert alive() is None, "every region and walk let its catalog go"


def test_nodes_outlive_every_other_reference_to_their_tree():
    nodes = rc.Tree().add_arrays([1, 2], [1, 0], [0, 1, 1], [1])
    gc.collect()
    nodes[1].link(nodes[0])
    catalog = rc.Catalog()
    catalog.import_tree(nodes[1])
    assert [(r.id, [b.id for b in r.bounding_regions]) for r in catalog] == [(1, [2]), (2, [1])]


def test_threads_take_turns_on_one_catalog():
    catalog = rc.Catalog()
    errors = []

    def work(worker):
        try:
            for step in range(30):
                tree = rc.Tree()
                base = (worker * 1000 + step) * 10
                node = tree.add(base, 1)
                node.link(tree.add(base + 1, 0))
                catalog.import_tree(node)
                assert catalog[base].bounding_regions[0].id == base + 1
                arrays = catalog.arrays()
                assert arrays.ids.size == len(arrays.dimensions)
                sum(1 for _ in catalog)
        except Exception as error:  # reported on the main thread
            errors.append(error)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert errors == []
    assert len(catalog) == 8 * 30 * 2


def test_the_installed_package_imports_from_any_folder(tmp_path):
    environment = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    found = subprocess.run(
        [sys.executable, "-c", "import regioncatalog; print(regioncatalog.__file__)"],
        cwd=tmp_path,
        env=environment,
        capture_output=True,
        text=True,
        check=True,
    ).stdout.strip()
    assert not found.startswith(
        os.path.join(ROOT, "python")
    ), "the tests ran against the sources, not the installed package"


def test_every_public_name_has_a_docstring():
    undocumented = [name for name in rc.__all__ if not (getattr(rc, name).__doc__ or "").strip()]
    for name in rc.__all__:
        kind = getattr(rc, name)
        if not isinstance(kind, type):
            continue
        for member, attribute in vars(kind).items():
            if isinstance(attribute, (property, types.GetSetDescriptorType)):
                text = attribute.__doc__ or ""
            elif type(attribute).__name__ in ("instancemethod", "staticmethod"):
                text = getattr(kind, member).__doc__ or ""
                if kind.__module__ == "regioncatalog._core":
                    # pybind11 puts the signature first; the docstring follows a blank line.
                    text = text.partition("\n\n")[2]
            else:
                continue
            if not text.strip():
                undocumented.append(f"{name}.{member}")
    assert undocumented == []
    assert "from_gmsh" in pydoc.render_doc(rc)


def test_the_readme_example_runs(tmp_path):
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    section = text[text.index("\n## Python") :]
    example = re.search(r"```python\n(.*?)```", section, re.S)
    assert example, "the README's Python section has no example"
    script = tmp_path / "example.py"
    script.write_text(example.group(1))
    subprocess.run(
        [sys.executable, str(script)], cwd=tmp_path, check=True, capture_output=True, text=True
    )
