"""What a reader or a tool sees of the package: its version, its reprs, what help() shows of each
signature, and the stubs that tools read, against the module."""

import ast
import importlib.metadata
import os
import pydoc
import re

import pytest

import regioncatalog as rc
from conftest import ROOT


def test_the_version_is_the_projects_one():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        project = re.search(r"^project\(\w+ VERSION ([0-9.]+)", cmake.read(), re.M).group(1)
    assert rc.__version__ == importlib.metadata.version("regioncatalog") == project


def test_every_class_has_a_repr():
    tree = rc.Tree()
    node = tree.add(1, 1)
    node.link(tree.add(2, 0))
    tree.add(1, 1)
    catalog = rc.Catalog()
    catalog.import_tree(node)
    walk = iter(catalog)
    next(walk)
    assert [repr(x) for x in [tree, node, catalog, catalog[2], walk, catalog.arrays()]] == [
        "Tree(nodes=2)",
        "Node(id=1, dimension=1)",
        "Catalog(regions=2)",
        "Region(id=2, dimension=0)",
        "RegionIterator(next=1, regions=2)",
        "CatalogArrays(regions=2, bounds=1)",
    ]


@pytest.mark.parametrize("kind", [rc.Region, rc.RegionIterator, rc.CatalogArrays, rc.Node])
def test_what_only_a_catalog_or_a_tree_makes_cannot_be_made(kind):
    with pytest.raises(TypeError):
        kind()


def signatures_in_help():
    """Every signature line pybind11 writes into the docstrings of the package's classes."""
    lines = []
    for name in rc.__all__:
        if name == "__version__":
            continue
        text = pydoc.render_doc(getattr(rc, name), renderer=pydoc.plaintext)
        lines += [line for line in text.splitlines() if re.search(r"\w\(.*\) ->", line)]
    return lines


def test_help_shows_what_each_argument_takes():
    lines = signatures_in_help()
    assert any("ids: numpy.typing.ArrayLike" in line for line in lines)
    assert any("id: typing.SupportsIndex" in line for line in lines)
    assert [line for line in lines if re.search(r"\bhandle\b|::|rcpython", line)] == []
    add_arrays = pydoc.render_doc(rc.Tree.add_arrays, renderer=pydoc.plaintext)
    assert "handle" not in add_arrays and "child_offsets: numpy.typing.ArrayLike" in add_arrays


def stub_parameters():
    """{(class, method): [parameter names]} of _core.pyi as installed."""
    with open(os.path.join(os.path.dirname(rc.__file__), "_core.pyi"), encoding="utf-8") as stub:
        tree = ast.parse(stub.read())
    found = {}
    for kind in tree.body:
        if isinstance(kind, ast.ClassDef):
            for method in kind.body:
                if isinstance(method, ast.FunctionDef) and not method.decorator_list:
                    found[(kind.name, method.name)] = [a.arg for a in method.args.args]
    return found


def test_the_stubs_name_the_parameters_the_module_takes():
    """stubtest sees no parameters of pybind11's functions: their names are read from help()."""
    import regioncatalog._core as core

    compared = 0
    for (kind, method), parameters in stub_parameters().items():
        runtime = getattr(getattr(core, kind), method)
        first = (runtime.__doc__ or "").splitlines()[:1]
        signature = re.match(rf"{method}\((.*)\) ->", first[0]) if first else None
        if signature is None:
            continue
        names = [p.split(":")[0].strip() for p in signature.group(1).split(", ") if p]
        assert names == parameters, f"{kind}.{method}"
        compared += 1
    assert compared >= 10
