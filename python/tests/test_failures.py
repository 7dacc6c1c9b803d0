"""Failures of the companion libraries as Python exceptions, told apart by their kind: out of memory
made to happen for real, in a child interpreter whose address space is limited, and each kind with
a message that names another, so that a mapping by the text would show."""

import json
import os
import subprocess
import sys
import textwrap

import pytest

from regioncatalog import _core

KINDS = [(1, ValueError), (2, MemoryError), (3, RuntimeError)]


@pytest.mark.parametrize("library", ["regiontree", "regionarrays"])
@pytest.mark.parametrize("kind, error", KINDS)
def test_each_kind_is_its_exception_whatever_the_message_says(library, kind, error):
    for message in ["out of memory adding 3 entries", "an object of the catalog threw", "bad id"]:
        with pytest.raises(error) as raised:
            _core._raise_companion_failure(library, kind, message)
        assert type(raised.value) is error and str(raised.value) == message


LIMITED = textwrap.dedent(
    """
    import json, resource, sys
    import numpy as np
    import regioncatalog as rc

    def address_space():
        with open("/proc/self/status") as status:
            line = next(l for l in status if l.startswith("VmSize:"))
        return int(line.split()[1]) * 1024

    def limited(margin, work):
        resource.setrlimit(resource.RLIMIT_AS, (address_space() + margin, resource.RLIM_INFINITY))
        try:
            work()
            return None
        except MemoryError as error:
            return str(error)
        finally:
            resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

    count = 1_000_000
    ids = np.arange(count, dtype=np.int32)
    dimensions = np.zeros(count, np.uint16)
    offsets = np.zeros(count + 1, np.uint64)
    children = np.zeros(0, np.uint64)
    catalog = rc.Catalog.from_arrays(ids, dimensions, offsets, children)
    # The read first: the tries of the bulk add leave freed memory that the read could take.
    arrays = [limited(megabytes << 20, catalog.arrays) for megabytes in (4, 16, 400)]
    bulk = [
        limited(megabytes << 20, lambda: rc.Catalog.from_arrays(ids, dimensions, offsets, children))
        for megabytes in range(10, 310, 40)
    ]
    outcomes = {"arrays": arrays, "bulk add": bulk}
    json.dump(outcomes, sys.stdout)
    """
)


@pytest.mark.skipif(
    "libasan" in os.environ.get("LD_PRELOAD", ""),
    reason="AddressSanitizer's own allocator ends the process under an address-space limit",
)
def test_memory_that_runs_out_in_a_companion_is_a_memory_error_with_its_message():
    """The bulk add is tried with ever more room: the package's own copies of the arrays fit
    before the builder's nodes do, so some tries fail inside the builder."""
    # Large allocations straight from the system and back, so that each try starts alike.
    environment = {"MALLOC_MMAP_THRESHOLD_": "131072", "OPENBLAS_NUM_THREADS": "1"}
    run = subprocess.run(
        [sys.executable, "-c", LIMITED],
        capture_output=True,
        text=True,
        env={**os.environ, **environment},
    )
    assert run.returncode == 0, run.stderr
    outcomes = json.loads(run.stdout)
    bulk, arrays = outcomes["bulk add"], outcomes["arrays"]
    in_the_builder = "out of memory adding 1000000 entries with 0 links"
    assert in_the_builder in bulk, bulk
    assert bulk[-1] is None, "with room enough the same call succeeds"
    assert arrays[-1] is None and arrays[0] != "out of memory", arrays
    assert all(message.startswith("out of memory ") for message in arrays[:-1]), arrays
