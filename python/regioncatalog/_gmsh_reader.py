"""The model Gmsh holds, read into arrays, and the plain format in which from_gmsh's child process
sends them: one line of JSON (the format's name, the strings, each array's length), then the bytes
of each array in the order of ARRAYS, little-endian.

Run as a script with a file's path, this module is that child: it opens the file in a Gmsh of its
own, writes the model (or what went wrong) to its standard output and ends. It imports nothing of
its package, so that the child loads Gmsh's module and numpy alone."""

from __future__ import annotations

import ctypes
import json
import os
import sys
import types
import typing

import numpy as np

FORMAT = "regioncatalog gmsh model 1"

# Each array's name and type, in the order of their bytes after the header line.
ARRAYS = (
    ("dimensions", "<i4"),
    ("tags", "<i4"),
    (
        "boundary_offsets",
        "<i8",
    ),  # entity k is bounded by boundary_positions[offsets[k]:offsets[k+1]]
    ("boundary_positions", "<i8"),  # positions in the entity arrays
    ("group_offsets", "<i8"),  # entity k is in the groups group_tags[offsets[k]:offsets[k+1]]
    ("group_tags", "<i4"),  # of groups of the entity's dimension
)

# The kinds of failure the child answers, beside Gmsh's own errors.
NO_GMSH = "ImportError"
NOT_A_MODEL = "ValueError"
GMSH_ERROR = "GmshError"
SCRIPT_EXIT = "Exit"


class GmshModel:
    """A model's entities as arrays (ARRAYS), each entity's name (`names`) and the name of each
    physical group it is in (`group_names`, by (dimension, tag))."""

    dimensions: np.ndarray
    tags: np.ndarray
    boundary_offsets: np.ndarray
    boundary_positions: np.ndarray
    group_offsets: np.ndarray
    group_tags: np.ndarray

    def __init__(
        self,
        arrays: dict[str, np.ndarray],
        names: list[str],
        group_names: dict[tuple[int, int], str],
    ) -> None:
        for name, _ in ARRAYS:
            setattr(self, name, arrays[name])
        self.names = names
        self.group_names = group_names


def read_model(gmsh: types.ModuleType) -> GmshModel:
    """The current model of an initialized Gmsh: its entities in getEntities() order, each bounded by
    the entities of getBoundary([(dim, tag)], combined=False, oriented=False, recursive=False)
    without repeats, in Gmsh's order, with its name and its physical groups."""
    entities = [(int(dim), int(tag)) for dim, tag in gmsh.model.getEntities()]
    position = {entity: k for k, entity in enumerate(entities)}
    boundary_offsets, boundary_positions = [0], []
    group_offsets, group_tags = [0], []
    names: list[str] = []
    group_names: dict[tuple[int, int], str] = {}
    for entity in entities:
        seen: set[int] = set()
        for dim_tag in gmsh.model.getBoundary(
            [entity], combined=False, oriented=False, recursive=False
        ):
            bounding = position.get((int(dim_tag[0]), int(dim_tag[1])))
            if bounding is None:
                raise ValueError(f"entity {dim_tag} is in a boundary but not in the model")
            if bounding not in seen:
                seen.add(bounding)
                boundary_positions.append(bounding)
        boundary_offsets.append(len(boundary_positions))
        dim, tag = entity
        names.append(gmsh.model.getEntityName(dim, tag))
        for group in gmsh.model.getPhysicalGroupsForEntity(dim, tag):
            group = int(group)
            if (dim, group) not in group_names:
                group_names[(dim, group)] = gmsh.model.getPhysicalName(dim, group)
            group_tags.append(group)
        group_offsets.append(len(group_tags))
    values = {
        "dimensions": [dim for dim, _ in entities],
        "tags": [tag for _, tag in entities],
        "boundary_offsets": boundary_offsets,
        "boundary_positions": boundary_positions,
        "group_offsets": group_offsets,
        "group_tags": group_tags,
    }
    arrays = {name: np.array(values[name], np.dtype(kind)) for name, kind in ARRAYS}
    return GmshModel(arrays, names, group_names)


def encode(model: GmshModel) -> bytes:
    header = {
        "format": FORMAT,
        "names": model.names,
        "group_names": [[dim, tag, name] for (dim, tag), name in model.group_names.items()],
        "lengths": [len(getattr(model, name)) for name, _ in ARRAYS],
    }
    parts = [json.dumps(header).encode() + b"\n"]
    parts += [getattr(model, name).tobytes() for name, _ in ARRAYS]
    return b"".join(parts)


def encode_failure(kind: str, message: str) -> bytes:
    return json.dumps({"format": FORMAT, "failure": kind, "message": message}).encode() + b"\n"


class MalformedAnswer(ValueError):
    """The child's answer is not in this format."""


def decode(answer: bytes) -> GmshModel | tuple[str, str]:
    """The model in `answer`, or (kind, message) for a failure. MalformedAnswer for anything else:
    the caller builds nothing from an answer it cannot read whole."""
    line, newline, rest = answer.partition(b"\n")
    try:
        header = json.loads(line)
    except ValueError:
        raise MalformedAnswer("its first line is not JSON") from None
    if not newline or not isinstance(header, dict) or header.get("format") != FORMAT:
        raise MalformedAnswer(f"it is not in the format {FORMAT!r}")
    if "failure" in header:
        return str(header["failure"]), str(header.get("message", ""))
    try:
        lengths = [int(length) for length in header["lengths"]]
        names = [str(name) for name in header["names"]]
        group_names = {(int(d), int(t)): str(name) for d, t, name in header["group_names"]}
    except (KeyError, TypeError, ValueError):
        raise MalformedAnswer("its header lacks a field or holds the wrong type") from None
    sizes = [length * np.dtype(kind).itemsize for length, (_, kind) in zip(lengths, ARRAYS)]
    if len(lengths) != len(ARRAYS) or min(lengths, default=0) < 0 or sum(sizes) != len(rest):
        raise MalformedAnswer("its arrays do not have the lengths its header gives")
    arrays: dict[str, np.ndarray] = {}
    start = 0
    for (name, kind), size in zip(ARRAYS, sizes):
        arrays[name] = np.frombuffer(rest, np.dtype(kind), size // np.dtype(kind).itemsize, start)
        start += size
    model = GmshModel(arrays, names, group_names)
    _check_shape(model)
    return model


def _check_shape(model: GmshModel) -> None:
    """What the caller indexes by itself; the tree builder checks the boundary arrays again."""
    count = len(model.dimensions)
    for offsets, values in (
        (model.boundary_offsets, model.boundary_positions),
        (model.group_offsets, model.group_tags),
    ):
        if (
            len(offsets) != count + 1
            or offsets[0] != 0
            or offsets[-1] != len(values)
            or np.any(np.diff(offsets) < 0)
        ):
            raise MalformedAnswer("its offsets do not cover their arrays")
    if len(model.tags) != count or len(model.names) != count:
        raise MalformedAnswer("its entity arrays disagree in length")
    dimensions = np.repeat(model.dimensions, np.diff(model.group_offsets))
    if any((int(d), int(t)) not in model.group_names for d, t in zip(dimensions, model.group_tags)):
        raise MalformedAnswer("a physical group has no name")


def _read_in_child(path: str) -> bytes:
    try:
        import gmsh
    except ImportError as error:
        return encode_failure(NO_GMSH, f"Gmsh's Python module cannot be imported: {error}")
    # No configuration files: the same file reads the same everywhere. Errors and warnings reach
    # the terminal (fd 2 here), which is all the parent can report if the script ends the process.
    gmsh.initialize(readConfigFiles=False)
    gmsh.option.setNumber("General.Terminal", 1)
    gmsh.option.setNumber("General.Verbosity", 2)
    try:
        gmsh.open(path)
        return encode(read_model(gmsh))
    except ValueError as error:
        return encode_failure(NOT_A_MODEL, str(error))
    except Exception as error:  # the Gmsh API raises Exception with its last error
        return encode_failure(GMSH_ERROR, str(error))


def _answer_exit_with(answer: typing.BinaryIO) -> typing.Any:
    """A script's `Exit` makes Gmsh call exit(), which runs the C library's exit handlers (and not
    Python's): one of them says so. The child itself always ends with os._exit, which runs none."""

    def on_exit(_: typing.Any) -> None:
        answer.write(encode_failure(SCRIPT_EXIT, ""))
        answer.flush()

    handler = ctypes.CFUNCTYPE(None, ctypes.c_void_p)(on_exit)
    # atexit() itself is no export of the C library: it registers through this one.
    ctypes.CDLL(None).__cxa_atexit(handler, None, None)
    return handler


def _main(path: str) -> None:
    # The answer goes to the original standard output; fd 1 then points at stderr, because Gmsh
    # prints its messages to stdout and its CAD kernel writes straight to fd 1.
    answer = os.fdopen(os.dup(1), "wb")
    os.dup2(2, 1)
    exit_handler = _answer_exit_with(answer)  # noqa: F841, alive until os._exit
    try:
        text = _read_in_child(path)
    except BaseException as error:
        text = encode_failure(GMSH_ERROR, f"{type(error).__name__}: {error}")
    answer.write(text)
    answer.flush()
    sys.stderr.flush()
    # Tearing down Gmsh and the interpreter would only cost time: the process has nothing to keep.
    os._exit(0)


if __name__ == "__main__":
    _main(sys.argv[1])
