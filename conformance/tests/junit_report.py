"""The kit's JUnit XML on a library: parsed, one passing test case per check of the level."""

import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def main():
    kit, library, report = sys.argv[1], sys.argv[2], sys.argv[3]
    run = subprocess.run(
        [kit, "--level", "sound", "--junit", report, library], capture_output=True, text=True
    )
    listed = subprocess.run([kit, "--list"], check=True, capture_output=True, text=True).stdout
    checks = {
        line.split("\t")[0] + " " + name
        for line in listed.splitlines()
        for name in line.split("\t")[3].split(",")
    }
    suite = ElementTree.parse(report).getroot().find("testsuite")
    cases = {case.get("name"): case for case in suite.iter("testcase")}
    faults = []
    if run.returncode != 0:
        faults.append(f"exit status {run.returncode}:\n{run.stdout}{run.stderr}")
    if set(cases) != checks:
        faults.append(f"test cases {sorted(set(cases) ^ checks)} differ from the list")
    if (
        int(suite.get("tests")) != len(cases)
        or suite.get("failures") != "0"
        or suite.get("errors") != "0"
    ):
        faults.append(f"suite counts {suite.attrib}")
    faults += [f"{name} did not pass" for name, case in cases.items() if len(case)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
