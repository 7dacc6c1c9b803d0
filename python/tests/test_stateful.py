"""The package against a plain-Python model of its rules, driven by Hypothesis: trees built node by
node and in bulk (bad batches among them), imports into one or several catalogs, lookups by every
kind of key, walks held across later imports, arrays and from_arrays round trips, and every object
dropped in random order with the garbage collector run after each drop.

The model: a tree maps each id to one dimension, its children's ids (in link order) and its data. An
import registers the root's id unless the catalog has it, before its children, then links each
distinct child id once, in order, to the region the catalog holds under it. A catalog's order is
non-negative ids ascending, then negative ids ascending.

Runs with the "quick" profile of conftest.py; a longer run: --hypothesis-profile=long."""

import gc
import operator
import weakref

import numpy as np
import pytest
from hypothesis import strategies as st
from hypothesis.stateful import RuleBasedStateMachine, initialize, invariant, precondition, rule

import regioncatalog as rc

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1

ids = st.one_of(st.integers(-3, 12), st.sampled_from([INT32_MIN, INT32_MAX]))
dimensions = st.one_of(st.integers(0, 3), st.just(65535))
picks = st.integers(0, 2**16)  # an index into a list of held objects, taken modulo its length


class Payload:
    """Data attached to nodes; weak references to them show when the package lets them go."""


class TreeModel:
    def __init__(self):
        self.dimension = {}
        self.children = {}
        self.data = {}

    def add(self, node_id, dimension):
        self.dimension.setdefault(node_id, dimension)
        self.children.setdefault(node_id, [])

    def refusal_of(self, entries):
        """Why adding (id, dimension) entries in this order is refused, or None."""
        given = dict(self.dimension)
        for node_id, dimension in entries:
            if not INT32_MIN <= node_id <= INT32_MAX or not 0 <= dimension <= 65535:
                return "out of range"
            if given.setdefault(node_id, dimension) != dimension:
                return "another dimension"
        return None


class RegionModel:
    def __init__(self, dimension, source):
        self.dimension = dimension
        self.bounding = []
        self.source = source  # (TreeModel, id): the data is the node's, read when asked


class CatalogModel:
    def __init__(self):
        self.regions = {}

    def import_root(self, tree, root):
        # Registered before its children, as a cycle then finds it; explicit stack, no recursion.
        pending = [(root, None)]
        while pending:
            node, parent = pending.pop()
            if parent is not None:
                if node not in self.regions[parent].bounding:
                    self.regions[parent].bounding.append(node)
                continue
            if node in self.regions:
                continue
            self.regions[node] = RegionModel(tree.dimension[node], (tree, node))
            for child in reversed(tree.children[node]):
                pending.append((child, node))  # link after the child's own import
                pending.append((child, None))

    def order(self):
        return sorted(self.regions, key=lambda region_id: (region_id < 0, region_id))

    def bounded_regions(self, region_id):
        return [other for other in self.order() if region_id in self.regions[other].bounding]

    def data(self, region_id):
        tree, node = self.regions[region_id].source
        return tree.data.get(node)

    def arrays(self):
        order = self.order()
        position = {region_id: k for k, region_id in enumerate(order)}
        bound_offsets, bound_ids, bounded_offsets, bounded = [0], [], [0], []
        for region_id in order:
            bound_ids += self.regions[region_id].bounding
            bound_offsets.append(len(bound_ids))
            bounded += [position[other] for other in self.bounded_regions(region_id)]
            bounded_offsets.append(len(bounded))
        return {
            "ids": order,
            "dimensions": [self.regions[region_id].dimension for region_id in order],
            "bound_offsets": bound_offsets,
            "bound_ids": bound_ids,
            "bound_indices": [position[b] for b in bound_ids],
            "bounded_offsets": bounded_offsets,
            "bounded_indices": bounded,
        }


def id_of_key(key):
    """The id a lookup key names, or None: what operator.index takes (numpy integers, True and
    False among it), within 64 bits; everything else is absent."""
    try:
        value = operator.index(key)
    except TypeError:
        return None
    return value if -(2**63) <= value < 2**63 else None


def keys_for(present):
    """Keys of every kind: the ids present and their numpy forms, near misses, other types."""
    some = present[:3] or [0]
    return (
        some
        + [np.int64(some[0]), np.int32(some[-1]), True, False, float(some[0]), str(some[0])]
        + [None, 2**31 + some[0], 2**32 + some[0], INT32_MIN - 1, 2**63, -(2**63), 2**70]
    )


class PackageMachine(RuleBasedStateMachine):
    def __init__(self):
        super().__init__()
        self.trees = []  # (Tree, TreeModel)
        self.nodes = []  # (Node, TreeModel)
        self.catalogs = []  # (Catalog, CatalogModel)
        self.regions = []  # (Region, CatalogModel)
        self.walks = []  # (iterator, the ids still to come, CatalogModel)
        self.arrays = []  # (CatalogArrays, what they held when read)
        self.payloads = []  # weak references

    @staticmethod
    def pick(held, index):
        return held[index % len(held)]

    @initialize()
    def begin_with_a_tree_and_a_catalog(self):
        self.new_tree()
        self.new_catalog()

    # Trees

    @rule()
    def new_tree(self):
        self.trees.append((rc.Tree(), TreeModel()))

    @precondition(lambda self: self.trees)
    @rule(
        pick=picks,
        node_id=ids | st.sampled_from([2**31, INT32_MIN - 1, 2**70]),
        dimension=dimensions,
        form=st.sampled_from([int, np.int64, np.int32]),
        attach=st.booleans(),
    )
    def add(self, pick, node_id, dimension, form, attach):
        tree, model = self.pick(self.trees, pick)
        payload = Payload() if attach else None
        key = form(node_id) if INT32_MIN <= node_id <= INT32_MAX else node_id
        if model.refusal_of([(node_id, dimension)]):
            with pytest.raises(ValueError):
                tree.add(key, dimension, payload)
            return
        node = tree.add(key, dimension, payload)
        model.add(node_id, dimension)
        if payload is not None:
            model.data[node_id] = payload
            self.payloads.append(weakref.ref(payload))
        assert (node.id, node.dimension, node.data) == (
            node_id,
            model.dimension[node_id],
            model.data.get(node_id),
        )
        self.nodes.append((node, model))

    @precondition(lambda self: self.trees)
    @rule(pick=picks, key=st.sampled_from([1.5, "1", None, b"1"]))
    def add_a_key_that_is_no_id(self, pick, key):
        tree, _ = self.pick(self.trees, pick)
        with pytest.raises(TypeError):
            tree.add(key, 0)

    @precondition(lambda self: self.nodes)
    @rule(parent=picks, child=picks)
    def link(self, parent, child):
        (parent_node, parent_tree), (child_node, child_tree) = self.pick(
            self.nodes, parent
        ), self.pick(self.nodes, child)
        if parent_tree is not child_tree:
            with pytest.raises(ValueError):
                parent_node.link(child_node)
            return
        parent_node.link(child_node)
        parent_tree.children[parent_node.id].append(child_node.id)

    @precondition(lambda self: self.trees)
    @rule(pick=picks, data=st.data())
    def add_arrays(self, pick, data):
        tree, model = self.pick(self.trees, pick)
        entries = data.draw(st.lists(st.tuples(ids, dimensions), max_size=8))
        count = len(entries)
        children = [
            data.draw(st.lists(st.integers(0, count - 1), max_size=3)) if count else []
            for _ in entries
        ]
        offsets = np.cumsum([0] + [len(row) for row in children]).tolist()
        flat = [child for row in children for child in row]
        damage = data.draw(st.sampled_from(["none", "none", "child", "offsets", "floats"]))
        if damage == "child":
            flat.append(count)
            offsets[-1] += 1
        elif damage == "offsets" and count:
            offsets[0] = 1
        arrays = (
            np.array([e[0] for e in entries], np.float64 if damage == "floats" else np.int64),
            [e[1] for e in entries],
            offsets,
            flat,
        )
        refusal = model.refusal_of(entries)
        if damage == "floats":
            with pytest.raises(TypeError):
                tree.add_arrays(*arrays)
            return
        if refusal or (damage == "offsets" and count) or damage == "child":
            with pytest.raises(ValueError):
                tree.add_arrays(*arrays)
            return
        nodes = tree.add_arrays(*arrays)
        for (node_id, dimension), row in zip(entries, children):
            model.add(node_id, dimension)
            model.children[node_id] += [entries[child][0] for child in row]
        assert [(n.id, n.dimension) for n in nodes] == [
            (node_id, model.dimension[node_id]) for node_id, _ in entries
        ]
        self.nodes += [(node, model) for node in nodes]

    # Catalogs

    @rule()
    def new_catalog(self):
        self.catalogs.append((rc.Catalog(), CatalogModel()))

    @precondition(lambda self: self.catalogs and self.nodes)
    @rule(pick=picks, roots=st.lists(picks, min_size=1, max_size=3), one=st.booleans())
    def import_tree(self, pick, roots, one):
        catalog, model = self.pick(self.catalogs, pick)
        chosen = [self.pick(self.nodes, root) for root in roots]
        catalog.import_tree(chosen[0][0] if one else [node for node, _ in chosen])
        for node, tree in chosen[:1] if one else chosen:
            model.import_root(tree, node.id)

    @precondition(lambda self: self.catalogs)
    @rule(pick=picks)
    def round_trip_through_arrays(self, pick):
        catalog, model = self.pick(self.catalogs, pick)
        arrays = catalog.arrays()
        rebuilt = rc.Catalog.from_arrays(
            arrays.ids, arrays.dimensions, arrays.bound_offsets, arrays.bound_indices
        )
        copy = CatalogModel()
        tree = TreeModel()
        for region_id in model.order():
            tree.add(region_id, model.regions[region_id].dimension)
            tree.children[region_id] = list(model.regions[region_id].bounding)
        for region_id in model.order():
            copy.import_root(tree, region_id)
        self.check_catalog(rebuilt, copy)
        self.catalogs.append((rebuilt, copy))

    @precondition(lambda self: self.catalogs)
    @rule(pick=picks, data=st.data())
    def from_arrays(self, pick, data):
        entries = data.draw(st.lists(st.tuples(st.integers(-3, 12), st.integers(0, 3)), max_size=8))
        entries = [(node_id, node_id % 4) for node_id, _ in entries]  # one dimension per id
        count = len(entries)
        children = [
            data.draw(st.lists(st.integers(0, count - 1), max_size=3)) if count else []
            for _ in entries
        ]
        roots = data.draw(st.none() | st.lists(st.integers(0, max(count - 1, 0)), max_size=3))
        if count == 0 and roots:
            roots = None
        catalog = rc.Catalog.from_arrays(
            [e[0] for e in entries],
            np.array([e[1] for e in entries], np.uint16),
            np.cumsum([0] + [len(row) for row in children]),
            [child for row in children for child in row],
            roots=roots,
        )
        tree, model = TreeModel(), CatalogModel()
        for (node_id, dimension), row in zip(entries, children):
            tree.add(node_id, dimension)
            tree.children[node_id] += [entries[child][0] for child in row]
        if roots is None:
            listed = {child for row in children for child in row}
            roots = [entry for entry in range(count) if entry not in listed] + list(range(count))
        for entry in roots:
            model.import_root(tree, entries[entry][0])
        self.check_catalog(catalog, model)
        self.catalogs.append((catalog, model))

    # Reads

    @precondition(lambda self: self.catalogs)
    @rule(pick=picks)
    def look_up(self, pick):
        catalog, model = self.pick(self.catalogs, pick)
        missing = object()
        for key in keys_for(model.order()):
            region_id = id_of_key(key)
            if region_id in model.regions:
                region = catalog[key]
                assert key in catalog and catalog.get(key, missing) == region
                assert region.id == region_id
                self.regions.append((region, model))
            else:
                assert key not in catalog and catalog.get(key, missing) is missing
                with pytest.raises(KeyError) as raised:
                    catalog[key]
                assert raised.value.args == (key,)

    @precondition(lambda self: self.catalogs)
    @rule(pick=picks)
    def begin_walk(self, pick):
        catalog, model = self.pick(self.catalogs, pick)
        self.walks.append((iter(catalog), model.order(), model))

    @precondition(lambda self: self.walks)
    @rule(pick=picks, steps=st.integers(1, 4))
    def step_walk(self, pick, steps):
        walk, to_come, model = self.pick(self.walks, pick)
        for _ in range(steps):
            if not to_come:
                with pytest.raises(StopIteration):
                    next(walk)
                return
            region = next(walk)
            assert region.id == to_come.pop(0)
            self.check_region(region, model)

    @precondition(lambda self: self.catalogs)
    @rule(pick=picks)
    def read_arrays(self, pick):
        catalog, model = self.pick(self.catalogs, pick)
        arrays = catalog.arrays()
        expected = model.arrays()
        self.arrays.append((arrays, expected))
        self.check_arrays(arrays, expected)

    @precondition(lambda self: self.arrays)
    @rule(pick=picks)
    def arrays_stay_as_read(self, pick):
        self.check_arrays(*self.pick(self.arrays, pick))

    @precondition(lambda self: self.regions)
    @rule(pick=picks)
    def read_region(self, pick):
        self.check_region(*self.pick(self.regions, pick))

    # Dropping

    @rule(
        kind=st.sampled_from(["trees", "nodes", "catalogs", "regions", "walks", "arrays"]),
        pick=picks,
    )
    def drop(self, kind, pick):
        held = getattr(self, kind)
        if held:
            del held[pick % len(held)]
        gc.collect()

    @invariant()
    def every_catalog_walks_in_order(self):
        for catalog, model in self.catalogs:
            assert len(catalog) == len(model.regions)
            assert [region.id for region in catalog] == model.order()

    def teardown(self):
        self.check_every_catalog()
        for kind in ("trees", "nodes", "catalogs", "regions", "walks", "arrays"):
            getattr(self, kind).clear()
        gc.collect()
        assert [ref for ref in self.payloads if ref() is not None] == [], "data kept alive"

    # Checks

    def check_region(self, region, model):
        expected = model.regions[region.id]
        assert (region.dimension, region.name, region.display_name) == (
            expected.dimension,
            str(region.id),
            str(region.id),
        )
        assert [b.id for b in region.bounding_regions] == expected.bounding
        assert [b.id for b in region.bounded_regions] == model.bounded_regions(region.id)
        assert region.data is model.data(region.id)

    def check_every_catalog(self):
        for catalog, model in self.catalogs:
            self.check_catalog(catalog, model)

    def check_catalog(self, catalog, model):
        assert [region.id for region in catalog] == model.order()
        for region in catalog:
            self.check_region(region, model)
            assert catalog[region.id] == region and hash(catalog[region.id]) == hash(region)

    @staticmethod
    def check_arrays(arrays, expected):
        for name, values in expected.items():
            assert getattr(arrays, name).tolist() == values, name


@pytest.fixture(autouse=True)
def collections_walk_only_what_the_test_makes():
    """Without it each gc.collect() walks all of pytest, Hypothesis and numpy: 10 ms or more."""
    gc.collect()
    gc.freeze()
    yield
    gc.unfreeze()


TestPackage = PackageMachine.TestCase
