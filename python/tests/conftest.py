"""Shared helpers of the package's tests: the repository's root, regioncat, a model with shared
nodes, cycles and repeated links, built both ways, and Gmsh's tutorials as plain files."""

import gzip
import os
import random
import shutil

import numpy as np
import pytest
from hypothesis import settings

# The stateful test's budget: "quick" in the test command, "long" by --hypothesis-profile=long.
# No example database: a failure prints the steps that reproduce it.
settings.register_profile(
    "quick", max_examples=100, stateful_step_count=30, deadline=None, database=None
)
settings.register_profile(
    "long", max_examples=1000, stateful_step_count=50, deadline=None, database=None
)
settings.load_profile("quick")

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
