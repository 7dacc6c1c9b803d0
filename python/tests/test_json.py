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
    again = rc.Catalog.from_json_text(text)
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
    again = rc.Catalog.from_json_text(catalog.to_json())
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
    text = buffer.getvalue()
    with open(path, "rb") as binary:
        for source in (path, str(path), os.fsencode(path), io.StringIO(text), binary):
            assert_same_arrays(rc.Catalog.from_json(source), catalog)
    for source in (text, text.encode()):
        assert_same_arrays(rc.Catalog.from_json_text(source), catalog)
    assert rc.Catalog().to_json() == '{"regions": [\n]}\n'
    assert len(rc.Catalog.from_json_text(rc.Catalog().to_json())) == 0
    with pytest.raises(FileNotFoundError, match="missing.json: No such file"):
        rc.Catalog.from_json(str(tmp_path / "missing.json"))
    with pytest.raises(TypeError):
        rc.Catalog.from_json(42)


def test_text_given_to_from_json_is_still_read_with_a_deprecation_warning(tangled):
    catalog = rc.Catalog.from_arrays(*tangled)
    with pytest.warns(DeprecationWarning, match="from_json_text"):
        assert_same_arrays(rc.Catalog.from_json(catalog.to_json()), catalog)


def test_what_is_no_regular_file_is_refused_at_once_by_both(tmp_path):
    fifo = tmp_path / "x.json"
    os.mkfifo(fifo)
    with pytest.raises(OSError) as refused:
        rc.Catalog.from_json(fifo)
    assert str(refused.value) == f"{fifo}: not a regular file"
    run = subprocess.run([regioncat(), str(fifo)], capture_output=True, text=True, timeout=60)
    assert (run.returncode, run.stderr) == (1, f"regioncat: {fifo}: not a regular file\n")


def shared_bad_documents():
    """The bad documents of regioncat's tests too (documents/tests/bad-documents.json), as bytes."""
    with open(
        os.path.join(ROOT, "documents", "tests", "bad-documents.json"), encoding="utf-8"
    ) as file:
        for entry in json.load(file):
            if "nesting" in entry:
                text = ("[" * entry["nesting"] + "]" * entry["nesting"]).encode()
            else:
                text = entry["text"].encode("latin-1" if entry.get("latin1") else "utf-8")
            yield pytest.param(text, entry["message"], id=entry["what"])


@pytest.mark.parametrize("text, message", shared_bad_documents())
def test_a_bad_document_gets_one_verdict_and_message_from_regioncat_and_python(
    tmp_path, text, message
):
    path = tmp_path / "bad.json"
    path.write_bytes(text)
    with pytest.raises(ValueError) as from_file:
        rc.Catalog.from_json(path)
    assert str(from_file.value).startswith(f"{path}: {message}"), str(from_file.value)
    with pytest.raises(ValueError) as from_text:
        rc.Catalog.from_json_text(text)
    assert str(from_text.value) == "<text>" + str(from_file.value)[len(str(path)) :]
    run = subprocess.run([regioncat(), str(path)], capture_output=True, timeout=60)
    assert run.returncode == 1
    # The message as Python shows it: a byte of the document that is no UTF-8 replaced.
    assert run.stderr.decode("utf-8", "replace") == f"regioncat: {from_file.value}\n"


def test_an_empty_file_is_refused_as_regioncat_refuses_it(tmp_path):
    path = tmp_path / "empty.json"
    path.write_bytes(b"")
    with pytest.raises(ValueError, match=r"empty\.json: empty file \(0 bytes\)$"):
        rc.Catalog.from_json(path)


# Every notation of a number at and around each range of the schema: integers that JSON Schema
# counts as such (1.0, 1e2, 1e-400), the 32-, 63- and 64-bit edges, and beyond any double.
NUMBERS = [
    "0", "-0", "-0.0", "1.0", "1e2", "1E+2", "100e-2", "0.5e1", "1e-400", "1.5", "2147483647.5",
    "65535", "65536", "2147483647", "2147483647.0", "2147483648", "-2147483648", "-2147483649",
    "4294967295", "-4294967296", "9223372036854775807", "9223372036854775808",
    "-9223372036854775808", "-9223372036854775809", "18446744071562067968",
    "18446744073709551615", "18446744073709551616", "1e19", "1e300", "-1e300", "1e400",
    "-1e400", "1" + "0" * 400,
]  # fmt: skip
# Each place a number stands in a document, with a region 0 for a bounding id to reach.
PLACES = {
    "id": '{"regions": [{"id": N, "dimension": 0, "boundingRegions": []}]}',
    "boundingRegions": '{"regions": [{"id": 0, "dimension": 0, "boundingRegions": [N]}]}',
    "boundedRegions": '{"regions": [{"id": 0, "dimension": 0, "boundingRegions": [], '
    '"boundedRegions": [N]}]}',
    "dimension": '{"regions": [{"id": 0, "dimension": N, "boundingRegions": []}]}',
    "tag": '{"regions": [{"id": 0, "dimension": 0, "boundingRegions": [], "tag": N}]}',
    "group tag": '{"regions": [{"id": 0, "dimension": 0, "boundingRegions": [], '
    '"physicalGroups": [{"tag": N}]}]}',
    "counts": '{"regions": [], "counts": {"0": N}}',
    "data": '{"regions": [{"id": 0, "dimension": 0, "boundingRegions": [], "data": N}]}',
}


def reference():
    pytest.importorskip("jsonschema")
    import sys

    sys.path.insert(0, os.path.join(ROOT, "documents", "tests"))
    import reference as independent

    return independent


@pytest.mark.parametrize("place", PLACES)
def test_every_number_gets_the_independent_validators_verdict_and_is_never_wrapped(tmp_path, place):
    independent = reference()
    program = regioncat()
    verdicts = {}
    for number in NUMBERS:
        text = PLACES[place].replace("N", number)
        expected = independent.valid(text.encode())
        path = tmp_path / "number.json"
        path.write_text(text, encoding="utf-8")
        run = subprocess.run([program, "--json", str(path)], capture_output=True, text=True)
        assert run.returncode == (0 if expected else 1), (text, run.stderr)
        try:
            catalog = rc.Catalog.from_json_text(text)
        except ValueError as error:
            assert not expected, (text, str(error))
            assert run.stderr == f"regioncat: {path}{str(error)[len('<text>'):]}\n"
            continue
        assert expected, text
        shown = json.loads(run.stdout)["regions"]
        if place == "id":
            # The value read, never wrapped: -0 and 1e-400 are region 0, 1e2 is region 100.
            assert [r.id for r in catalog] == [shown[0]["id"]] == [int(float(number))], text
        elif place == "tag":
            assert shown[0]["tag"] == int(float(number)), text
        elif place == "data":
            assert catalog[0].data == json.loads(number), text
        verdicts[number] = expected
    if place == "id":
        assert verdicts == {n: True for n in ["0", "-0", "-0.0", "1.0", "1e2", "1E+2", "100e-2", "0.5e1",
                                              "1e-400", "65535", "65536", "2147483647", "2147483647.0",
                                              "-2147483648"]}  # fmt: skip
    if place == "counts":
        assert verdicts["18446744073709551616"] and verdicts["1e300"]


# Documents at the edges of reading that no schema states, each with the verdict of the
# independent validator: a BOM, a NUL in a name (which valijson alone would measure as empty), a
# member given twice (the last counts), nesting at the reader's limit and one level past it.
EDGE_DOCUMENTS = {
    "a BOM": b'\xef\xbb\xbf{"regions": []}',
    "a NUL entity name": b'{"regions": [{"id": 1, "dimension": 0, "boundingRegions": [], '
    b'"entityName": "\\u0000"}]}',
    "a member twice": b'{"regions": [{"id": 1, "dimension": 0, "boundingRegions": [9], '
    b'"boundingRegions": []}]}',
    "512 levels": b'{"regions": [{"id": 1, "dimension": 0, "boundingRegions": [], "data": '
    + b"[" * 508
    + b"]" * 508
    + b"}]}",
    "513 levels": b'{"regions": [{"id": 1, "dimension": 0, "boundingRegions": [], "data": '
    + b"[" * 509
    + b"]" * 509
    + b"}]}",
}


@pytest.mark.parametrize("text", EDGE_DOCUMENTS.values(), ids=EDGE_DOCUMENTS.keys())
def test_a_document_at_an_edge_of_reading_gets_the_independent_validators_verdict(tmp_path, text):
    expected = reference().valid(text)
    path = tmp_path / "edge.json"
    path.write_bytes(text)
    run = subprocess.run([regioncat(), "--json", str(path)], capture_output=True)
    assert run.returncode == (0 if expected else 1), run.stderr
    if expected:
        assert len(rc.Catalog.from_json_text(text)) == len(
            json.loads(text.decode("utf-8-sig"))["regions"]
        )
    else:
        with pytest.raises(ValueError):
            rc.Catalog.from_json_text(text)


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
    assert_same_arrays(rc.Catalog.from_json_text(shown), catalog)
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
