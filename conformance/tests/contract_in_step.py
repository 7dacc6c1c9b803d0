"""docs/contract.md and the kit's own list name the same clauses, levels, rules and checks."""

import re
import subprocess
import sys

CLAUSE = re.compile(
    r"^- \*\*(?P<id>[A-Z]+-S?\d+)\*\*(?P<sound> \(soundness\))?: (?P<rule>.*) Checks: (?P<checks>.*)\.$"
)


def documented(path):
    clauses = {}
    with open(path, encoding="utf-8") as text:
        for line in text:
            match = CLAUSE.match(line.rstrip("\n"))
            if match:
                checks = [name.strip().strip("`") for name in match["checks"].split(",")]
                level = "sound" if match["sound"] else "contract"
                clauses[match["id"]] = (level, match["rule"], checks)
    return clauses


def listed(kit):
    clauses = {}
    output = subprocess.run([kit, "--list"], check=True, capture_output=True, text=True).stdout
    for line in output.splitlines():
        clause, level, _group, checks, rule = line.split("\t")
        clauses[clause] = (level, rule, checks.split(","))
    return clauses


def main():
    kit, contract = sys.argv[1], sys.argv[2]
    in_document, in_kit = documented(contract), listed(kit)
    faults = []
    for clause in sorted(set(in_document) | set(in_kit)):
        if clause not in in_kit:
            faults.append(f"{clause}: in {contract}, not in the kit")
        elif clause not in in_document:
            faults.append(f"{clause}: in the kit, not in {contract}")
        elif in_document[clause] != in_kit[clause]:
            faults.append(
                f"{clause}: {contract} says {in_document[clause]}, the kit {in_kit[clause]}"
            )
    checks = [name for _level, _rule, names in in_kit.values() for name in names]
    faults += [f"check {name} named twice" for name in set(checks) if checks.count(name) > 1]
    if not in_kit:
        faults.append("the kit lists no clause")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
