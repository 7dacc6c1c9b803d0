"""Catalog.to_json and Catalog.from_json: the round trip under Hypothesis, data, paths and files,
the table of refused documents, documents shared with regioncat, and the README's road from arrays
to the explorer page."""

import io
import json
import os
import re
import subprocess

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import regioncatalog as rc
from conftest import ROOT, regioncat

SCHEMA = os.path.join(ROOT, "documents", "catalog.schema.json")
ARRAY_NAMES = [
    "ids",
    "dimensions",
    "bound_offsets",
    "bound_ids",
    "bound_indices",
    "bounded_offsets",
    "bounded_indices",
]


def assert_same_arrays(a, b):
    for name in ARRAY_NAMES:
        np.testing.assert_array_equal(getattr(a.arrays(), name), getattr(b.arrays(), name), name)


def schema_validator():
    jsonschema = pytest.importorskip("jsonschema")
    with open(SCHEMA, encoding="utf-8") as file:
        return jsonschema.Draft202012Validator(json.load(file))


json_data = st.recursive(
    st.none()
    | st.booleans()
    | st.integers()
    | st.floats(allow_nan=False, allow_infinity=False)
    | st.text(),
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(st.text(), inner, max_size=3),
    max_leaves=6,
)


@st.composite
def catalogs(draw):
    """A tree of up to 40 regions: ids anywhere in 32 bits, any 16-bit dimension, links to any
    entry (itself, cycles and repeats among them), JSON data on some; and the data by id."""
    ids = draw(
        st.lists(st.integers(-(2**31), 2**31 - 1), unique=True, max_size=40),
    )
    tree = rc.Tree()
    data_of = {}
    nodes = []
    for region_id in ids:
        data = draw(json_data)
        nodes.append(tree.add(region_id, draw(st.integers(0, 2**16 - 1)), data))
        if data is not None:
            data_of[region_id] = data
    for node in nodes:
        for child in draw(st.lists(st.sampled_from(nodes), max_size=4)):
            node.link(child)
    catalog = rc.Catalog()
    catalog.import_tree(nodes)
    return catalog, data_of


@settings(max_examples=150, deadline=None, database=None)
@given(catalogs())
def test_catalog_to_document_to_catalog_gives_equal_arrays_and_data(made):
    catalog, data_of = made
    text = catalog.to_json()
    errors = [error.message for error in schema_validator().iter_errors(json.loads(text))]
    assert errors == []
    again = rc.Catalog.from_json(text)
    assert_same_arrays(again, catalog)
    assert {r.id: r.data for r in again if r.data is not None} == data_of


def test_data_that_is_not_json_able_is_left_out():
    tree = rc.Tree()
    kept = {1: ("a", 2), 2: {"x": [1.5, True]}, 3: "text"}
    left_out = {4: object(), 5: float("nan"), 6: {1, 2}, 7: b"bytes"}
    for region_id, data in {**kept, **left_out}.items():
        tree.add(region_id, 0, data)
    catalog = rc.Catalog()
    catalog.import_tree([tree.add(i, 0) for i in range(1, 8)])
    again = rc.Catalog.from_json(catalog.to_json())
    assert {r.id: r.data for r in again} == {
        1: ["a", 2],  # as json.dumps writes a tuple
        2: {"x": [1.5, True]},
        3: "text",
        4: None,
        5: None,
        6: None,
        7: None,
    }


def test_documents_go_to_and_come_from_paths_and_files(tmp_path, tangled):
    catalog = rc.Catalog.from_arrays(*tangled)
    path = tmp_path / "catalog.json"
    assert catalog.to_json(path) is None
    assert path.read_text(encoding="utf-8") == catalog.to_json()
    buffer = io.StringIO()
    assert catalog.to_json(buffer) is None
    assert buffer.getvalue() == catalog.to_json()
    for source in (path, str(path), io.StringIO(buffer.getvalue()), buffer.getvalue()):
        assert_same_arrays(rc.Catalog.from_json(source), catalog)
    assert rc.Catalog().to_json() == '{"regions": [\n]}\n'
    assert len(rc.Catalog.from_json(rc.Catalog().to_json())) == 0
    with pytest.raises(FileNotFoundError):
        rc.Catalog.from_json(str(tmp_path / "missing.json"))


def one(members):
    return '{"regions": [{"id": 4, "dimension": 0, "boundingRegions": []}, {' + members + "}]}"


@pytest.mark.parametrize(
    "text, message",
    [
        ("[1, 2", "not JSON: "),
        ('{"regions": [NaN]}', "not JSON: "),
        ("[]", 'at "": an array: not an object'),
        ('{"file": "x"}', "at \"\": missing required property 'regions'"),
        ('{"regions": [], "count": 1}', 'at "/count": no such property'),
        (
            one('"id": "5", "dimension": 0, "boundingRegions": []'),
            'at "/regions/1/id": "5": not an integer',
        ),
        (
            one('"id": true, "dimension": 0, "boundingRegions": []'),
            'at "/regions/1/id": true: not an integer',
        ),
        (
            one('"id": 5.0, "dimension": 0, "boundingRegions": []'),
            'at "/regions/1/id": 5.0: not an integer',
        ),
        (
            one('"id": 5, "dimension": 0'),
            "at \"/regions/1\": missing required property 'boundingRegions'",
        ),
        (
            one('"id": 2147483648, "dimension": 0, "boundingRegions": []'),
            'at "/regions/1/id": 2147483648: not within -2147483648 to 2147483647',
        ),
        (
            one('"id": 5, "dimension": 2147483648, "boundingRegions": []'),
            'at "/regions/1/dimension": 2147483648: not within 0 to 65535',
        ),
        (
            one('"id": 5, "dimension": 0, "boundingRegions": [4, 99]'),
            'at "/regions/1/boundingRegions/1": 99 is no region of the document',
        ),
        (
            one('"id": 4, "dimension": 0, "boundingRegions": []'),
            'at "/regions/1/id": region 4 is listed twice, first at /regions/0',
        ),
        (
            one('"id": 4, "dimension": 1, "boundingRegions": []'),
            'at "/regions/1/dimension": region 4 has dimension 1 here and 0 at /regions/0',
        ),
        (
            one('"id": 5, "dimension": 0, "boundingRegions": [], "bounds": []'),
            'at "/regions/1/bounds": no such property',
        ),
        (
            one('"id": 5, "dimension": 0, "boundingRegions": [], "name": "inlet"'),
            'at "/regions/1/name": "inlet": the catalog names region 5 "5"',
        ),
        (
            one(
                '"id": 5, "dimension": 1, "boundingRegions": [], "physicalGroups": [{"tag": 1, "dimension": 2}]'
            ),
            'at "/regions/1/physicalGroups/0/dimension": 2: a group holds regions of its own dimension',
        ),
        ("[" * 100000 + "]" * 100000, "not JSON this reader can follow: nested too deep"),
    ],
    ids=lambda value: value[:40] if isinstance(value, str) else None,
)
def test_a_bad_document_is_refused_naming_where(text, message):
    with pytest.raises(ValueError) as refused:
        rc.Catalog.from_json(text)
    assert str(refused.value).startswith(message), str(refused.value)


def test_regioncat_reads_what_to_json_writes_and_from_json_reads_what_regioncat_writes(
    tmp_path, tangled
):
    program = regioncat()
    catalog = rc.Catalog.from_arrays(*tangled)
    written = tmp_path / "python.json"
    catalog.to_json(written)
    shown = subprocess.run(
        [program, "--json", str(written)], check=True, capture_output=True, text=True
    ).stdout
    assert_same_arrays(rc.Catalog.from_json(shown), catalog)
    assert [(r["id"], r["boundingRegions"]) for r in json.loads(shown)["regions"]] == [
        (r.id, [b.id for b in r.bounding_regions]) for r in catalog
    ]


def readme_road():
    """The Python and shell blocks of the README's section on your own catalog in the explorer."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    section = readme.split("\n## Your own catalog in the explorer\n", 1)[1].split("\n## ", 1)[0]
    python = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    shell = re.search(r"```sh\n(.*?)```", section, re.S).group(1)
    return python, shell


def test_the_readme_road_from_arrays_to_the_page(tmp_path, monkeypatch):
    program = regioncat()
    python, shell = readme_road()
    monkeypatch.chdir(tmp_path)
    scope = {}
    exec(compile(python, "README.md", "exec"), scope)
    environment = dict(os.environ, PATH=os.path.dirname(program) + os.pathsep + os.environ["PATH"])
    subprocess.run(["sh", "-ec", shell], check=True, env=environment)
    page = (tmp_path / "page.html").read_text(encoding="utf-8")
    model = json.loads(
        re.search(
            r'<script id="regioncat-model" type="application/json">(.*?)</script>', page, re.S
        ).group(1)
    )
    catalog = scope["catalog"]
    assert model["file"] == "model.json"
    assert [(r["id"], r["dimension"], r["boundingRegions"]) for r in model["regions"]] == [
        (r.id, r.dimension, [b.id for b in r.bounding_regions]) for r in catalog
    ]
