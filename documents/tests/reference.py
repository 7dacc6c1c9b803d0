"""The verdict on a catalog document that the reader must give, from an independent JSON Schema
validator (Debian's python3-jsonschema) on documents/catalog.schema.json, the few rules of reading
that no schema states, and a small check of the links of this file's own.

The rules of reading: UTF-8 text (a BOM allowed, no lone surrogate), strict JSON (no NaN or
Infinity), no number beyond a double's range, nesting at most 512 levels; a repeated member's last
value counts. Run as a program, it answers documents on a pipe, for the document fuzzer: each a
4-byte big-endian length and that many bytes in, one byte out ("1" valid, "0" refused)."""

import json
import math
import os
import sys

import jsonschema

SCHEMA = os.path.join(
    os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "catalog.schema.json"
)
DEEPEST_NESTING = 512

with open(SCHEMA, encoding="utf-8") as _file:
    _VALIDATOR = jsonschema.Draft202012Validator(json.load(_file))


class Refused(ValueError):
    """Why a document is refused."""


def _finite_float(text):
    number = float(text)
    if math.isinf(number):
        raise Refused(f"{text}: beyond a double")
    return number


def _finite_int(text):
    number = int(text)
    try:
        float(number)
    except OverflowError:
        raise Refused(f"{text}: beyond a double") from None
    return number


def _constant(name):
    raise Refused(f"{name} is not JSON")


def _members(dropped):
    """An object_pairs_hook: the object, with the values of repeated members that the last one
    replaces kept in `dropped`, since the reader refuses a lone surrogate anywhere in the text."""

    def hook(pairs):
        members = dict(pairs)
        if len(members) < len(pairs):
            dropped.extend(value for _, value in pairs)
        return members

    return hook


def _nesting_and_text(value):
    """The deepest nesting, every string checked to be Unicode text without a lone surrogate."""
    deepest, pending = 0, [(value, 1)]
    while pending:
        item, depth = pending.pop()
        deepest = max(deepest, depth)
        if isinstance(item, dict):
            for key, member in item.items():
                key.encode("utf-8")
                pending.append((member, depth + 1))
        elif isinstance(item, list):
            pending.extend((member, depth + 1) for member in item)
        elif isinstance(item, str):
            item.encode("utf-8")
    return deepest


def _links(document):
    """What the schema cannot say: each id once, a name that is the id as text, a group of its
    region's dimension, every bounding id a region of the document."""
    dimension_of = {}
    for region in document["regions"]:
        if region["id"] in dimension_of:
            raise Refused(f"region {region['id']} listed twice")
        dimension_of[region["id"]] = region["dimension"]
        if "name" in region and region["name"] != str(int(region["id"])):
            raise Refused(f"region {region['id']} named {region['name']!r}")
        for group in region.get("physicalGroups", []):
            if "dimension" in group and group["dimension"] != region["dimension"]:
                raise Refused(f"a group of region {region['id']} of another dimension")
    for region in document["regions"]:
        for bounding in region["boundingRegions"]:
            if bounding not in dimension_of:
                raise Refused(f"{bounding} is no region")


def check(data):
    """Raises Refused, saying why, for a document (bytes) that the reader must refuse."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise Refused(f"not UTF-8: {error}") from None
    text = text.removeprefix("\ufeff")
    dropped = []
    try:
        document = json.loads(
            text,
            parse_float=_finite_float,
            parse_int=_finite_int,
            parse_constant=_constant,
            object_pairs_hook=_members(dropped),
        )
    except RecursionError:
        raise Refused("nested too deep for Python") from None
    except ValueError as error:
        raise Refused(f"not JSON: {error}") from None
    try:
        deepest = _nesting_and_text(document)
        for value in dropped:
            _nesting_and_text(value)
    except UnicodeEncodeError:
        raise Refused("a lone surrogate") from None
    if deepest > DEEPEST_NESTING:
        raise Refused(f"nested {deepest} levels")
    error = jsonschema.exceptions.best_match(_VALIDATOR.iter_errors(document))
    if error is not None:
        raise Refused(f"at {error.json_path}: {error.message}")
    _links(document)


def valid(data):
    """Whether the reader must take the document."""
    try:
        check(data)
    except Refused:
        return False
    return True


def _serve():
    source, answers = sys.stdin.buffer, sys.stdout.buffer
    while True:
        header = source.read(4)
        if len(header) < 4:
            return
        answers.write(b"1" if valid(source.read(int.from_bytes(header, "big"))) else b"0")
        answers.flush()


if __name__ == "__main__":
    _serve()
