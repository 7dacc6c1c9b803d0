"""The kit on a library that crashes and hangs: each group's end named, the run completed, exit 1."""

import json
import subprocess
import sys


def main():
    kit, library = sys.argv[1], sys.argv[2]
    run = subprocess.run(
        [kit, "--json", "--timeout", "2", library], capture_output=True, text=True, timeout=120
    )
    statuses = {clause["id"]: clause["status"] for clause in json.loads(run.stdout)["clauses"]}
    expected = {
        "EX-1": "fail",
        "EX-2": "crashed",
        "NU-1": "fail",
        "NU-4": "timed out",
        "NU-5": "timed out",
    }
    faults = [
        f"{clause}: {statuses.get(clause)}, not {status}"
        for clause, status in expected.items()
        if statuses.get(clause) != status
    ]
    if run.returncode != 1:
        faults.append(f"exit status {run.returncode}, not 1")
    if "pass" in statuses.values():
        faults.append(f"clauses passed: {[c for c, s in statuses.items() if s == 'pass']}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
