"""The package's main paths: trees, imports, the catalog region by region and as arrays, lookups,
iteration, the bulk forms and their refusals, networkx."""

import array
import itertools
import warnings

import numpy as np
import pytest

import regioncatalog as rc
from conftest import tangled_arrays


def small_catalog():
    """1 over 2 and 3, 2 over 3; 4 alone with data; -1 over 4."""
    tree = rc.Tree()
    one, two, three = tree.add(1, 2, "one"), tree.add(2, 1), tree.add(3, 0)
    one.link(two)
    one.link(three)
    two.link(three)
    four = tree.add(4, 0, {"kind": "point"})
    minus = tree.add(-1, 1)
    minus.link(four)
    catalog = rc.Catalog()
    catalog.import_tree([one, minus])
    return catalog, tree


def test_a_tree_imported_reads_back_region_by_region():
    catalog, _ = small_catalog()
    assert len(catalog) == 5
    assert [(r.id, r.dimension) for r in catalog] == [(1, 2), (2, 1), (3, 0), (4, 0), (-1, 1)]
    one = catalog[1]
    assert one.bounding_regions == (catalog[2], catalog[3])
    assert catalog[3].bounded_regions == (one, catalog[2])
    assert catalog[4].bounded_regions == (catalog[-1],)
    assert (one.name, one.display_name, repr(one)) == ("1", "1", "Region(id=1, dimension=2)")
    assert (one.data, catalog[2].data, catalog[4].data) == ("one", None, {"kind": "point"})
    assert (
        catalog[1] == catalog.get(1)
        and hash(catalog[1]) == hash(catalog[1])
        and catalog[1] != catalog[2]
    )
    assert len({catalog[1], catalog[1], catalog[2]}) == 2


class Index:
    """An integer of the caller's own type: what operator.index accepts."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class BrokenIndex:
    def __index__(self):
        raise ArithmeticError("no index today")


ID_FORMS = [
    ("numpy int64", np.int64(-1), -1),
    ("numpy int32", np.int32(4), 4),
    ("numpy uint8", np.uint8(3), 3),
    ("numpy 0-d array", np.array(2), 2),
    ("an id out of the package's own arrays", None, 1),
    ("True, which is 1 as for a dict", True, 1),
    ("an object with __index__", Index(2), 2),
]


@pytest.mark.parametrize("name, key, expected", ID_FORMS, ids=[row[0] for row in ID_FORMS])
def test_any_integer_is_an_id(name, key, expected):
    catalog, _ = small_catalog()
    if key is None:
        key = catalog.arrays().ids[0]
    assert key in catalog
    assert catalog[key].id == expected and catalog.get(key).id == expected
    tree = rc.Tree()
    node = tree.add(key, np.uint16(1))
    assert (node.id, node.dimension) == (expected, 1)


def test_the_old_relation_names_warn_and_answer_as_the_new_ones():
    catalog, _ = small_catalog()
    three = catalog[3]
    for old, new in [("bounds", "bounding_regions"), ("bounded_by", "bounded_regions")]:
        with pytest.warns(
            DeprecationWarning, match=f"Region.{old} .* 2.0: use Region.{new}"
        ) as seen:
            answer = getattr(three, old)
        assert answer == getattr(three, new)
        assert seen[0].filename == __file__, "the warning names the caller's line"
        with warnings.catch_warnings():
            warnings.simplefilter("error", DeprecationWarning)
            with pytest.raises(DeprecationWarning):
                getattr(three, old)


def relations(region):
    return (
        region.id,
        region.dimension,
        [(b.id, b.dimension) for b in region.bounding_regions],
        [(b.id, b.dimension) for b in region.bounded_regions],
    )


def test_every_road_to_a_region_answers_the_same(tangled):
    """A region met in a walk knows its place in the catalog's arrays, one looked up does not, and
    one met before an import knows a place in arrays that are gone: each answers as the arrays do.
    """
    catalog = rc.Catalog.from_arrays(*tangled)
    before_import = list(catalog)
    looked_up = [catalog[r.id] for r in before_import]
    tree = rc.Tree()
    extra = tree.add(10**6, 3)
    for region in before_import[::7]:
        extra.link(tree.add(region.id, region.dimension))
    catalog.import_tree(extra)
    # Before anything reads the changed catalog as arrays: through the interfaces.
    through_interfaces = [[(b.id, b.dimension) for b in r.bounding_regions] for r in looked_up]
    looked_up_after = [catalog[r.id] for r in before_import]
    arrays = catalog.arrays()
    ids, offsets = arrays.ids.tolist(), arrays.bound_offsets.tolist()
    dimension_of = dict(zip(ids, arrays.dimensions.tolist()))
    expected = {}
    for k, region_id in enumerate(ids):
        bounding = arrays.bound_ids[offsets[k] : offsets[k + 1]].tolist()
        bounded = arrays.bounded_indices[arrays.bounded_offsets[k] : arrays.bounded_offsets[k + 1]]
        expected[region_id] = (
            region_id,
            dimension_of[region_id],
            [(i, dimension_of[i]) for i in bounding],
            [(ids[i], dimension_of[ids[i]]) for i in bounded.tolist()],
        )
    walked = list(catalog)
    for road in [before_import, looked_up, looked_up_after, walked]:
        assert [relations(r) for r in road] == [expected[r.id] for r in road]
    assert through_interfaces == [expected[r.id][2] for r in looked_up]
    assert before_import == looked_up == looked_up_after == [r for r in walked if r.id != 10**6]
    assert {hash(r) for r in before_import} == {hash(r) for r in looked_up}
    assert catalog[10**6].bounding_regions == tuple(before_import[::7])


def test_lookups_answer_as_a_mapping_does():
    catalog, _ = small_catalog()
    for absent in [
        5,
        2**32 + 1,
        2**70,
        -(2**70),
        "1",
        1.0,
        np.float64(1.0),
        None,
        BrokenIndex(),
    ]:
        assert absent not in catalog
        assert catalog.get(absent) is None
        assert catalog.get(absent, "fallback") == "fallback"
        with pytest.raises(KeyError) as raised:
            catalog[absent]
        assert raised.value.args == (absent,)
    assert 1 in catalog and -1 in catalog


def test_loops_over_one_catalog_do_not_disturb_each_other():
    catalog, _ = small_catalog()
    ids = [r.id for r in catalog]
    assert [(a.id, b.id) for a in catalog for b in catalog] == list(itertools.product(ids, ids))
    first, second = iter(catalog), iter(catalog)
    interleaved = [(next(first).id, next(second).id, next(second).id) for _ in range(2)]
    assert interleaved == [(1, 1, 2), (2, 3, 4)]
    assert [r.id for r in first] == [3, 4, -1]


def test_a_region_of_another_catalog_is_another_region():
    a, _ = small_catalog()
    b, _ = small_catalog()
    assert a[1] != b[1]
    tree = rc.Tree()
    node = tree.add(1, 2)
    shared = rc.Catalog()
    shared.import_tree(node)
    other = rc.Catalog()
    other.import_tree(node)
    assert shared[1] != other[1]


def test_the_same_id_and_dimension_is_the_same_node():
    tree = rc.Tree()
    node = tree.add(5, 1)
    assert tree.add(5, 1) == node and hash(tree.add(5, 1)) == hash(node)
    assert (node.id, node.dimension, node.data, repr(node)) == (
        5,
        1,
        None,
        "Node(id=5, dimension=1)",
    )
    tree.add(5, 1, "later")
    assert node.data == "later" and tree.add(5, 1).data == "later"
    with pytest.raises(ValueError, match="id 5 was added with dimension 1; now 2"):
        tree.add(5, 2)


def test_a_node_of_another_tree_cannot_be_linked():
    first, second = rc.Tree(), rc.Tree()
    with pytest.raises(ValueError, match="tree"):
        first.add(1, 1).link(second.add(2, 0))


def test_from_arrays_matches_the_tree_built_node_by_node(tangled):
    ids, dimensions, offsets, children = tangled
    bulk = rc.Catalog.from_arrays(ids, dimensions, offsets, children)
    tree = rc.Tree()
    nodes = tree.add_arrays(ids, dimensions, offsets, children)
    assert [(n.id, n.dimension) for n in nodes] == list(zip(ids.tolist(), dimensions.tolist()))
    one_by_one = rc.Catalog()
    one_by_one.import_tree(nodes)
    assert describe(bulk) == describe(one_by_one)
    assert len(bulk) == len(set(ids.tolist()))


def describe(catalog):
    return [(r.id, r.dimension, [b.id for b in r.bounding_regions]) for r in catalog]


@pytest.mark.parametrize(
    "roots, expected",
    [
        (None, [1, 2, 3]),  # 1 is nobody's child; the cycle 2 <-> 3 is reached from it
        ([1], [2, 3]),
        ([np.int64(1)], [2, 3]),
        (np.array([1], np.uint8), [2, 3]),
        ([], []),
    ],
)
def test_from_arrays_imports_the_roots_given_or_every_top_entry(roots, expected):
    catalog = rc.Catalog.from_arrays([1, 2, 3], [2, 1, 1], [0, 1, 2, 3], [1, 2, 1], roots=roots)
    assert [r.id for r in catalog] == expected


def test_from_arrays_keeps_a_cycle_without_a_root():
    catalog = rc.Catalog.from_arrays([7, 8], [1, 1], [0, 1, 2], [1, 0])
    assert describe(catalog) == [(7, 1, [8]), (8, 1, [7])]


BAD_ARRAYS = [
    ("ids of floats", dict(ids=np.array([1.0, 2.0])), TypeError, "ids: expected integers"),
    ("ids not a buffer", dict(ids=3), TypeError, "ids: expected a buffer or a sequence"),
    ("a string in the ids", dict(ids=[1, "2"]), TypeError, r"ids\[1\]: expected an int"),
    ("ids in two dimensions", dict(ids=np.array([[1, 2]], np.int32)), ValueError, "one dimension"),
    (
        "id beyond 32 bits",
        dict(ids=np.array([1, 2**31], np.int64)),
        ValueError,
        r"ids\[1\] = 2147483648 is outside",
    ),
    (
        "negative dimension",
        dict(dimensions=[1, -1]),
        ValueError,
        r"dimensions\[1\] = -1 is outside",
    ),
    (
        "dimension beyond 16 bits",
        dict(dimensions=np.array([0, 65536], np.uint32)),
        ValueError,
        "outside 0 .. 65535",
    ),
    (
        "uint64 offset beyond int64",
        dict(child_offsets=np.array([0, 2**63, 1], np.uint64)),
        ValueError,
        "child_offsets",
    ),
    ("one dimension missing", dict(dimensions=[1]), ValueError, "2 ids need as many dimensions"),
    ("offsets too short", dict(child_offsets=[0, 1]), ValueError, "one child offset more"),
    (
        "offsets past the children",
        dict(child_offsets=[0, 1, 5]),
        ValueError,
        "childOffsets ends at 5",
    ),
    (
        "offsets not from 0",
        dict(child_offsets=[1, 1, 1]),
        ValueError,
        r"entry 0: childOffsets\[0\] is 1, not 0",
    ),
    (
        "offsets decreasing",
        dict(child_offsets=[0, 1, 0]),
        ValueError,
        r"entry 1: childOffsets\[2\] = 0 is below",
    ),
    (
        "child out of range",
        dict(child_indices=[2]),
        ValueError,
        r"childIndices\[0\] = 2 is not below count 2",
    ),
    (
        "an id again with another dimension",
        dict(ids=[4, 4]),
        ValueError,
        "entry 1: id 4 was given dimension 1 at entry 0; now 0",
    ),
]


@pytest.mark.parametrize(
    "name, change, error, message", BAD_ARRAYS, ids=[row[0] for row in BAD_ARRAYS]
)
def test_bad_arrays_are_refused_and_nothing_is_made(name, change, error, message):
    arguments = dict(ids=[4, 5], dimensions=[1, 0], child_offsets=[0, 1, 1], child_indices=[1])
    arguments.update(change)
    with pytest.raises(error, match=message):
        rc.Catalog.from_arrays(**arguments)
    tree = rc.Tree()
    tree.add(9, 3)
    with pytest.raises(error, match=message):
        tree.add_arrays(**arguments)
    catalog = rc.Catalog()
    catalog.import_tree(tree.add(9, 3))
    assert describe(catalog) == [(9, 3, [])]
    assert tree.add(4, 3).dimension == 3, "a refused call made node 4"


@pytest.mark.parametrize(
    "roots, error", [([2], ValueError), ([-1], ValueError), ([0.5], TypeError), (5, TypeError)]
)
def test_bad_roots_are_refused(roots, error):
    with pytest.raises(error):
        rc.Catalog.from_arrays([4, 5], [1, 0], [0, 1, 1], [1], roots=roots)


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda t: t.add(2**31, 0), ValueError),
        (lambda t: t.add(2**70, 0), ValueError),
        (lambda t: t.add(1, 70000), ValueError),
        (lambda t: t.add(1, -1), ValueError),
        (lambda t: t.add("1", 0), TypeError),
        (lambda t: t.add(1.0, 0), TypeError),
        (lambda t: t.add(np.float64(1), 0), TypeError),
        (lambda t: t.add(BrokenIndex(), 0), TypeError),
        (lambda t: t.add(1, None), TypeError),
        (lambda t: t.add(1, 0).link("node"), TypeError),
        (lambda t: rc.Catalog().import_tree("node"), TypeError),
        (lambda t: rc.Catalog().import_tree([t.add(1, 0), 3]), TypeError),
    ],
)
def test_bad_calls_raise(call, error):
    with pytest.raises(error):
        call(rc.Tree())


def test_any_integer_buffer_is_read():
    expected = describe(rc.Catalog.from_arrays([4, 5], [1, 0], [0, 1, 1], [1]))
    forms = [
        (
            array.array("i", [4, 5]),
            array.array("H", [1, 0]),
            array.array("Q", [0, 1, 1]),
            array.array("q", [1]),
        ),
        (
            np.array([4, 99, 5], np.int64)[::2],
            np.array([1, 0], np.uint8),
            memoryview(array.array("l", [0, 1, 1])),
            (1,),
        ),
    ]
    for form in forms:
        assert describe(rc.Catalog.from_arrays(*form)) == expected


def test_arrays_answer_as_the_regions_do_on_a_tangled_model(tangled):
    catalog = rc.Catalog.from_arrays(*tangled)
    arrays = catalog.arrays()
    regions = list(catalog)
    position = {region: k for k, region in enumerate(regions)}
    assert arrays.ids.tolist() == [r.id for r in regions]
    assert arrays.dimensions.tolist() == [r.dimension for r in regions]
    assert (arrays.ids.dtype, arrays.dimensions.dtype, arrays.bound_indices.dtype) == (
        np.int64,
        np.uint64,
        np.int64,
    )
    for k, region in enumerate(regions):
        bounds = slice(arrays.bound_offsets[k], arrays.bound_offsets[k + 1])
        assert arrays.bound_ids[bounds].tolist() == [b.id for b in region.bounding_regions]
        assert arrays.bound_indices[bounds].tolist() == [
            position[b] for b in region.bounding_regions
        ]
        bounded = slice(arrays.bounded_offsets[k], arrays.bounded_offsets[k + 1])
        assert arrays.bounded_indices[bounded].tolist() == [
            position[b] for b in region.bounded_regions
        ]
    assert not arrays.ids.flags.writeable
    assert arrays.bounded_offsets[-1] == arrays.bound_offsets[-1] == len(arrays.bound_ids)


def test_an_empty_catalog():
    catalog = rc.Catalog()
    arrays = catalog.arrays()
    assert (len(catalog), list(catalog), arrays.ids.size, arrays.bound_offsets.tolist()) == (
        0,
        [],
        0,
        [0],
    )
    assert catalog.to_networkx().number_of_nodes() == 0


def test_regions_met_after_an_import_see_it():
    catalog, tree = small_catalog()
    three = catalog[3]
    walk = iter(catalog)
    five = tree.add(5, 1)
    five.link(tree.add(3, 0))
    catalog.import_tree(five)
    assert three.bounded_regions == (catalog[1], catalog[2], catalog[5])
    assert (
        len([r for r in walk]) == 5
    ), "a walk begun before the import goes over the catalog as it stood"
    assert len(list(catalog)) == 6


def test_to_networkx_has_a_node_per_region_and_an_edge_per_bound(tangled):
    catalog = rc.Catalog.from_arrays(*tangled)
    graph = catalog.to_networkx()
    assert sorted(graph.nodes) == sorted(r.id for r in catalog)
    assert all(graph.nodes[r.id]["dimension"] == r.dimension for r in catalog)
    small, _ = small_catalog()
    assert dict(small.to_networkx().nodes(data=True)) == {
        1: {"dimension": 2, "data": "one"},
        2: {"dimension": 1, "data": None},
        3: {"dimension": 0, "data": None},
        4: {"dimension": 0, "data": {"kind": "point"}},
        -1: {"dimension": 1, "data": None},
    }
    assert sorted(graph.edges) == sorted((r.id, b.id) for r in catalog for b in r.bounding_regions)
    assert graph.is_directed()


def test_a_large_model_comes_back_whole():
    catalog = rc.Catalog.from_arrays(*tangled_arrays(20000, 3))
    arrays = catalog.arrays()
    assert len(catalog) == arrays.ids.size
    assert np.all(
        np.diff(arrays.ids.astype(np.uint64)) > 0
    ), "catalog order: ids ascending as unsigned"
