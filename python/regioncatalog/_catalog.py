"""Catalog: the compiled catalog with what is policy rather than mechanics, written in Python:
which entries of arrays are roots, and the catalog as a networkx graph."""

from __future__ import annotations

import os
import typing

import numpy as np
import numpy.typing as npt

from . import _core, _diff, _documents

if typing.TYPE_CHECKING:
    import networkx as _networkx


class Catalog(_core.Catalog):
    """A catalog of mesh regions: one region per distinct id imported, each with its dimension and
    the regions that bound it. Regions come in catalog order: non-negative ids ascending, then
    negative ids ascending."""

    __slots__ = ()

    @classmethod
    def from_arrays(
        cls,
        ids: npt.ArrayLike,
        dimensions: npt.ArrayLike,
        child_offsets: npt.ArrayLike,
        child_indices: npt.ArrayLike,
        roots: npt.ArrayLike | None = None,
    ) -> Catalog:
        """Builds a tree from arrays as Tree.add_arrays takes them and imports it in one step,
        with the same checks and errors. `roots` lists the entries to import; by default every
        entry that is nobody's child, then, in entry order, each entry still missing, which only a
        cycle without a root leaves out."""
        entries = _core._BulkEntries(ids, dimensions, child_offsets, child_indices)
        catalog = cls()
        if roots is not None:
            catalog._import_entries(entries, roots)
            return catalog
        is_child = np.zeros(len(entries), bool)
        is_child[entries.child_indices] = True
        catalog._import_entries(entries, np.flatnonzero(~is_child))
        entry_ids = entries.ids
        if len(catalog) < _distinct_count(entry_ids):
            # Which roots an entry's node is reached from changes nothing in the catalog, so
            # entries sharing an id need no grouping.
            imported = catalog.arrays().ids
            for entry in np.flatnonzero(~np.isin(entry_ids, imported)):
                if entry_ids[entry] not in catalog:
                    catalog._import_entries(entries, [entry])
        return catalog

    @typing.overload
    def to_json(self, path_or_file: None = None) -> str:
        ...

    @typing.overload
    def to_json(self, path_or_file: str | os.PathLike[str] | typing.TextIO) -> None:
        ...

    def to_json(
        self, path_or_file: str | os.PathLike[str] | typing.TextIO | None = None
    ) -> str | None:
        """The catalog as a catalog document, the JSON that regioncat reads: its text when
        `path_or_file` is None; else written to that path (UTF-8) or into that text file, and None
        answered. Each region carries its id, dimension, bounding regions in their order, and its
        `data` when that is JSON-able."""
        return _documents.to_json(self, path_or_file)

    @classmethod
    def from_json(
        cls, path_or_file: str | bytes | os.PathLike[str] | typing.IO[str] | typing.IO[bytes]
    ) -> Catalog:
        """The catalog of the catalog document at a path, or in a text or binary file object.
        Anything that is not a regular file is refused at once. Raises OSError for a file that
        cannot be read, ValueError naming the JSON pointer of the first value that breaks the schema
        or the links (regioncat's message); nothing is built before the whole document is checked.
        A str that starts with "{" or "[" is still read as the text itself, with a
        DeprecationWarning: give text to from_json_text."""
        return _documents.from_json(path_or_file, cls)

    @classmethod
    def from_json_text(cls, text: str | bytes) -> Catalog:
        """The catalog of a catalog document's text (str, or UTF-8 bytes), checked as from_json
        checks a file."""
        return _documents.from_json_text(text, cls)

    def diff(self, other: Catalog, match: _diff._Match = "id") -> _diff.CatalogDiff:
        """What changed from this catalog (the old one) to `other` (the new one), as regioncat
        diff reports it: regions paired by `match`, "id", "tag" (dimension and tag) or "name"
        (dimension and entity name), the tags, names and groups taken from regions whose data is
        a GmshEntity. Regions that share a key on a side are paired in id order and listed in
        the result's `ambiguous`."""
        return _diff.catalog_diff(self, other, match)

    def to_networkx(self) -> _networkx.DiGraph:
        """A networkx.DiGraph: a node per region id with its `dimension` and `data` (what the
        region's node carried, for a Gmsh model its entity), an edge from each region to each
        region that bounds it. Needs networkx."""
        import networkx

        graph = networkx.DiGraph()
        graph.add_nodes_from((r.id, {"dimension": r.dimension, "data": r.data}) for r in self)
        arrays = self.arrays()
        sources = np.repeat(arrays.ids, np.diff(arrays.bound_offsets))
        graph.add_edges_from(zip(sources.tolist(), arrays.bound_ids.tolist()))
        return graph


def _distinct_count(ids: np.ndarray) -> int:
    if ids.size < 2 or bool(np.all(ids[1:] > ids[:-1])):
        return int(ids.size)
    return int(np.unique(ids).size)
