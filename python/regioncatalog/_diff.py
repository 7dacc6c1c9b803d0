"""Topology diffs: what changed between two catalogs, computed by the compiled core on both
catalogs' arrays, the same diff that `regioncat diff` shows, with regions paired by id, by dimension
and tag, or by dimension and entity name."""

from __future__ import annotations

import json
import os
import typing

import numpy as np
import numpy.typing as npt

from . import _core, _documents

if typing.TYPE_CHECKING:
    from ._catalog import Catalog as _Catalog

# A union of one literal each, as the checker spells the alias too.
_Match = typing.Union[typing.Literal["id"], typing.Literal["tag"], typing.Literal["name"]]

_NO_TAG = -(2**63)

_Ids = npt.NDArray[np.int64]
# What the compiled core takes of a side's entities: tags, names, group offsets, tags and names.
_Entities = typing.Optional[typing.Tuple[_Ids, typing.List[str], _Ids, _Ids, typing.List[str]]]


class RegionChange(typing.NamedTuple):
    """One paired region that changed: its id on each side and what differs. `dimension` and
    `entity_name` are (old, new) when they changed, else None; bounding regions are compared
    through the pairing, the removed ones given by their old ids and the added ones by their new
    ids; physical groups as (tag, name)."""

    old_id: int
    new_id: int
    dimension: typing.Optional[typing.Tuple[int, int]]
    removed_bounding: typing.Tuple[int, ...]
    added_bounding: typing.Tuple[int, ...]
    entity_name: typing.Optional[typing.Tuple[str, str]]
    removed_groups: typing.Tuple[typing.Tuple[int, str], ...]
    added_groups: typing.Tuple[typing.Tuple[int, str], ...]

    def description(self) -> str:
        """What changed, in one line, as regioncat's table says it."""
        parts = []
        if self.dimension is not None:
            parts.append(f"dimension {self.dimension[0]} -> {self.dimension[1]}")
        if self.removed_bounding or self.added_bounding:
            words = [f"-{i}" for i in self.removed_bounding] + [
                f"+{i}" for i in self.added_bounding
            ]
            parts.append("bounding " + " ".join(words))
        if self.entity_name is not None:
            parts.append(f'entity name "{self.entity_name[0]}" -> "{self.entity_name[1]}"')
        if self.removed_groups or self.added_groups:
            words = [f"-{_group_text(g)}" for g in self.removed_groups]
            words += [f"+{_group_text(g)}" for g in self.added_groups]
            parts.append("physical groups " + " ".join(words))
        return "; ".join(parts)


class CatalogDiff:
    """The diff of an old and a new catalog. `removed` holds the old ids of regions only in the old
    catalog, `added` the new ids of those only in the new one, `changed_old` and `changed_new` the
    ids of each changed pair on its side (int64 arrays), `changes` what changed in each pair;
    `ambiguous` the keys that several regions held on a side, paired in id order, each as
    (dimension, key, old ids, new ids). True when the catalogs differ."""

    __slots__ = ("_document", "_text", "removed", "added", "changed_old", "changed_new")

    removed: _Ids
    added: _Ids
    changed_old: _Ids
    changed_new: _Ids

    def __init__(self, answer: typing.Tuple[str, _Ids, _Ids, _Ids, _Ids]) -> None:
        self._text, self.removed, self.added, self.changed_old, self.changed_new = answer
        for array in (self.removed, self.added, self.changed_old, self.changed_new):
            array.setflags(write=False)
        self._document = json.loads(self._text)

    def __bool__(self) -> bool:
        return bool(self._document["differ"])

    def __repr__(self) -> str:
        return (
            f"CatalogDiff(removed={self.removed.size}, added={self.added.size}, "
            f"changed={self.changed_old.size}, match={self.match!r})"
        )

    @property
    def match(self) -> str:
        """How regions were paired: "id", "tag" or "name"."""
        return str(self._document["match"])

    @property
    def changes(self) -> typing.Tuple[RegionChange, ...]:
        """What changed in each changed pair, in the new catalog's order."""
        return tuple(_change_of(entry) for entry in self._document["changed"])

    @property
    def ambiguous(
        self,
    ) -> typing.Tuple[typing.Tuple[int, str, typing.Tuple[int, ...], typing.Tuple[int, ...]], ...]:
        """Each key held by several regions on a side: (dimension, key, old ids, new ids)."""
        return tuple(
            (k["dimension"], k["key"], tuple(k["oldIds"]), tuple(k["newIds"]))
            for k in self._document["ambiguous"]
        )

    @property
    def counts(self) -> typing.Dict[int, typing.Dict[str, int]]:
        """Per dimension: {"added", "removed", "changed", "same"}."""
        return {int(d): dict(c) for d, c in self._document["counts"].items()}

    def to_json(
        self, path_or_file: str | os.PathLike[str] | typing.TextIO | None = None
    ) -> str | None:
        """The diff as regioncat diff --json writes it (its diff.schema.json): its text when
        `path_or_file` is None; else written to that path (UTF-8) or into that text file, and None
        answered."""
        if path_or_file is None:
            return self._text
        if isinstance(path_or_file, (str, bytes, os.PathLike)):
            with open(path_or_file, "w", encoding="utf-8") as file:
                file.write(self._text)
        else:
            path_or_file.write(self._text)
        return None


def _group_text(group: typing.Tuple[int, str]) -> str:
    return f'{group[0]} "{group[1]}"' if group[1] else str(group[0])


def _change_of(entry: typing.Dict[str, typing.Any]) -> RegionChange:
    dimension = entry.get("dimension")
    name = entry.get("entityName")
    bounding = entry.get("boundingRegions", {"removed": [], "added": []})
    groups = entry.get("physicalGroups", {"removed": [], "added": []})
    return RegionChange(
        entry["old"]["id"],
        entry["new"]["id"],
        None if dimension is None else (dimension["old"], dimension["new"]),
        tuple(bounding["removed"]),
        tuple(bounding["added"]),
        None if name is None else (name["old"], name["new"]),
        tuple((g["tag"], g["name"]) for g in groups["removed"]),
        tuple((g["tag"], g["name"]) for g in groups["added"]),
    )


# What a side knows of one region's entity: its tag (None for none), name ("" for none) and groups.
_Record = typing.Optional[
    typing.Tuple[typing.Optional[int], str, typing.Sequence[typing.Tuple[int, str]]]
]


def _entities(records: typing.Sequence[_Record]) -> _Entities:
    """(tags, names, group offsets, group tags, group names) of regions in catalog order, each
    (tag, name, groups) or None; None when no region has one."""
    if all(record is None for record in records):
        return None
    tags: typing.List[int] = []
    names: typing.List[str] = []
    offsets = [0]
    group_tags: typing.List[int] = []
    group_names: typing.List[str] = []
    for record in records:
        tag, name, groups = record if record is not None else (_NO_TAG, "", ())
        tags.append(_NO_TAG if tag is None else tag)
        names.append(name)
        for group_tag, group_name in groups:
            group_tags.append(group_tag)
            group_names.append(group_name)
        offsets.append(len(group_tags))
    return _int64(tags), names, _int64(offsets), _int64(group_tags), group_names


def _int64(values: typing.List[int]) -> _Ids:
    return np.asarray(values, dtype=np.int64)


def _entities_of_data(catalog: _Catalog) -> _Entities:
    """What the regions' data says of their entities: a GmshEntity's tag, name and groups."""
    from ._gmsh import GmshEntity  # its module imports the catalog's, which imports this one

    records: typing.List[_Record] = []
    for region in catalog:
        data = region.data
        if isinstance(data, GmshEntity):
            records.append((data.tag, data.name, [(g.tag, g.name) for g in data.physical_groups]))
        else:
            records.append(None)
    return _entities(records)


def diff(
    old: _Catalog,
    new: _Catalog,
    match: str,
    old_entities: _Entities,
    new_entities: _Entities,
    old_name: str,
    new_name: str,
) -> CatalogDiff:
    if match not in ("id", "tag", "name"):
        raise ValueError(f"match must be 'id', 'tag' or 'name', not {match!r}")
    return CatalogDiff(_core._diff(old, new, match, old_entities, new_entities, old_name, new_name))


def catalog_diff(old: _Catalog, new: _Catalog, match: str) -> CatalogDiff:
    return diff(old, new, match, _entities_of_data(old), _entities_of_data(new), "old", "new")


def _document_entities(path: str, catalog: _Catalog) -> _Entities:
    """A catalog document's tags, entity names and groups, which its catalog's data does not hold."""
    with open(path, encoding="utf-8") as file:
        regions = {r["id"]: r for r in json.load(file)["regions"]}
    records: typing.List[_Record] = []
    for region_id in catalog.arrays().ids.tolist():
        region = regions[region_id]
        groups = [(g["tag"], g.get("name", "")) for g in region.get("physicalGroups", [])]
        records.append((region.get("tag"), region.get("entityName", ""), groups))
    return _entities(records)


def _read_side(path: str, timeout: typing.Optional[float]) -> typing.Tuple[_Catalog, _Entities]:
    # As regioncat tells them apart: a document is a file ending in .json, in any case.
    if path.lower().endswith(".json"):
        catalog = _documents.from_json(path, _catalog_class())
        return catalog, _document_entities(path, catalog)
    from ._gmsh import from_gmsh

    catalog = from_gmsh(path, timeout=timeout)
    return catalog, _entities_of_data(catalog)


def _catalog_class() -> typing.Type[_Catalog]:
    from ._catalog import Catalog

    return Catalog


def diff_files(
    old: str | os.PathLike[str],
    new: str | os.PathLike[str],
    match: _Match = "id",
    timeout: typing.Optional[float] = None,
) -> CatalogDiff:
    """The diff of two files read as regioncat reads them: a catalog document (a name ending in
    .json) with Catalog.from_json, its tags, entity names and groups from the document; any other
    file as a model with from_gmsh (`timeout` as there). The diff's document names each file as
    given, so to_json() answers what `regioncat diff --json old new` writes."""
    old_path, new_path = os.fspath(old), os.fspath(new)
    old_catalog, old_entities = _read_side(old_path, timeout)
    new_catalog, new_entities = _read_side(new_path, timeout)
    return diff(old_catalog, new_catalog, match, old_entities, new_entities, old_path, new_path)
