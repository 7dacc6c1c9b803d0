"""Mutation testing of regioncatalog-conformance: each mutant is one plausible fault in a copy of the
source tree. The catalog library alone is rebuilt for each, in one build folder configured once, and
the kit run on it must fail, and fail the clause that names the fault.

    mutate.py --kit KIT [--build-dir DIR] [--quick] [NAME...]

--quick runs the few mutants of the test command; NAME... runs the named ones; no name runs all.
Exit status 0 when every mutant run failed its clause.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# name, clause it must fail, file, [(text, replacement), ...]
MUTANTS = [
    ("export-missing", "EX-1", "exports/regioncatalog.def", [("    IRegion_Dimension\n", "")]),
    (
        "status-1-on-success",
        "EX-2",
        "exports/ImportExports.cpp",
        [
            (
                "AddMeshRegion(AsMeshRegion(root));\n    return kRegionSuccess;",
                "AddMeshRegion(AsMeshRegion(root));\n    return kRegionFailure;",
            )
        ],
    ),
    (
        "display-name-from-its-own-slot",
        "EX-4",
        "exports/RegionExports.cpp",
        [
            (
                'IRegionInfo_GetDisplayName(RegionInfoHandle info)\n    __attribute__((alias("IRegionInfo_GetName")));',
                "IRegionInfo_GetDisplayName(RegionInfoHandle info) {\n"
                "    return Kvr::ATL::CComBSTR(Kvr::Bedrock::String(AsInfo(info)->GetDisplayName())).Detach();\n}",
            )
        ],
    ),
    (
        "add-mesh-region-null-root-read",
        "NU-2",
        "exports/ImportExports.cpp",
        [("if (!catalog || !root)", "if (!catalog)")],
    ),
    (
        "lookup-null-answered",
        "NU-4",
        "exports/ImportExports.cpp",
        [
            (
                'if (catalog == nullptr) throw std::invalid_argument("pRegionCatalog");',
                "if (catalog == nullptr) return nullptr;",
            )
        ],
    ),
    (
        "region-slots-swapped",
        "SL-1",
        "include/regioncatalog/RegionInterfaces.h",
        [
            (
                "    virtual std::int64_t Id() const = 0;",
                "    virtual std::uint64_t Dimension() const = 0;\n    virtual std::int64_t Id() const = 0;",
            ),
            ("    virtual std::uint64_t Dimension() const = 0;  ///<", "    ///<"),
        ],
    ),
    (
        "iterator-slots-swapped",
        "SL-3",
        "include/regioncatalog/RegionIterator.h",
        [
            (
                "    virtual bool Next(std::size_t count) = 0;",
                "    virtual void Reset() = 0;\n    virtual bool Next(std::size_t count) = 0;",
            ),
            ("    virtual void Reset() = 0;                  ///<", "    ///<"),
        ],
    ),
    (
        "keys-ordered-signed",
        "CA-1",
        "model/RegionTypes.h",
        [("using RegionKey = std::uint64_t;", "using RegionKey = std::int64_t;")],
    ),
    (
        "region-freed-while-bounding",
        "CA-4",
        "model/MeshRegionImport.cpp",
        [
            (
                "links.push_back(std::move(subRegion));",
                "links.push_back(RegionPtr(subRegion.get(), [](IRegion*) {}));",
            )
        ],
    ),
    (
        "lookup-sign-extends",
        "CA-5",
        "model/RegionCatalog.cpp",
        [
            (
                "regions.find(static_cast<RegionKey>(id))",
                "regions.find(RegionKeyOf(static_cast<std::int32_t>(id)))",
            )
        ],
    ),
    (
        "bstr-of-wrong-length",
        "RG-1",
        "exports/RegionExports.cpp",
        [
            (
                "return Kvr::ATL::CComBSTR(name).Detach();",
                "wchar_t* text = Kvr::ATL::CComBSTR(name).Detach();\n"
                "    wchar_t* longer = SysAllocStringLen(text, SysStringLen(text) + 1);\n"
                "    SysFreeString(text);\n    return longer;",
            )
        ],
    ),
    (
        "names-in-hex",
        "RG-2",
        "model/MeshRegionImport.cpp",
        [("Kvritoa(id, text, 10);", "Kvritoa(id, text, 16);")],
    ),
    (
        "info-iterator-resets-onto-first",
        "IT-1",
        "model/Region.h",
        [("void Reset() override { index = -1; }", "void Reset() override { index = 0; }")],
    ),
    (
        "catalog-iterator-restarts-at-end",
        "IT-2",
        "model/RegionCatalog.cpp",
        [
            (
                "    if (current == end) return false;\n",
                "    if (current == end) Reset();\n    if (current == end) return false;\n",
            )
        ],
    ),
    (
        "catalog-iterator-stuck",
        "IT-5",
        "model/RegionCatalog.cpp",
        [
            (
                "        if (started) {\n            ++current;\n        } else {",
                "        if (started) {\n        } else {",
            )
        ],
    ),
    (
        "position-per-call",
        "IT-3",
        "model/Region.h",
        [
            (
                "GetBoundingRegions() override { return &iterator; }",
                "GetBoundingRegions() override { return new CKORVANRegionIterator(&boundingRegions); }",
            )
        ],
    ),
    (
        "mesh-read-once",
        "IM-1",
        "model/MeshRegionImport.cpp",
        [
            (
                "region->SetMesh(node->GetMesh());\n        region->SetMeshAuxiliary(dynamic_cast<IMeshAuxiliary*>(node->GetMesh()));",
                "IMesh* mesh = node->GetMesh();\n        region->SetMesh(mesh);\n"
                "        region->SetMeshAuxiliary(dynamic_cast<IMeshAuxiliary*>(mesh));",
            )
        ],
    ),
    (
        "skipped-subtree-read",
        "IM-2",
        "model/MeshRegionImport.cpp",
        [
            (
                "if (registered != regions.end()) return registered->second;",
                "if (registered != regions.end()) {\n            node->GetSubRegions()->Reset();\n            return registered->second;\n        }",
            )
        ],
    ),
    (
        "bounding-list-reversed",
        "IM-3",
        "model/MeshRegionImport.cpp",
        [
            (
                "            top.region->Info().ReplaceBoundingRegions(",
                "            std::reverse(bounds.begin(), bounds.end());\n            top.region->Info().ReplaceBoundingRegions(",
            )
        ],
    ),
    (
        "exception-swallowed",
        "IM-5",
        "exports/ImportExports.cpp",
        [
            (
                "    AsCatalog(catalog)->AddMeshRegion(AsMeshRegion(root));",
                "    try {\n        AsCatalog(catalog)->AddMeshRegion(AsMeshRegion(root));\n    } catch (...) {\n    }",
            )
        ],
    ),
    (
        "lookup-walks-own-catalog",
        "LK-1",
        "model/RegionCatalog.cpp",
        [
            (
                "    if (auto* own = AsLibraryObject<CKORVANRegionCatalog>(catalog)) return own->GetRegion(id);\n",
                "",
            ),
            (
                "    if (auto* lookup = SupportedInterface::QueryInterface<IRegionCatalogAuxiliary>(catalog))\n        return lookup->GetRegion(id);\n",
                "",
            ),
        ],
    ),
    (
        "cycles-left-linked",
        "CA-S1",
        "model/RegionCatalogTeardown.cpp",
        [("    for (const auto& entry : regions) Unlink(entry.second);\n", "")],
    ),
]

QUICK = ["bounding-list-reversed", "position-per-call", "exception-swallowed"]


def copy_tree(source, target):
    ignored = shutil.ignore_patterns(".git", "build", "node_modules", "__pycache__", "*.egg-info")
    if os.path.exists(target):
        shutil.rmtree(target)
    shutil.copytree(source, target, ignore=ignored)


def build(build_dir):
    subprocess.run(
        [
            "cmake",
            "--build",
            build_dir,
            "--target",
            "regioncatalog",
            "-j",
            str(os.cpu_count() or 2),
        ],
        check=True,
        stdout=subprocess.DEVNULL,
    )


def run_kit(kit, library):
    run = subprocess.run(
        [kit, "--json", "--level", "sound", "--timeout", "10", library],
        capture_output=True,
        text=True,
    )
    report = json.loads(run.stdout) if run.stdout.strip() else {"clauses": []}
    return run.returncode, {clause["id"]: clause for clause in report["clauses"]}, run.stderr


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("--kit", required=True, help="the regioncatalog-conformance program")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "mutants"))
    parser.add_argument("--quick", action="store_true", help="only the mutants of the test command")
    parser.add_argument(
        "--cmake-option",
        action="append",
        default=[],
        help="a -D option for the mutants' configure, such as the compiler of the kit's build",
    )
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()
    chosen = [
        m
        for m in MUTANTS
        if (m[0] in options.names if options.names else not options.quick or m[0] in QUICK)
    ]
    unknown = set(options.names) - {m[0] for m in MUTANTS}
    if unknown:
        parser.error(f"no mutant {', '.join(sorted(unknown))}")

    started = time.monotonic()
    source = os.path.join(options.build_dir, "source")
    binary = os.path.join(options.build_dir, "build")
    copy_tree(ROOT, source)
    subprocess.run(
        [
            "cmake",
            "-S",
            source,
            "-B",
            binary,
            "-G",
            "Ninja",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBUILD_TESTING=OFF",
            "-DREGIONCATALOG_BUILD_REGIONCAT=OFF",
            *options.cmake_option,
        ],
        check=True,
        stdout=subprocess.DEVNULL,
    )
    library = os.path.join(binary, "libregioncatalog.so")
    build(binary)
    code, _clauses, errors = run_kit(options.kit, library)
    if code != 0:
        print(f"the unmutated library does not pass (exit status {code}) {errors}")
        return 1

    killed = 0
    for name, clause, path, edits in chosen:
        file_path = os.path.join(source, path)
        with open(file_path, encoding="utf-8") as text:
            original = text.read()
        mutated = original
        for old, new in edits:
            if mutated.count(old) != 1:
                print(f"{name}: the text to change is not once in {path}: {old!r}")
                return 1
            mutated = mutated.replace(old, new)
        with open(file_path, "w", encoding="utf-8") as text:
            text.write(mutated)
        try:
            build(binary)
            code, clauses, _errors = run_kit(options.kit, library)
        finally:
            with open(file_path, "w", encoding="utf-8") as text:
                text.write(original)
        status = clauses.get(clause, {}).get("status", "not run")
        failed = sorted(c for c, r in clauses.items() if r["status"] != "pass")
        caught = code != 0 and status != "pass"
        killed += caught
        print(
            f"{'killed' if caught else 'SURVIVED':8} {name:34} {clause:6} {status:9} failed: {' '.join(failed)}"
        )
    build(binary)
    print(
        f"{killed} of {len(chosen)} mutants failed their clause, in {time.monotonic() - started:.0f} s"
    )
    return 0 if killed == len(chosen) else 1


if __name__ == "__main__":
    sys.exit(main())
