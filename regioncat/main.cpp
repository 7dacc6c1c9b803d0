// regioncat: reads a model with Gmsh, puts one region per entity into a catalog, and shows what the
// catalog holds, as a table, JSON, a Graphviz graph or an SVG picture.
#include "CatalogRegions.h"
#include "GmshModel.h"
#include "GraphOutput.h"
#include "JsonOutput.h"
#include "ModelCatalog.h"
#include "Progress.h"
#include "TableOutput.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

enum ExitCode { kSuccess = 0, kFailure = 1, kUsageError = 2 };

struct Options {
    std::string file;
    bool json = false;
    bool dot = false;
    std::string svgPath;
    std::optional<int64_t> region;
    bool verbose = false;
};

// The picture first: a picture that cannot be made leaves stdout empty.
void WriteOutputs(const Options& options, const ModelCatalog& model) {
    std::optional<RegionNeighbourhood> neighbourhood;
    std::vector<CatalogRegion> shown;
    if (options.region) {
        neighbourhood = ReadRegionNeighbourhood(model.Catalog(), *options.region);
        shown.push_back(neighbourhood->region);
        shown.insert(shown.end(), neighbourhood->bounding.begin(), neighbourhood->bounding.end());
        shown.insert(shown.end(), neighbourhood->bounded.begin(), neighbourhood->bounded.end());
    } else {
        shown = ReadCatalogRegions(model.Catalog());
    }
    std::string graph = options.dot || !options.svgPath.empty() ? DotGraph(shown) : "";
    if (!options.svgPath.empty()) WriteSvg(graph, options.svgPath);

    if (options.dot) {
        std::cout << graph;
    } else if (options.json) {
        std::cout << JsonText(neighbourhood ? NeighbourhoodJson(options.file, *neighbourhood) : CatalogJson(options.file, shown));
    } else if (neighbourhood) {
        WriteNeighbourhoodTable(std::cout, *neighbourhood);
    } else {
        WriteCatalogTable(std::cout, shown);
    }
}

int Run(const Options& options) {
    Progress progress;
    try {
        ModelEntities entities = ReadModelEntities(options.file, options.verbose, progress);
        ModelCatalog model(entities, progress);
        progress.Begin("reading the catalog and writing the output");
        WriteOutputs(options, model);
        std::cout.flush();
        progress.End();
        if (!std::cout) {
            std::cerr << "regioncat: cannot write to stdout\n";
            return kFailure;
        }
        return kSuccess;
    } catch (const RegionNotFound& error) {
        progress.Interrupt();
        std::cerr << "regioncat: " << error.what() << " in " << options.file << "\n";
        return kUsageError;
    } catch (const ModelReadError& error) {
        progress.Interrupt();
        std::cerr << "regioncat: " << error.what() << "\n";
        return kFailure;
    } catch (const std::exception& error) {
        progress.Interrupt();
        std::cerr << "regioncat: " << options.file << ": " << error.what() << "\n";
        return kFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reads a model with Gmsh (meshing nothing), makes one catalog region per entity (id 4 x tag +\n"
                 "dimension, bounded by the entity's boundary) and shows the catalog: a table by default."};
    app.footer("Exit status: 0 success, 1 a model that cannot be read or an output that cannot be written,\n"
               "2 a usage error (also an id not in the catalog).");
    app.set_version_flag("--version", "regioncat " REGIONCAT_VERSION);
    Options options;
    app.add_option("file", options.file, "Model file: .geo, .msh, .step/.stp, .brep/.brp or .iges/.igs")->required();
    CLI::Option* json = app.add_flag("--json", options.json, "Write one JSON document instead of the table");
    app.add_flag("--dot", options.dot, "Write the Graphviz graph (DOT) instead of the table")->excludes(json);
    app.add_option("--svg", options.svgPath, "Also draw the graph into FILE as SVG, with Graphviz's dot")->type_name("FILE");
    app.add_option("--region", options.region, "Show only region ID, its bounding regions and the regions it bounds")
        ->type_name("ID");
    app.add_flag("--verbose", options.verbose, "Show Gmsh's messages (on stderr)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return app.exit(done);
    } catch (const CLI::ParseError& error) {
        std::cerr << "regioncat: " << error.what() << " (see regioncat --help)\n";
        return kUsageError;
    }
    return Run(options);
}
