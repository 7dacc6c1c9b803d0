// regioncat: reads a model with Gmsh, or a catalog document, puts one region per entity into a
// catalog, and shows what the catalog holds, as a table, JSON, a Graphviz graph, an SVG picture or an
// explorer page. Everything that can be checked is checked before Gmsh runs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "CatalogRegions.h"
#include "DiffCommand.h"
#include "DocumentModel.h"
#include "DotRunner.h"
#include "GmshModel.h"
#include "GraphOutput.h"
#include "HtmlOutput.h"
#include "InputChecks.h"
#include "JsonOutput.h"
#include "ModelCatalog.h"
#include "Progress.h"
#include "ShownText.h"
#include "SystemCalls.h"
#include "TableOutput.h"

namespace {

// Turns one command line into one run. main collects the words given for each option, ReadOptions
// turns them into typed Options, and Run checks what needs no model, reads the source, builds the
// catalog and has WriteOutputs write the results. Options is completed on the way: main adds the
// flags after ReadOptions, and CheckBeforeReading sets the region id and the default width, so
// code that uses those must run later. Failures travel as exceptions: main catches those of
// parsing, Run those that follow, and both turn them into these exit codes. A command line whose
// first word is diff goes to RunDiffCommand instead.
enum ExitCode { kSuccess = 0, kFailure = 1, kUsageError = 2 };

// Each option's values as written, one per use: every value is read by us, in our words.
struct GivenValues {
    // In this struct an empty list means that the option was not given. A value given as an empty
    // string is a list holding one empty string, and ReadOptions tells the two apart.
    std::vector<std::string> files;
    std::vector<std::string> svg;
    std::vector<std::string> html;
    std::vector<std::string> region;
    std::vector<std::string> depth;
    std::vector<std::string> dimension;
    std::vector<std::string> maxNodes;
    std::vector<std::string> width;
    std::vector<std::string> layoutTimeout;
    std::vector<std::string> timeout;
};

// The typed settings of one run. The defaults here hold for whatever the command line leaves out,
// save the width, which CheckBeforeReading replaces when --width is missing.
struct Options {
    std::string file;
    bool json = false;
    bool dot = false;
    std::string svgPath;
    std::string htmlPath;
    // Kept as text at first, because the lowest id allowed depends on the kind of file;
    // CheckBeforeReading parses it into `region`.
    std::string regionText;
    std::optional<int32_t> region;
    unsigned depth = 1;
    // Empty means no filter: every dimension is drawn.
    std::vector<int> dimensions;
    std::size_t maxNodes = kDefaultMaxNodes;
    std::size_t width = 0;  // 0: unlimited
    double layoutTimeout = kDefaultLayoutTimeout;
    double timeout = kDefaultReadTimeout;
    bool verbose = false;
    // Which options were given, whatever their value.
    bool regionGiven = false;
    bool widthGiven = false;
    bool depthGiven = false;
    bool layoutTimeoutGiven = false;
    bool timeoutGiven = false;
    bool pictureShapeGiven = false;  // --depth, --dimension or --max-nodes

    // --html does not count: the page is given the regions themselves and draws from them, so the
    // graph text is not built for it.
    bool DrawsPicture() const { return dot || !svgPath.empty(); }
    // How the picture was asked for, for messages.
    std::string PictureOption() const { return !svgPath.empty() ? "--svg" : "--dot"; }
    // The depth is passed on only when it was given, so the page can tell a chosen depth of 1 from
    // the default 1. Call this after CheckBeforeReading, which sets `region`.
    ExplorerSettings PageSettings() const {
        return {maxNodes, region, depthGiven ? std::optional<unsigned>(depth) : std::nullopt,
                std::vector<uint64_t>(dimensions.begin(), dimensions.end())};
    }
};

// The deepest neighbourhood asked for; beyond it a number is a typing slip.
constexpr uint64_t kLargestCount = std::numeric_limits<int32_t>::max();

// The options' values read into their real ranges. Throws UsageError for anything else.
// `unknown` holds the words that CLI11 took for no option of ours: unknown options and further files.
Options ReadOptions(const GivenValues& given, const std::vector<std::string>& unknown) {
    // Unknown options are refused first, so a mistyped option is named even when the file is
    // missing too. A lone "-" is too short to be an option here and is left for the loop over
    // further files; "--" is skipped by both loops.
    for (const std::string& word : unknown) {
        if (word.size() > 1 && word[0] == '-' && word != "--") throw UsageError("unknown option " + word);
    }
    if (given.files.empty()) throw UsageError("no file given: name a model file or a catalog document");
    // Whatever is left besides "--" is a further file: "a.geo b.geo" ends in "given a.geo and
    // b.geo".
    for (const std::string& word : unknown) {
        if (word != "--") throw UsageError("one file at a time: given " + given.files[0] + " and " + word);
    }
    Options options;
    options.file = given.files[0];
    options.svgPath = SingleValue("--svg", given.svg);
    options.htmlPath = SingleValue("--html", given.html);
    // From here on an empty path means that the output was not asked for. Without this check --svg
    // with an empty name would be dropped without a word; the next line does the same for --html.
    if (!given.svg.empty() && options.svgPath.empty()) throw UsageError("--svg needs a file name");
    if (!given.html.empty() && options.htmlPath.empty()) throw UsageError("--html needs a file name");
    options.regionText = SingleValue("--region", given.region);
    options.regionGiven = !given.region.empty();
    options.depthGiven = !given.depth.empty();
    if (options.depthGiven) {
        // The upper bound, 2147483647, fits a 32-bit unsigned, so the cast loses nothing. 0 is
        // accepted.
        options.depth =
            static_cast<unsigned>(ParseWholeNumber("--depth", SingleValue("--depth", given.depth), 0, kLargestCount));
    }
    // Takes the list of uses as it is, where the other options go through SingleValue first.
    options.dimensions = ParseDimensions("--dimension", given.dimension);
    if (!given.maxNodes.empty()) {
        options.maxNodes =
            ParseWholeNumber("--max-nodes", SingleValue("--max-nodes", given.maxNodes), 1, kLargestCount);
    }
    options.widthGiven = !given.width.empty();
    if (options.widthGiven) {
        // The lower bound also keeps 0 out of reach of the command line, where it would mean
        // unlimited.
        options.width =
            ParseWholeNumber("--width", SingleValue("--width", given.width), kMinimumTableWidth, kWidestTable);
    }
    options.layoutTimeoutGiven = !given.layoutTimeout.empty();
    if (options.layoutTimeoutGiven) {
        options.layoutTimeout = ParseSeconds("--layout-timeout", SingleValue("--layout-timeout", given.layoutTimeout));
    }
    options.timeoutGiven = !given.timeout.empty();
    if (options.timeoutGiven) options.timeout = ParseSeconds("--timeout", SingleValue("--timeout", given.timeout));
    // Remembers that one of the three was given even if its value equals the default, so that
    // CheckBeforeReading can refuse it when nothing is drawn.
    options.pictureShapeGiven = options.depthGiven || !given.dimension.empty() || !given.maxNodes.empty();
    return options;
}

// The regions a picture shows: all, or those around --region; then only --dimension's, keeping the
// region asked for.
std::vector<const CatalogRegion*> PictureRegions(const Options& options, const CatalogRegions& regions) {
    // These point into `regions`, which must outlive the result.
    std::vector<const CatalogRegion*> shown;
    if (options.region) {
        shown = RegionsAround(regions, *options.region, options.depth);
    } else {
        for (const CatalogRegion& region : regions.All()) shown.push_back(&region);
    }
    if (!options.dimensions.empty()) {
        const std::vector<int>& kept = options.dimensions;
        // With --region 7 --dimension 2 the volume 7 (4 x 1 + 3) stays although its dimension is
        // 3, while its neighbours stay only if they are surfaces.
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [&](const CatalogRegion* region) {
                                       return !(options.region && region->id == *options.region) &&
                                              std::find(kept.begin(), kept.end(), region->dimension) == kept.end();
                                   }),
                    shown.end());
    }
    return shown;
}

// The picture first: a picture that cannot be made leaves stdout empty.
void WriteOutputs(const Options& options, const CatalogRegions& regions, const std::string& dotProgram,
                  Progress& progress) {
    // Looked up before any output is written, and also when just a picture is wanted.
    std::optional<RegionNeighbourhood> neighbourhood;
    if (options.region) neighbourhood = NeighbourhoodOf(regions, *options.region);
    std::string graph;
    if (options.DrawsPicture()) {
        std::vector<const CatalogRegion*> shown = PictureRegions(options, regions);
        // Counts what is left after --region and --dimension: of 300 regions with 150 surfaces,
        // --dimension 2 draws 150 and passes a limit of 200. It comes before DotGraph, so no text
        // is built for a picture that is refused.
        CheckPictureSize(shown.size(), options.maxNodes, options.PictureOption());
        // One text serves both --svg, which hands it to dot, and --dot, which prints it.
        graph = DotGraph(shown);
    }
    if (!options.svgPath.empty()) WriteSvg(graph, options.svgPath, dotProgram, options.layoutTimeout);
    // The page gets the whole catalog even with --region, which merely sets where it opens.
    if (!options.htmlPath.empty()) WriteHtml(options.file, regions.All(), options.PageSettings(), options.htmlPath);

    // Must come before the first byte goes to stdout, and after the files, whose writing may still
    // throw.
    progress.ClearForOutput();
    // --svg and --html do not replace what stdout gets: with neither --dot nor --json the table is
    // still written. --dot and --json never meet here, because CheckBeforeReading refuses the
    // pair.
    if (options.dot) {
        std::cout << graph;
    } else if (options.json) {
        // The writer hands its text to this callback. It is written by length, since a string_view
        // need not end in a null character.
        JsonWriter out(
            [](std::string_view text) { std::cout.write(text.data(), static_cast<std::streamsize>(text.size())); });
        if (neighbourhood) {
            WriteNeighbourhoodJson(out, options.file, *neighbourhood);
        } else {
            WriteCatalogJson(out, options.file, regions.All());
        }
        out.Finish();
    } else if (neighbourhood) {
        WriteNeighbourhoodTable(std::cout, *neighbourhood, options.width);
    } else {
        WriteCatalogTable(std::cout, regions.All(), options.width);
    }
}

// The checks that need no model, in the order a user fixes them: the command line, then the files.
// Answers the dot program that --svg runs.
std::string CheckBeforeReading(Options& options) {
    // A document's ids are any the catalog takes; a model's are 4 x tag + dimension, so positive.
    if (options.regionGiven) {
        // So --region -3 is in range for model.json but refused for model.geo. Without --region
        // the optional stays empty, which later code reads as the whole catalog.
        options.region = ParseRegionId("--region", options.regionText,
                                       IsCatalogDocument(options.file) ? std::numeric_limits<int32_t>::min() : 1);
    }
    if (options.json && options.dot) throw UsageError("--json and --dot each replace the table: give one of them");
    // --width beside --svg or --html is fine, since the table still goes to stdout then.
    if (options.widthGiven && (options.json || options.dot)) {
        throw UsageError("--width sets the table's width: not with --json or --dot");
    }
    // --html is enough here because PageSettings passes the same three values on to the page.
    if (options.pictureShapeGiven && !options.DrawsPicture() && options.htmlPath.empty()) {
        throw UsageError(
            "--depth, --dimension and --max-nodes shape a picture or the page: give --dot, --svg FILE or --html FILE");
    }
    // Tests the parsed id, so it has to stay below the ParseRegionId call.
    if (options.depthGiven && !options.region) throw UsageError("--depth counts steps from a region: give --region ID");
    if (options.layoutTimeoutGiven && options.svgPath.empty()) {
        throw UsageError("--layout-timeout limits how long dot may draw --svg: give --svg FILE");
    }
    if (options.timeoutGiven && IsCatalogDocument(options.file)) {
        throw UsageError("--timeout limits how long Gmsh may read a model: a catalog document is read without it");
    }
    // May be 0, unlimited, when stdout is no terminal.
    if (!options.widthGiven) options.width = DefaultTableWidth();
    // Each path travels with its option's name. Both files are listed, so --svg and --html naming
    // the same file are compared with each other as well as with the input.
    std::vector<std::pair<std::string, std::string>> outputs;
    if (!options.svgPath.empty()) outputs.emplace_back("--svg", options.svgPath);
    if (!options.htmlPath.empty()) outputs.emplace_back("--html", options.htmlPath);
    const char* input = IsCatalogDocument(options.file) ? "the catalog document" : "the model file";
    CheckOutputsApart({{input, options.file}}, outputs);
    if (!options.htmlPath.empty()) {
        // Asked before the model is read, so a build without the page stops at once and not after
        // a long read.
        if (!ExplorerPageBuilt()) throw UnavailableOutput(kExplorerPageMissing);
        CheckOutputPath(options.htmlPath);
    }
    if (!options.svgPath.empty()) {
        CheckOutputPath(options.svgPath);
        return FindDotProgram();
    }
    // Without --svg the name stays empty, and WriteOutputs does not use it then.
    return "";
}

// Messages are written as ShownText: they may quote the model (Gmsh quotes the token it stopped at).
int Run(Options& options) {
    // Declared outside the try block, so that it is still alive when the handlers interrupt it.
    Progress progress;
    try {
        std::string dotProgram = CheckBeforeReading(options);
        // Both kinds of input become the same CatalogSource, and the steps below need not know
        // which it was. --verbose and --timeout reach just the Gmsh branch.
        CatalogSource source =
            IsCatalogDocument(options.file)
                ? ReadCatalogDocument(options.file, progress)
                : ModelSource(ReadModelEntities(options.file, options.verbose, options.timeout, progress),
                              options.file);
        ModelCatalog model(source, progress);
        // Imported: the outputs read each region's links back from the catalog, and a large catalog
        // need not hold them twice while it is read back.
        for (ModelEntity& entity : source.entities) std::vector<std::size_t>().swap(entity.boundary);
        progress.Begin("reading the catalog and writing the output");
        // The temporary CatalogRegions lives until this statement ends, so the pointers that
        // PictureRegions collects stay valid throughout WriteOutputs.
        WriteOutputs(options, CatalogRegions(model.Catalog()), dotProgram, progress);
        // Without the flush, text still in the buffer could fail to be written after the check
        // below, and the run would report success.
        std::cout.flush();
        progress.End();
        if (!std::cout) {
            std::cerr << "regioncat: cannot write to stdout\n";
            return kFailure;
        }
        return kSuccess;
    } catch (const UsageError& error) {
        // Handlers are tried from top to bottom, so the one for std::exception must stay last:
        // placed higher it would take the errors derived from it, and their own wording and exit
        // status would be lost.
        progress.Interrupt();
        std::cerr << "regioncat: " << ShownText(error.what()) << " (see regioncat --help)\n";
        return kUsageError;
    } catch (const UnavailableOutput& error) {
        progress.Interrupt();
        std::cerr << "regioncat: " << ShownText(error.what()) << "\n";
        // The same status as a usage error but without the pointer to --help, which would not help
        // with an output that cannot be made here.
        return kUsageError;
    } catch (const RegionNotFound& error) {
        progress.Interrupt();
        // The message is completed with the file, as the id is missing from that file's catalog.
        std::cerr << "regioncat: " << ShownText(error.what()) << " in " << ShownText(options.file) << "\n";
        return kUsageError;
    } catch (const ModelReadError& error) {
        progress.Interrupt();
        std::cerr << "regioncat: " << ShownText(error.what()) << "\n";
        return kFailure;
    } catch (const OutputError& error) {
        progress.Interrupt();
        std::cerr << "regioncat: " << ShownText(error.what()) << "\n";
        return kFailure;
    } catch (const std::exception& error) {
        progress.Interrupt();
        // The file is put in front because an error of a general kind may not say which input it
        // concerns.
        std::cerr << "regioncat: " << ShownText(options.file) << ": " << ShownText(error.what()) << "\n";
        return kFailure;
    }
}

// Adjacent literals join into one string, and the line breaks are the \n written here. The text
// restates rules kept in code, such as the exit codes and the id formula (curve 5 has id 4 x 5 + 1
// = 21), so a change there needs one here.
const char kFooter[] =
    "The table: id (4 x tag + dim), dim (0 point, 1 curve, 2 surface, 3 volume), tag (the entity's),\n"
    "bounding regions (the ids of the regions that bound it: its boundary), bounded regions (the ids of\n"
    "the regions it bounds), then entity name and physical groups when some entity has one. Lists wrap\n"
    "within --width; on a terminal that is the terminal's width (COLUMNS when set, as for ls), elsewhere\n"
    "one line per region.\n"
    "\n"
    "--json: {file, regions, counts}, or with --region {file, region, boundingRegions, boundedRegions};\n"
    "each region {id, dimension, tag, name, boundingRegions, boundedRegions, entityName (when it has\n"
    "one), physicalGroups [{dimension, tag, name}]}. The JSON Schema is installed as\n"
    "share/regioncat/regioncat.schema.json beside bin/.\n"
    "\n"
    "Pictures (--dot, --svg) rank regions by dimension, volumes at the top, and show physical groups.\n"
    "Above --max-nodes regions they are refused: draw a part with --region ID [--depth K] or --dimension.\n"
    "dot may run --layout-timeout seconds; past them it is stopped, FILE is left as it was, and the exit\n"
    "status is 1.\n"
    "\n"
    "--html FILE: an explorer page, one HTML file that needs no network, holding the document of --json\n"
    "(the whole model's, as window.regioncatModel): a search, each region's neighbourhood and details,\n"
    "filters. It draws the whole model up to --max-nodes regions, else opens on a summary; it opens on\n"
    "--region ID, --depth K and --dimension D[,D...] when they are given.\n"
    "\n"
    "A catalog document (a file ending in .json) is a catalog of any producer's: regions with id,\n"
    "dimension and boundingRegions; share/regioncat/catalog.schema.json describes it. The whole-model\n"
    "document of --json is one. A document that breaks the schema, or names a bounding region it does\n"
    "not list, is refused with the JSON pointer of the first bad value.\n"
    "\n"
    "A file of 0 bytes is refused, whatever its format. A .geo file is a Gmsh script and runs as one:\n"
    "open only those you trust. Gmsh reads a model in a child process, stopped past --timeout seconds.\n"
    "A file ending in .gz is decompressed and read as the name before .gz says (t1.geo.gz as .geo); a\n"
    ".geo.gz beside itself, so that its includes are found where it lies.\n"
    "\n"
    "regioncat diff OLD NEW compares two models or documents: see regioncat diff --help.\n"
    "\n"
    "An output that would replace the input or another output (by name or link) is refused before\n"
    "anything is read; each output is written beside its path and renamed onto it when complete.\n"
    "\n"
    "Exit status: 0 success, 1 a model that cannot be read (or not within --timeout) or an output that\n"
    "cannot be written, 2 a usage error (also an id not in the catalog, a picture above --max-nodes, or\n"
    "an output over an input).";

// A build without Gmsh (the Windows build always) reads catalog documents alone.
constexpr bool kReadsModels = REGIONCAT_READS_MODELS;

}  // namespace

int main(int argc, char** argv) {
    // Shifted by one, so that the command sees "diff" in the place of the program name: "regioncat
    // diff a b" passes 3 words. A file called diff can still be read as ./diff.
    if (argc > 1 && std::string(argv[1]) == "diff") return RunDiffCommand(argc - 1, argv + 1);
    CLI::App app{kReadsModels
                     ? "Reads a model with Gmsh (meshing nothing), makes one catalog region per entity (id 4 x tag +\n"
                       "dimension, bounded by the entity's boundary), or reads a catalog document (.json), and shows\n"
                       "the catalog: a table by default."
                     : "Reads a catalog document (.json) and shows its catalog: a table by default. This regioncat is\n"
                       "built without Gmsh: it reads catalog documents alone, no model file (.geo, .msh, .step, ...)."};
    app.footer(kFooter);
    // CLI11 reads "/name" as an option on Windows; a file path may start so there too.
    app.allow_windows_style_options(false);
    // The literals are joined at compile time, so REGIONCAT_VERSION must itself be a string
    // literal.
    app.set_version_flag("--version", "regioncat " REGIONCAT_VERSION);
    // CLI11 keeps references to these lists and to the flags below and fills them during parse, so
    // they must stay in place until then.
    GivenValues given;
    // The positional takes one word and no more. A second file therefore ends up among the
    // remaining words, where ReadOptions names it in its message.
    app.add_option("file", given.files,
                   kReadsModels ? "Model file: .geo, .msh, .step/.stp, .brep/.brp or .iges/.igs; or a catalog "
                                  "document: .json; each also as .gz"
                                : "Catalog document: .json (this build reads no model file)")
        ->expected(1)
        ->allow_extra_args(false);
    bool json = false;
    bool dot = false;
    bool verbose = false;
    app.add_flag("--json", json, "Write one JSON document instead of the table");
    app.add_flag("--dot", dot, "Write the Graphviz graph (DOT) instead of the table");
    // Each use of a value option takes one word, the model file never among them.
    auto addValue = [&](const std::string& name, std::vector<std::string>& values, const std::string& form,
                        const std::string& help) {
        // TakeAll keeps the value of each use, so that a repeated option reaches ReadOptions whole
        // and is not cut down to one value by CLI11.
        app.add_option(name, values, help)
            ->option_text(form)
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    addValue("--svg", given.svg, "FILE", "Also draw the graph into FILE as SVG, with Graphviz's dot (from PATH)");
    addValue("--html", given.html, "FILE", "Also write the explorer page into FILE (open it in a browser)");
    addValue("--region", given.region, "ID", "Show only region ID, the regions that bound it and those it bounds");
    addValue("--depth", given.depth, "K", "With --region, draw K steps down and up from it (default 1)");
    addValue("--dimension", given.dimension, "D[,D...]", "Draw only the regions of these dimensions");
    // The defaults and limits in these help texts are written by hand, while the values used come
    // from constants such as kDefaultMaxNodes and kMinimumTableWidth: change them together.
    addValue("--max-nodes", given.maxNodes, "N", "Refuse a picture of more than N regions (default 200)");
    addValue("--width", given.width, "N", "Fit the table into N columns (at least 40)");
    addValue("--layout-timeout", given.layoutTimeout, "S",
             "Stop dot and fail when --svg's layout takes longer than S seconds (default 60)");
    addValue("--timeout", given.timeout, "S",
             "Stop Gmsh and fail when reading the model takes longer than S seconds (default 300)");
    app.add_flag("--verbose", verbose, "Show Gmsh's messages (on stderr)");
    // Words that are no option of ours are ours to refuse, in our words.
    app.allow_extras();
    // Gathered from the app itself, so an option added above is known to SplitOptionValues without
    // a second list. The loop must stay below the last option.
    std::vector<std::string> flags;
    std::vector<std::string> valueOptions;
    // An option that expects at least 0 words is a flag; the others take a value. The positional
    // file has no long name and so adds nothing to either list.
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            (option->get_expected_min() == 0 ? flags : valueOptions).push_back("--" + name);
        }
    }
    Options options;
    try {
        // `split` points into these strings, so the list must not change until parse has returned.
        // Its first word has to be the program name, which parse skips.
        std::vector<std::string> words = SplitOptionValues(argc, argv, flags, valueOptions);
        std::vector<const char*> split;
        for (const std::string& word : words) split.push_back(word.c_str());
        app.parse(static_cast<int>(split.size()), split.data());
        options = ReadOptions(given, app.remaining());
    } catch (const CLI::Success& done) {
        // --help and --version arrive here as exceptions, and exit prints their text and returns
        // 0. Success derives from ParseError, so it has to be caught first.
        return app.exit(done);
    } catch (const CLI::ParseError& error) {  // none is left to CLI11: a safety net
        std::cerr << "regioncat: " << error.what() << " (see regioncat --help)\n";
        return kUsageError;
    } catch (const UsageError& error) {
        std::cerr << "regioncat: " << error.what() << " (see regioncat --help)\n";
        return kUsageError;
    }
    // Copied after ReadOptions, whose result replaced the whole struct; set any earlier, the flags
    // would be lost.
    options.json = json;
    options.dot = dot;
    options.verbose = verbose;
    return Run(options);
}
