"""Catalogs as catalog documents: the JSON that regioncat reads (its catalog.schema.json), written
from a catalog's arrays and read back into a catalog through a tree, with each region's data.

A document holds each region's id, dimension and bounding regions, and its `data` when that is
JSON-able (what `json.dumps` writes, NaN and infinities excepted); other data is left out. Reading
checks the whole document before anything is built, as regioncat does, and names the JSON pointer of
the first bad value.
"""

from __future__ import annotations

import json
import os
import typing

from . import _core
from ._core import Catalog, Tree

_Catalog = typing.TypeVar("_Catalog", bound=Catalog)

_ID_RANGE = (-(2**31), 2**31 - 1)
_DIMENSION_RANGE = (0, 2**16 - 1)
_DOCUMENT_KEYS = {"file", "regions", "counts"}
_REGION_KEYS = {
    "id",
    "dimension",
    "boundingRegions",
    "name",
    "tag",
    "entityName",
    "physicalGroups",
    "boundedRegions",
    "data",
}
_GROUP_KEYS = {"tag", "dimension", "name"}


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
    by regioncat's JSON writer, each region's data by json.dumps."""
    text = _core._document_text(catalog, _data_text)
    if path_or_file is None:
        return text
    if isinstance(path_or_file, (str, bytes, os.PathLike)):
        with open(path_or_file, "w", encoding="utf-8") as file:
            file.write(text)
    else:
        path_or_file.write(text)
    return None


class _Refusal(ValueError):
    """A document that breaks the schema or its links; the message names the JSON pointer."""

    def __init__(self, pointer, why):
        super().__init__(f'at "{pointer}": {why}')


def _token(key):
    return str(key).replace("~", "~0").replace("/", "~1")


def _shown(value):
    if isinstance(value, (dict, list)):
        return "an object" if isinstance(value, dict) else "an array"
    text = json.dumps(value)
    return text if len(text) <= 40 else text[:36] + '..."'


def _integer(value, pointer, bounds):
    # bool is an int to Python and not to JSON.
    if not isinstance(value, int) or isinstance(value, bool):
        raise _Refusal(pointer, f"{_shown(value)}: not an integer")
    if not bounds[0] <= value <= bounds[1]:
        raise _Refusal(pointer, f"{value}: not within {bounds[0]} to {bounds[1]}")
    return value


def _of_type(value, kind, pointer, what):
    if not isinstance(value, kind):
        raise _Refusal(pointer, f"{_shown(value)}: not {what}")
    return value


def _known_keys(mapping, known, pointer):
    for key in mapping:
        if key not in known:
            raise _Refusal(
                f"{pointer}/{_token(key)}", "no such property here in a catalog document"
            )


def _required(mapping, key, pointer):
    if key not in mapping:
        raise _Refusal(pointer, f"missing required property '{key}'")
    return mapping[key]


def _id_list(value, pointer):
    _of_type(value, list, pointer, "an array")
    return [_integer(item, f"{pointer}/{i}", _ID_RANGE) for i, item in enumerate(value)]


def _check_region(region, pointer):
    """The region's id, dimension and bounding ids, every member checked as the schema says."""
    _of_type(region, dict, pointer, "an object")
    _known_keys(region, _REGION_KEYS, pointer)
    region_id = _integer(_required(region, "id", pointer), f"{pointer}/id", _ID_RANGE)
    dimension = _integer(
        _required(region, "dimension", pointer), f"{pointer}/dimension", _DIMENSION_RANGE
    )
    bounding = _id_list(_required(region, "boundingRegions", pointer), f"{pointer}/boundingRegions")
    if "name" in region:
        name = _of_type(region["name"], str, f"{pointer}/name", "a string")
        if name != str(region_id):
            raise _Refusal(
                f"{pointer}/name",
                f'{_shown(name)}: the catalog names region {region_id} "{region_id}" (its id as '
                "text); a name of its own goes in entityName",
            )
    if "tag" in region:
        _integer(region["tag"], f"{pointer}/tag", _ID_RANGE)
    if "entityName" in region:
        name = _of_type(region["entityName"], str, f"{pointer}/entityName", "a string")
        if not name:
            raise _Refusal(f"{pointer}/entityName", '"": an entity name is never empty')
    if "boundedRegions" in region:
        _id_list(region["boundedRegions"], f"{pointer}/boundedRegions")
    groups = _of_type(
        region.get("physicalGroups", []), list, f"{pointer}/physicalGroups", "an array"
    )
    for g, group in enumerate(groups):
        at = f"{pointer}/physicalGroups/{g}"
        _of_type(group, dict, at, "an object")
        _known_keys(group, _GROUP_KEYS, at)
        _integer(_required(group, "tag", at), f"{at}/tag", _ID_RANGE)
        if "name" in group:
            _of_type(group["name"], str, f"{at}/name", "a string")
        if "dimension" in group:
            group_dimension = _integer(group["dimension"], f"{at}/dimension", _DIMENSION_RANGE)
            if group_dimension != dimension:
                raise _Refusal(
                    f"{at}/dimension",
                    f"{group_dimension}: a group holds regions of its own dimension, and region "
                    f"{region_id} has dimension {dimension}",
                )
    return region_id, dimension, bounding


def _refuse_constant(name):
    raise ValueError(f"{name} is not JSON")


def _parse(path_or_text):
    if hasattr(path_or_text, "read"):
        text = path_or_text.read()
    elif isinstance(path_or_text, str) and path_or_text.lstrip()[:1] in ("{", "["):
        text = path_or_text
    else:
        with open(path_or_text, encoding="utf-8") as file:
            text = file.read()
    try:
        return json.loads(text, parse_constant=_refuse_constant)
    except ValueError as error:  # json.JSONDecodeError among them
        raise ValueError(f"not JSON: {error}") from None
    except RecursionError:
        raise ValueError("not JSON this reader can follow: nested too deep") from None


def from_json(
    path_or_text: str | os.PathLike[str] | typing.TextIO, catalog_class: type[_Catalog]
) -> _Catalog:
    """The catalog of a catalog document: `path_or_text` is the document's text (a str whose first
    character past white space is "{" or "["), a path, or a text file to read.

    Each region becomes a node of one tree, linked to its bounding regions in their order, with its
    `data` attached when the document gives one; the import takes every region that bounds nothing,
    then every region still missing (a cycle that no root is above). Raises ValueError naming the
    JSON pointer of the first value that breaks the schema or the links (a bounding id that is no
    region of the document, a region listed twice or with two dimensions), and OSError for a file
    that cannot be read; nothing is built before the whole document is checked."""
    document = _parse(path_or_text)
    _of_type(document, dict, "", "an object")
    _known_keys(document, _DOCUMENT_KEYS, "")
    if "file" in document:
        _of_type(document["file"], str, "/file", "a string")
    counts = _of_type(document.get("counts", {}), dict, "/counts", "an object")
    for key, count in counts.items():
        _integer(count, f"/counts/{_token(key)}", (0, float("inf")))
    regions = _of_type(_required(document, "regions", ""), list, "/regions", "an array")

    ids: list[int] = []
    dimensions: list[int] = []
    boundings: list[list[int]] = []
    position_of: dict[int, int] = {}
    for position, region in enumerate(regions):
        pointer = f"/regions/{position}"
        region_id, dimension, bounding = _check_region(region, pointer)
        first = position_of.setdefault(region_id, position)
        if first != position:
            if dimensions[first] != dimension:
                raise _Refusal(
                    f"{pointer}/dimension",
                    f"region {region_id} has dimension {dimension} here and {dimensions[first]} "
                    f"at /regions/{first}",
                )
            raise _Refusal(
                f"{pointer}/id", f"region {region_id} is listed twice, first at /regions/{first}"
            )
        ids.append(region_id)
        dimensions.append(dimension)
        boundings.append(bounding)
    offsets, children, bounded = [0], [], [False] * len(ids)
    for position, bounding in enumerate(boundings):
        for b, bounding_id in enumerate(bounding):
            child = position_of.get(bounding_id)
            if child is None:
                raise _Refusal(
                    f"/regions/{position}/boundingRegions/{b}",
                    f"{bounding_id} is no region of the document",
                )
            children.append(child)
            bounded[child] = True
        offsets.append(len(children))

    tree = Tree()
    nodes = tree.add_arrays(ids, dimensions, offsets, children)
    for position, region in enumerate(regions):
        if region.get("data") is not None:
            tree.add(ids[position], dimensions[position], region["data"])
    catalog = catalog_class()
    catalog.import_tree([node for node, is_bounded in zip(nodes, bounded) if not is_bounded])
    for position, node in enumerate(nodes):
        if ids[position] not in catalog:
            catalog.import_tree(node)
    return catalog
