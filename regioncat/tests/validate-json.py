# Validates every JSON document that regioncat's tests kept against the schema of --json and, when
# it is a whole catalog, against the catalog document's schema too (a document of one region and
# its neighbours is no catalog: it names bounding regions it does not hold); a diff of regioncat diff
# against the diff's schema alone.
#   /usr/bin/python3 validate-json.py <--json schema> <catalog document schema> <diff schema> <folder>
import json
import pathlib
import sys

import jsonschema


def validator_of(path):
    schema = json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


output_schema, catalog_schema, diff_schema = sys.argv[1:4]
folder = pathlib.Path(sys.argv[4])
output, catalog, diff = (
    validator_of(output_schema),
    validator_of(catalog_schema),
    validator_of(diff_schema),
)
documents = sorted(folder.glob("*.json"))
if not documents:
    sys.exit(f"no JSON document in {folder}: the tests that keep them did not run")
failed = 0
catalogs = 0
diffs = 0
for document in documents:
    value = json.loads(document.read_text(encoding="utf-8"))
    validators = [(output_schema, output)]
    if "match" in value:
        validators = [(diff_schema, diff)]
        diffs += 1
    elif "regions" in value:
        validators.append((catalog_schema, catalog))
        catalogs += 1
    for schema_path, validator in validators:
        for error in validator.iter_errors(value):
            failed += 1
            where = "/".join(map(str, error.absolute_path)) or "(document)"
            print(
                f"{document.name}: {pathlib.Path(schema_path).name}: {where}: {error.message[:300]}"
            )
print(
    f"{len(documents) - diffs} documents checked against {output_schema}, {catalogs} of them against "
    f"{catalog_schema}, {diffs} diffs against {diff_schema}: {failed} errors"
)
sys.exit(1 if failed else 0)
