"""Shared helpers of the package's tests: the repository's root, regioncat, and a model with shared
nodes, cycles and repeated links, built both ways."""

import os
import random

import numpy as np
import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def regioncat():
    """regioncat of the Linux build, or the one REGIONCATALOG_REGIONCAT names (then it must exist)."""
    named = os.environ.get("REGIONCATALOG_REGIONCAT")
    if named:
        assert os.access(named, os.X_OK), f"REGIONCATALOG_REGIONCAT={named} is not a program"
        return named
    built = os.path.join(ROOT, "build", "linux", "regioncat", "regioncat")
    if not os.access(built, os.X_OK):
        pytest.skip("regioncat is not built (build/linux)")
    return built


def tangled_arrays(count, seed):
    """Arrays for from_arrays: about one id in eight repeated (the same dimension), negative ids,
    links to the entry itself, to earlier entries (cycles) and repeated links."""
    rng = random.Random(seed)
    distinct = max(1, count - count // 8)
    ids, dimensions, offsets, children = [], [], [0], []
    for entry in range(count):
        node_id = rng.randrange(distinct) - distinct // 3
        ids.append(node_id)
        dimensions.append(node_id % 4)
        links = [rng.randrange(count) for _ in range(rng.randrange(5))]
        if rng.randrange(10) == 0:
            links.append(entry)
        if links and rng.randrange(10) == 0:
            links.append(links[0])
        children.extend(links)
        offsets.append(len(children))
    return (
        np.array(ids, np.int32),
        np.array(dimensions, np.uint16),
        np.array(offsets, np.uint64),
        np.array(children, np.uint64),
    )


@pytest.fixture
def tangled():
    return tangled_arrays(400, 7)
