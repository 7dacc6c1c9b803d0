"""The catalog of a model file, read through Gmsh's own Python module (Debian's python3-gmsh)."""

import contextlib
import os
import signal
import sys
import threading

from ._catalog import Catalog
from ._core import Tree


@contextlib.contextmanager
def _quiet_output():
    """Points file descriptors 1 and 2 at the null device while Gmsh works: its messages, and what
    its kernels write on their own, must not reach the caller's output. Its errors come back as
    exceptions."""
    sys.stdout.flush()
    sys.stderr.flush()
    saved = [os.dup(1), os.dup(2)]
    null = os.open(os.devnull, os.O_WRONLY)
    try:
        os.dup2(null, 1)
        os.dup2(null, 2)
        yield
    finally:
        os.dup2(saved[0], 1)
        os.dup2(saved[1], 2)
        for descriptor in saved + [null]:
            os.close(descriptor)


@contextlib.contextmanager
def _interrupt_handler_kept():
    """Gmsh's module sets the SIGINT handler when imported and when finalized; the caller's stays."""
    in_main_thread = threading.current_thread() is threading.main_thread()
    handler = signal.getsignal(signal.SIGINT) if in_main_thread else None
    try:
        yield
    finally:
        if in_main_thread and handler is not None:
            signal.signal(signal.SIGINT, handler)


def _is_initialized(gmsh):
    """Gmsh 4.8 has no query for it: an initialized Gmsh answers its version, one that never was
    answers nothing, and a finalized one raises."""
    try:
        return gmsh.option.getString("General.Version") != ""
    except Exception:
        return False


def _read_model(gmsh, path):
    """Each entity of the current model as (dim, tag), and its boundary as positions, once each."""
    entities = gmsh.model.getEntities()
    position = {entity: k for k, entity in enumerate(entities)}
    boundaries = []
    for entity in entities:
        seen = set()
        boundary = []
        for dim_tag in gmsh.model.getBoundary(
            [entity], combined=False, oriented=False, recursive=False
        ):
            dim_tag = (int(dim_tag[0]), int(dim_tag[1]))
            if dim_tag not in position:
                raise ValueError(f"{path}: entity {dim_tag} is in a boundary but not in the model")
            if dim_tag not in seen:
                seen.add(dim_tag)
                boundary.append(position[dim_tag])
        boundaries.append(boundary)
    return [(int(d), int(t)) for d, t in entities], boundaries


def from_gmsh(path):
    """The catalog of the model in `path`, read through Gmsh's Python module (python3-gmsh).

    Each entity (dim, tag) is a region with id 4 * tag + dim and its dimension, bounded by the
    entities of getBoundary([(dim, tag)], combined=False, oriented=False, recursive=False) without
    repeats; every entity is a root, and each region's `data` is its (dim, tag). Gmsh is left as it
    was found: initialized with its current model, or not initialized. Nothing is printed.
    Raises FileNotFoundError for a missing file, ImportError without Gmsh's module, and Gmsh's own
    exception when it cannot read the file.
    """
    path = os.fspath(path)
    if not os.path.isfile(path):
        raise FileNotFoundError(2, "No such file", path)
    with _interrupt_handler_kept():
        import gmsh
    with _quiet_output(), _interrupt_handler_kept():
        was_initialized = _is_initialized(gmsh)
        if not was_initialized:
            gmsh.initialize(readConfigFiles=False)
        try:
            terminal = gmsh.option.getNumber("General.Terminal")
            gmsh.option.setNumber("General.Terminal", 0)
            previous = gmsh.model.getCurrent() if was_initialized else None
            try:
                if was_initialized:
                    gmsh.model.add(f"regioncatalog-{id(path)}")
                    gmsh.merge(path)
                else:
                    gmsh.open(path)
                entities, boundaries = _read_model(gmsh, path)
            finally:
                if was_initialized:
                    gmsh.model.remove()
                    gmsh.model.setCurrent(previous)
                gmsh.option.setNumber("General.Terminal", terminal)
        finally:
            if not was_initialized:
                gmsh.finalize()
    tree = Tree()
    nodes = []
    for dim, tag in entities:
        region_id = 4 * tag + dim
        if not 0 < region_id < 2**31:
            raise ValueError(
                f"{path}: entity {(dim, tag)} has no region id: 4 x tag + dimension is not a positive 32-bit integer"
            )
        nodes.append(tree.add(region_id, dim, (dim, tag)))
    for node, boundary in zip(nodes, boundaries):
        for child in boundary:
            node.link(nodes[child])
    catalog = Catalog()
    catalog.import_tree(nodes)
    return catalog
