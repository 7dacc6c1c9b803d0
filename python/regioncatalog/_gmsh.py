"""The catalog of a model read by Gmsh's own Python module (Debian's python3-gmsh): from a file, in a
child process that nothing a script does can carry over to the caller, or from the model the
caller's Gmsh holds."""

from __future__ import annotations

import contextlib
import errno
import os
import signal
import subprocess
import sys
import types
import typing

import numpy as np

from . import _gmsh_reader
from ._catalog import Catalog
from ._core import Tree


class GmshError(RuntimeError):
    """Gmsh could not read a model: its message, or how its process ended."""


class PhysicalGroup(typing.NamedTuple):
    """A physical group of Gmsh's: its dimension, tag and name ("" when it has none)."""

    dimension: int
    tag: int
    name: str


class GmshEntity(typing.NamedTuple):
    """The `data` of a region read from Gmsh: the entity's dimension, tag and name ("" when it has
    none), and the physical groups it is in, in Gmsh's order."""

    dimension: int
    tag: int
    name: str
    physical_groups: typing.Tuple[PhysicalGroup, ...]


_READER = os.path.abspath(_gmsh_reader.__file__)
_REGION_ID_END = 2**31

# What from_gmsh takes as a file's name, as open() does.
_Path = typing.Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def from_gmsh(path: _Path, timeout: float | None = None) -> Catalog:
    """The catalog of the model in `path`, read by Gmsh's Python module in a child process.

    Each entity (dim, tag) is a region with id 4 * tag + dim and its dimension, bounded by the
    entities of getBoundary([(dim, tag)], combined=False, oriented=False, recursive=False) without
    repeats; every entity is a root, and each region's `data` is a GmshEntity. The child is
    `sys.executable` with a fresh Gmsh, so nothing a script does (options, an `Exit`, a crash, an
    error that would spoil later reads) reaches the caller's interpreter or its Gmsh. Nothing is
    printed.

    Raises FileNotFoundError for a missing file, IsADirectoryError for a folder, ValueError for an
    empty file and for a catalog document (a name ending in .json, which Catalog.from_json reads),
    all before Gmsh runs; TimeoutError when `timeout` (seconds) passes first (the child is killed),
    ImportError when the child finds no Gmsh module, and GmshError with Gmsh's message when Gmsh
    cannot read the file, when the script ends Gmsh with `Exit`, or when Gmsh crashes.
    """
    path = os.fspath(path)
    _check_model_file(path)
    try:
        child = subprocess.run(
            [sys.executable, _READER, path],
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=timeout,
        )
    except subprocess.TimeoutExpired:
        raise TimeoutError(
            f"{_shown(path)}: Gmsh did not finish reading it within {timeout} s"
        ) from None
    answer = _decode(path, child.stdout, child.returncode)
    if answer is None:
        _raise_ended(path, child.returncode, child.stderr.decode(errors="replace"))
    if isinstance(answer, _gmsh_reader.GmshModel):
        return _catalog_of(answer, _shown(path))
    _raise_failure(path, *answer)


def from_gmsh_model() -> Catalog:
    """The catalog of the current model of the caller's Gmsh, read in this process, as from_gmsh
    reads a file's; Gmsh is left as it is. RuntimeError when Gmsh is not initialized."""
    # Not imported here when the caller has not: importing Gmsh's module resets the SIGINT handler.
    gmsh = sys.modules.get("gmsh")
    if gmsh is None or not _is_initialized(gmsh):
        raise RuntimeError("Gmsh is not initialized: call gmsh.initialize() and make a model first")
    return _catalog_of(_gmsh_reader.read_model(gmsh), f"Gmsh model {gmsh.model.getCurrent()!r}")


def _shown(path: str | bytes) -> str:
    return os.fsdecode(path)


def _check_model_file(path: str | bytes) -> None:
    """Gmsh 4.8 "opens" a missing file without an error, and says "No such file" for a folder; it
    reads an empty file as an empty model, and a catalog document as a script with a syntax error.
    """
    if os.path.isdir(path):
        raise IsADirectoryError(errno.EISDIR, "is a folder", path)
    if not os.path.exists(path):
        raise FileNotFoundError(errno.ENOENT, "No such file", path)
    with open(path, "rb") as file:  # raises the caller's own PermissionError, which Gmsh would not
        empty = file.read(1) == b""
    if _shown(path).lower().endswith(".json"):
        raise ValueError(
            f"{_shown(path)}: a catalog document, not a model: read it with Catalog.from_json"
        )
    if empty:
        raise ValueError(f"{_shown(path)}: empty file (0 bytes)")


def _decode(
    path: str | bytes, answer: bytes, returncode: int
) -> _gmsh_reader.GmshModel | tuple[str, str] | None:
    """The child's answer; None when it gave none, or broke off in an end that says more."""
    if not answer:
        return None
    try:
        return _gmsh_reader.decode(answer)
    except _gmsh_reader.MalformedAnswer as error:
        if returncode != 0:
            return None
        raise GmshError(
            f"{_shown(path)}: the Gmsh reader's answer cannot be read: {error}"
        ) from None


def _raise_failure(path: str | bytes, kind: str, message: str) -> typing.NoReturn:
    if kind == _gmsh_reader.SCRIPT_EXIT:
        raise GmshError(
            f"{_shown(path)}: the script ended Gmsh with Exit before the model was read"
        )
    if kind == _gmsh_reader.NO_GMSH:
        raise ImportError(message)
    if kind == _gmsh_reader.NOT_A_MODEL:
        raise ValueError(f"{_shown(path)}: {message}")
    raise GmshError(f"{_shown(path)}: Gmsh cannot read it: {message or 'no reason given'}")


def _raise_ended(path: str | bytes, returncode: int, terminal: str) -> typing.NoReturn:
    """The child ended without an answer: it crashed, or something ended it with _exit. What Gmsh
    printed as errors, or else the last line the child printed, says more."""
    lines = [line.strip() for line in terminal.splitlines() if line.strip()]
    errors = [line.partition(":")[2].strip() for line in lines if line.startswith("Error")]
    said = "; ".join(errors) or (lines[-1] if lines else "")
    detail = f": {said}" if said else ""
    if returncode < 0:
        try:
            name = signal.Signals(-returncode).name
        except ValueError:
            name = f"signal {-returncode}"
        raise GmshError(f"{_shown(path)}: Gmsh crashed while reading it ({name}){detail}")
    raise GmshError(
        f"{_shown(path)}: Gmsh's process ended without an answer (exit status {returncode}){detail}"
    )


def _is_initialized(gmsh: types.ModuleType) -> bool:
    """Gmsh 4.8 has no query for it: an initialized Gmsh answers its version, one that never was
    answers nothing (and prints an error, kept from the caller's output), a finalized one raises."""
    with _quiet_output():
        try:
            return bool(gmsh.option.getString("General.Version") != "")
        except Exception:
            return False


@contextlib.contextmanager
def _quiet_output() -> typing.Iterator[None]:
    """Points file descriptors 1 and 2 at the null device meanwhile."""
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


def _catalog_of(model: _gmsh_reader.GmshModel, source: str) -> Catalog:
    """One tree in one bulk call, every entity a root of the import."""
    dimensions = model.dimensions.astype(np.int64)
    ids = 4 * model.tags.astype(np.int64) + dimensions
    outside = np.flatnonzero((ids <= 0) | (ids >= _REGION_ID_END))
    if outside.size:
        k = outside[0]
        raise ValueError(
            f"{source}: entity {(int(dimensions[k]), int(model.tags[k]))} has no region id: "
            "4 x tag + dimension is not a positive 32-bit integer"
        )
    tree = Tree()
    nodes = tree.add_arrays(ids, dimensions, model.boundary_offsets, model.boundary_positions)
    for node, entity in zip(nodes, _entities(model)):
        tree.add(node.id, node.dimension, entity)
    catalog = Catalog()
    catalog.import_tree(nodes)
    return catalog


def _entities(model: _gmsh_reader.GmshModel) -> typing.Iterator[GmshEntity]:
    group_tags = model.group_tags.tolist()
    group_offsets = model.group_offsets.tolist()
    for k, (dim, tag) in enumerate(zip(model.dimensions.tolist(), model.tags.tolist())):
        groups = tuple(
            PhysicalGroup(dim, group, model.group_names[(dim, group)])
            for group in group_tags[group_offsets[k] : group_offsets[k + 1]]
        )
        yield GmshEntity(dim, tag, model.names[k], groups)
