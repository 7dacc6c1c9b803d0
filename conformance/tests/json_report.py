"""The kit's --json report on a library: valid against its schema, every clause passed."""

import json
import subprocess
import sys

import jsonschema


def main():
    kit, library, schema_path = sys.argv[1], sys.argv[2], sys.argv[3]
    run = subprocess.run(
        [kit, "--json", "--level", "sound", library], capture_output=True, text=True
    )
    with open(schema_path, encoding="utf-8") as schema:
        jsonschema.validate(json.loads(run.stdout), json.load(schema))
    report = json.loads(run.stdout)
    failed = [clause["id"] for clause in report["clauses"] if clause["status"] != "pass"]
    if run.returncode != 0 or not report["passed"] or failed:
        print(f"exit status {run.returncode}, clauses not passed: {failed}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
