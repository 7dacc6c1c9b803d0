"""Catalogs as catalog documents: the JSON that regioncat reads (its catalog.schema.json), written
from a catalog's arrays and read back into a catalog through a tree, with each region's data.

A document holds each region's id, dimension and bounding regions, and its `data` when that is
JSON-able (what `json.dumps` writes, NaN and infinities excepted); other data is left out. Reading
goes through regioncat's own document reader (compiled in), which checks the whole document before
anything is built and names the JSON pointer of the first bad value, with regioncat's verdict and
message on every document.
"""

from __future__ import annotations

import json
import os
import typing
import warnings

import numpy as np

from . import _core
from ._core import Catalog, Tree

_Catalog = typing.TypeVar("_Catalog", bound=Catalog)


def _data_text(data: object) -> str | None:
    """`data` as JSON text, or None when it cannot go into a document as it is."""
    try:
        return json.dumps(data, allow_nan=False)
    except (TypeError, ValueError, RecursionError):
        return None


def to_json(
    catalog: Catalog, path_or_file: str | os.PathLike[str] | typing.TextIO | None = None
) -> str | None:
    """The catalog as a catalog document: its text when `path_or_file` is None; else written to
    that path (UTF-8) or into that text file, and None answered.

    Regions come in catalog order, one a line, each with its id, dimension and bounding regions (in
    their order), and `data` when the region's data is JSON-able and not None. The text is written
    by the JSON writer that regioncat shares, each region's data by json.dumps."""
    text = _core._document_text(catalog, _data_text)
    if path_or_file is None:
        return text
    if isinstance(path_or_file, (str, bytes, os.PathLike)):
        with open(path_or_file, "w", encoding="utf-8") as file:
            file.write(text)
    else:
        path_or_file.write(text)
    return None


def _text_bytes(text, source):
    if isinstance(text, str):
        # A lone surrogate becomes bytes that are no UTF-8, refused as regioncat refuses them.
        return text.encode("utf-8", "surrogatepass")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"{source}: a document's text is str or bytes, not {type(text).__name__}")


def _read_text(text, source):
    """The reader's answer on a document's text, and the text as bytes."""
    data = _text_bytes(text, source)
    return _core._read_document_text(data, source), lambda: data


def _read_path(path):
    """The reader's answer on the document at `path`, and how to read its bytes again."""

    def again():
        with open(path, "rb") as file:
            return file.read()

    return _core._read_document_file(os.fsencode(path)), again


def _read(path_or_file):
    """The reader's answer on a path or a file object, and its bytes."""
    if isinstance(path_or_file, (str, bytes, os.PathLike)):
        if isinstance(path_or_file, str) and path_or_file.lstrip()[:1] in ("{", "["):
            warnings.warn(
                "Catalog.from_json(text) is deprecated: give the text to Catalog.from_json_text",
                DeprecationWarning,
                stacklevel=4,
            )
            return _read_text(path_or_file, "<text>")
        return _read_path(path_or_file)
    if not hasattr(path_or_file, "read"):
        raise TypeError(
            "Catalog.from_json: expected a path or a file object, not "
            f"{type(path_or_file).__name__}"
        )
    name = getattr(path_or_file, "name", None)
    return _read_text(path_or_file.read(), name if isinstance(name, str) else "<file>")


def _catalog_of(answer, catalog_class):
    """Each region of the document in a new catalog, linked to its bounding regions in their order,
    with its data. The reader has checked that every id is listed once."""
    (ids, dimensions, offsets, children, with_data), document_bytes = answer
    catalog = catalog_class()
    if not len(with_data):
        # No data to attach, so no node for each region: the catalog takes the arrays as they are.
        entries = _core._BulkEntries(ids, dimensions, offsets, children)
        _import_in_order(
            catalog, ids, children, lambda positions: catalog._import_entries(entries, positions)
        )
        return catalog
    tree = Tree()
    nodes = tree.add_arrays(ids, dimensions, offsets, children)
    # The reader leaves data alone: Python's own JSON keeps its integers of any size exactly. The
    # document has held, so this parse cannot fail.
    regions = json.loads(document_bytes().decode("utf-8-sig"))["regions"]
    for position in with_data.tolist():
        tree.add(int(ids[position]), int(dimensions[position]), regions[position]["data"])
    _import_in_order(
        catalog, ids, children, lambda positions: catalog.import_tree([nodes[p] for p in positions])
    )
    return catalog


def _import_in_order(catalog, ids, children, import_positions):
    """Imports every region that bounds nothing, then every region still missing (a cycle that no
    root is above), through `import_positions`, which takes positions in the document."""
    bounded = np.zeros(len(ids), bool)
    bounded[children] = True
    import_positions(np.flatnonzero(~bounded))
    if len(catalog) < len(ids):
        for position in np.flatnonzero(~np.isin(ids, catalog.arrays().ids)):
            if int(ids[position]) not in catalog:
                import_positions([position])


def from_json(
    path_or_file: str | bytes | os.PathLike[str] | typing.IO[str] | typing.IO[bytes],
    catalog_class: type[_Catalog],
) -> _Catalog:
    """The catalog of the catalog document at a path, or in a file object (text or binary)."""
    return _catalog_of(_read(path_or_file), catalog_class)


def from_json_text(text: str | bytes, catalog_class: type[_Catalog]) -> _Catalog:
    """The catalog of a catalog document's text (str, or UTF-8 bytes)."""
    return _catalog_of(_read_text(text, "<text>"), catalog_class)
