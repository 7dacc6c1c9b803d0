# Validates every JSON document that regioncat's tests kept against regioncat's JSON Schema.
#   /usr/bin/python3 validate-json.py <schema> <folder of .json files>
import json
import pathlib
import sys

import jsonschema

schema_path, folder = sys.argv[1], pathlib.Path(sys.argv[2])
schema = json.loads(pathlib.Path(schema_path).read_text(encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
documents = sorted(folder.glob("*.json"))
if not documents:
    sys.exit(f"no JSON document in {folder}: the tests that keep them did not run")
failed = 0
for document in documents:
    for error in validator.iter_errors(json.loads(document.read_text(encoding="utf-8"))):
        failed += 1
        where = "/".join(map(str, error.absolute_path)) or "(document)"
        print(f"{document.name}: {where}: {error.message[:300]}")
print(f"{len(documents)} documents checked against {schema_path}, {failed} errors")
sys.exit(1 if failed else 0)
