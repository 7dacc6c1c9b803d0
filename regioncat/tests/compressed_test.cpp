// Compressed inputs as Debian ships Gmsh's samples: each read as its inner name says and shown as the
// same file decompressed; a .geo read where it lies, so that its includes resolve; no decompressed
// copy left behind.
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "RegioncatRuns.h"

namespace {

// Runs regioncat on gzip-compressed files and compares its output with that for the same content
// uncompressed, then gives it compressed files that it must refuse. The inputs are installed
// samples, or files that a helper packs with the gzip program into a scratch folder, so that
// folder has to exist before an input is packed. Both tests end by searching their folders for
// decompressed copies left behind.
const std::string kShipped = "/usr/share/doc/gmsh-doc/doc/gmsh";

// The names in `folder` that regioncat would give a decompressed copy.
std::vector<std::string> DecompressedCopiesIn(const std::string& folder) {
    // A folder that cannot be opened gives an empty list, the same as one that holds no copies.
    std::vector<std::string> copies;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing)) {
            // With position 0, rfind can match at the start of the name only, so this is a test
            // for the prefix.
            if (std::string(entry->d_name).rfind(".regioncat-", 0) == 0) copies.push_back(entry->d_name);
        }
        closedir(listing);
    }
    return copies;
}

// `path` compressed into the scratch folder `folder` under `name`.
std::string Compressed(const std::string& path, const std::string& folder, const std::string& name) {
    const std::string compressed = folder + "/" + name;
    // With -c gzip writes to stdout, which leaves the source in place. The quotes carry spaces in
    // a path, but not a single quote. The check is an EXPECT because gtest's ASSERT macros do not
    // compile in a function that returns a value.
    EXPECT_EQ(std::system(("gzip -c '" + path + "' > '" + compressed + "'").c_str()), 0);
    return compressed;
}

TEST(RegioncatCompressed, EachReadsAsItsInnerNameSays) {
    const std::string folder = Scratch("compressed");
    const std::string temporary = Scratch("compressed-tmp");
    // The parent comes first, since mkdir makes one level at a time. The results are ignored: a
    // folder left by an earlier run serves as well.
    mkdir(kScratch.c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    mkdir(temporary.c_str(), 0755);
    // t2 includes t1: both decompressed beside each other, t2 compressed again.
    WriteFile(folder + "/t1.geo", ReadFile(SamplePath("t1.geo")));
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string compressed;
        std::string plain;
    };
    // Building this array already runs gzip for three of its entries, so the folder and the t1.geo
    // in it must be there by now.
    const Case cases[] = {
        {"Debian's STEP demo",
         {"--region", "7", "--depth", "2", "--dot"},
         kShipped + "/demos/boolean/as1-tu-203.stp.gz",
         SamplePath("as1-tu-203.stp")},
        {"Debian's first tutorial", {}, kShipped + "/tutorial/t1.geo.gz", SamplePath("t1.geo")},
        {"a script that includes another beside it",
         {"--json"},
         Compressed(SamplePath("t2.geo"), folder, "t2.geo.gz"),
         SamplePath("t2.geo")},
        {"a mesh file, upper case",
         {},
         Compressed(SamplePath("view5.msh"), folder, "view5.msh.GZ"),
         SamplePath("view5.msh")},
        {"a catalog document",
         {"--json"},
         Compressed(kExpected + "/two-boxes.json", folder, "two-boxes.json.gz"),
         kExpected + "/two-boxes.json"},
    };
    for (const Case& input : cases) {
        SCOPED_TRACE(input.what);
        std::vector<std::string> arguments = input.options;
        arguments.push_back(input.compressed);
        // TMPDIR points at a folder of this test's own, so that a copy left there can be found at
        // the end.
        ProgramRun compressed = RunRegioncat(arguments, {"TMPDIR=" + temporary});
        // The file is the last word, so replacing it keeps the options of the two runs equal.
        arguments.back() = input.plain;
        ProgramRun plain = RunRegioncat(arguments);
        ASSERT_EQ(compressed.exitCode, 0) << compressed.err;
        EXPECT_EQ(compressed.err, "");
        if (input.options == std::vector<std::string>{"--json"}) {
            nlohmann::json document = KeptJson(compressed);
            nlohmann::json expected = nlohmann::json::parse(plain.out);
            // A document names its own input, so the two agree only after "file" is taken out of
            // both.
            EXPECT_EQ(document["file"], input.compressed);
            document.erase("file");
            expected.erase("file");
            EXPECT_EQ(document, expected);
        } else {
            EXPECT_EQ(compressed.out, plain.out);
        }
    }
    EXPECT_EQ(DecompressedCopiesIn(folder), std::vector<std::string>{});
    EXPECT_EQ(DecompressedCopiesIn(temporary), std::vector<std::string>{});
}

TEST(RegioncatCompressed, ABrokenOneIsRefusedNamingIt) {
    // A folder apart from the other test's: that one holds a plain t1.geo, which t2.geo.gz would
    // find as its include.
    const std::string folder = Scratch("compressed-broken");
    mkdir(kScratch.c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    WriteFile(folder + "/plain.geo.gz", "Point(1) = {0, 0, 0};\n");
    const std::string whole = ReadFile(kShipped + "/demos/boolean/as1-tu-203.stp.gz");
    // The first half keeps the gzip header, so the file passes as gzip and fails when its data
    // runs out.
    WriteFile(folder + "/cut.stp.gz", whole.substr(0, whole.size() / 2));
    WriteFile(folder + "/empty.geo", "");
    // Compressing nothing still gives a file with a gzip header, so the emptiness shows only after
    // decompression.
    Compressed(folder + "/empty.geo", folder, "empty.geo.gz");
    Compressed(SamplePath("t2.geo"), folder, "t2.geo.gz");
    Compressed(SamplePath("t1.geo"), folder, "t1.geo.gz");
    // The content is a valid script; the inner name, .txt, is what gets it refused.
    Compressed(SamplePath("t1.geo"), folder, "notes.txt.gz");
    const std::string t1 = folder + "/t1.geo";
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"plain.geo.gz", "not gzip-compressed, though its name ends in .gz"},
        {"cut.stp.gz", "cannot decompress it: unexpected end of file"},
        {"empty.geo.gz", "empty once decompressed (0 bytes)"},
        {"notes.txt.gz",
         "unknown format (regioncat reads .geo, .msh, .step, .stp, .brep, .brp, .iges, .igs, each also "
         "gzip-compressed as .gz)"},
        {"t2.geo.gz", "Gmsh cannot read it: Unable to open file '" + t1 + "' (it is there as " + t1 +
                          ".gz: Gmsh reads included files as they are named; decompress it first with gzip -dk)"},
    };
    for (const Case& input : cases) {
        SCOPED_TRACE(input.file);
        ProgramRun run = RunRegioncat({folder + "/" + input.file});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "regioncat: " + folder + "/" + input.file + ": " + input.message + "\n");
    }
    EXPECT_EQ(DecompressedCopiesIn(folder), std::vector<std::string>{});
}

}  // namespace
