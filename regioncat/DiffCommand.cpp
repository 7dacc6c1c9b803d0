// regioncat diff: both sides read as regioncat reads one file, each catalog read back as arrays, the
// diff computed by the catalog diff library, and shown as a table fitted into the terminal or as
// the diff's JSON document.
#include "DiffCommand.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <regioncatalog/RegionArraysReader.h>
#include <regioncatalog/RegionTreeBuilder.h>

#include "CatalogDiff.h"
#include "DocumentModel.h"
#include "GmshModel.h"
#include "InputChecks.h"
#include "ModelCatalog.h"
#include "Progress.h"
#include "TableOutput.h"

namespace {

enum DiffExit { kSame = 0, kDifferent = 1, kTrouble = 2 };

struct DiffOptions {
    std::string oldFile;
    std::string newFile;
    CatalogDiff::MatchBy match = CatalogDiff::MatchBy::kId;
    bool strict = false;
    bool json = false;
    std::size_t width = 0;  // 0: unlimited
    bool verbose = false;
    double timeout = kDefaultReadTimeout;
};

// One side, read and kept: the catalog's arrays borrow its regions, whose entities are the source's.
class ReadSide {
public:
    ReadSide(const std::string& file, const DiffOptions& options, Progress& progress)
        : source(IsCatalogDocument(file)
                     ? ReadCatalogDocument(file, progress)
                     : ModelSource(ReadModelEntities(file, options.verbose, options.timeout, progress), file)),
          model(std::make_unique<ModelCatalog>(source, progress)),
          arrays(Kvr::RegionArrays::ReadCatalog(model->Catalog())),
          file(file) {
        entities.groupOffsets.push_back(0);
        for (std::size_t region = 0; region < arrays->count; ++region) {
            const auto* entity = static_cast<const ModelEntity*>(Kvr::TreeBuilder::NodeDataOf(arrays->regions[region]));
            entities.tags.push_back(entity->tag ? *entity->tag : CatalogDiff::EntityAttributes::kNoTag);
            entities.names.push_back(entity->name);
            for (const PhysicalGroup& group : entity->physicalGroups)
                entities.groups.push_back({group.tag, group.name});
            entities.groupOffsets.push_back(static_cast<int64_t>(entities.groups.size()));
        }
    }

    CatalogDiff::DiffSide Side() const { return {*arrays, entities, file}; }

private:
    CatalogSource source;
    std::unique_ptr<ModelCatalog> model;
    Kvr::RegionArrays::CatalogArraysPtr arrays;
    CatalogDiff::EntityAttributes entities;
    std::string file;
};

// Writes `words` as lines of at most `width` columns (0: one line), the first after `lead`, the
// others indented under it.
void WriteWrapped(std::ostream& out, const std::string& lead, const std::vector<std::string>& words,
                  std::size_t width) {
    std::string line = lead;
    const std::string indent(std::min<std::size_t>(lead.size(), 8), ' ');
    bool lineHasWord = false;
    for (const std::string& word : words) {
        if (width != 0 && lineHasWord && line.size() + 1 + word.size() > width) {
            out << line << '\n';
            line = indent;
            lineHasWord = false;
        }
        if (lineHasWord || (!line.empty() && line.back() != ' ')) line += ' ';
        line += word;
        lineHasWord = true;
    }
    out << line << '\n';
}

std::string RegionText(const CatalogDiff::DiffSide& side, std::size_t region) {
    std::string text =
        std::to_string(side.arrays.ids[region]) + " (dim " + std::to_string(side.arrays.dimensions[region]);
    if (side.TagOf(region) != CatalogDiff::EntityAttributes::kNoTag)
        text += ", tag " + std::to_string(side.TagOf(region));
    if (!side.NameOf(region).empty()) text += ", \"" + side.NameOf(region) + "\"";
    return text + ")";
}

std::vector<std::string> BoundingWords(const CatalogDiff::DiffSide& side, std::size_t region) {
    std::vector<std::string> words{"bounded by"};
    for (int64_t link = side.arrays.boundOffsets[region]; link < side.arrays.boundOffsets[region + 1]; ++link) {
        words.push_back(std::to_string(side.arrays.boundIds[link]));
    }
    if (words.size() == 1) words.back() = "bounded by nothing";
    return words;
}

std::string GroupText(const CatalogDiff::PhysicalGroup& group) {
    return std::to_string(group.tag) + (group.name.empty() ? "" : " \"" + group.name + "\"");
}

std::vector<std::string> ChangeWords(const CatalogDiff::RegionChange& change, const CatalogDiff::DiffSide& oldSide,
                                     const CatalogDiff::DiffSide& newSide) {
    std::vector<std::string> words;
    if (change.dimensionChanged) {
        words.push_back("dimension " + std::to_string(oldSide.arrays.dimensions[change.oldRegion]) + " -> " +
                        std::to_string(newSide.arrays.dimensions[change.newRegion]) + ";");
    }
    if (!change.removedBounding.empty() || !change.addedBounding.empty()) {
        words.push_back("bounding");
        for (int64_t id : change.removedBounding) words.push_back("-" + std::to_string(id));
        for (int64_t id : change.addedBounding) words.push_back("+" + std::to_string(id));
        words.back() += ";";
    }
    if (change.nameChanged) {
        words.push_back("entity name \"" + oldSide.NameOf(change.oldRegion) + "\" -> \"" +
                        newSide.NameOf(change.newRegion) + "\";");
    }
    if (!change.removedGroups.empty() || !change.addedGroups.empty()) {
        words.push_back("physical groups");
        for (const auto& group : change.removedGroups) words.push_back("-" + GroupText(group));
        for (const auto& group : change.addedGroups) words.push_back("+" + GroupText(group));
        words.back() += ";";
    }
    words.back().pop_back();  // the last ';'
    return words;
}

std::string AmbiguousText(const CatalogDiff::AmbiguousKey& key, CatalogDiff::MatchBy match) {
    std::string what = match == CatalogDiff::MatchBy::kName ? "name" : "tag";
    return "dim " + std::to_string(key.dimension) + ", " +
           (key.key.empty() ? "no " + what : what + " \"" + key.key + "\"") + ":";
}

// Up to this many ids of an ambiguous key are listed in the table; --json lists them all.
constexpr std::size_t kListedAmbiguousIds = 20;

std::vector<std::string> IdWords(const std::string& lead, const CatalogDiff::DiffSide& side,
                                 const std::vector<std::size_t>& regions) {
    std::vector<std::string> words{lead};
    for (std::size_t k = 0; k < std::min(regions.size(), kListedAmbiguousIds); ++k) {
        words.push_back(std::to_string(side.arrays.ids[regions[k]]));
    }
    if (regions.size() > kListedAmbiguousIds) words.push_back("... (" + std::to_string(regions.size()) + " in all)");
    return words;
}

void WriteDiffTable(std::ostream& out, const CatalogDiff::Diff& diff, const CatalogDiff::DiffSide& oldSide,
                    const CatalogDiff::DiffSide& newSide, std::size_t width) {
    out << "old: " << oldSide.file << "\nnew: " << newSide.file << "\nmatched by " << CatalogDiff::MatchName(diff.match)
        << "\n";
    if (!diff.removed.empty()) {
        out << "\nremoved (" << diff.removed.size() << "):\n";
        for (std::size_t region : diff.removed) {
            WriteWrapped(out, "  - " + RegionText(oldSide, region), BoundingWords(oldSide, region), width);
        }
    }
    if (!diff.added.empty()) {
        out << "\nadded (" << diff.added.size() << "):\n";
        for (std::size_t region : diff.added) {
            WriteWrapped(out, "  + " + RegionText(newSide, region), BoundingWords(newSide, region), width);
        }
    }
    if (!diff.changed.empty()) {
        out << "\nchanged (" << diff.changed.size() << "):\n";
        for (const CatalogDiff::RegionChange& change : diff.changed) {
            std::string lead = "  ~ " + RegionText(oldSide, change.oldRegion);
            if (oldSide.arrays.ids[change.oldRegion] != newSide.arrays.ids[change.newRegion] ||
                change.dimensionChanged) {
                lead += " -> " + RegionText(newSide, change.newRegion);
            }
            WriteWrapped(out, lead + ":", ChangeWords(change, oldSide, newSide), width);
        }
    }
    if (!diff.ambiguous.empty()) {
        out << "\nambiguous (" << diff.ambiguous.size() << " keys held by several regions, paired in id order):\n";
        for (const CatalogDiff::AmbiguousKey& key : diff.ambiguous) {
            WriteWrapped(out, "  " + AmbiguousText(key, diff.match), IdWords("old", oldSide, key.oldRegions), width);
            WriteWrapped(out, "   ", IdWords("new", newSide, key.newRegions), width);
        }
    }
    out << "\ndim  added  removed  changed  same\n";
    for (const auto& [dimension, count] : diff.counts) {
        char line[96];
        std::snprintf(line, sizeof line, "%-4llu %5zu %8zu %8zu %5zu\n", static_cast<unsigned long long>(dimension),
                      count.added, count.removed, count.changed, count.same);
        out << line;
    }
    out << (diff.Differs() ? "different\n" : "the same\n");
}

std::string StrictRefusal(const CatalogDiff::Diff& diff, const CatalogDiff::DiffSide& oldSide,
                          const CatalogDiff::DiffSide& newSide) {
    std::ostringstream message;
    message << "--strict: " << diff.ambiguous.size() << " keys of --match " << CatalogDiff::MatchName(diff.match)
            << " are held by several regions, so no pairing is certain:";
    for (const CatalogDiff::AmbiguousKey& key : diff.ambiguous) {
        message << "\n  " << AmbiguousText(key, diff.match) << " " << key.oldRegions.size() << " in " << oldSide.file
                << ", " << key.newRegions.size() << " in " << newSide.file;
    }
    return message.str();
}

const char kDiffFooter[] =
    "Regions are paired by --match: id (the catalog's id, the default), tag (dimension and the\n"
    "entity's tag) or name (dimension and the entity's name, for models whose tags renumber). Regions\n"
    "that share a key on a side are paired in the order of their ids and listed as ambiguous; --strict\n"
    "refuses them instead (exit status 2).\n"
    "\n"
    "Reported: regions only in OLD (removed), only in NEW (added), and paired regions whose\n"
    "dimension, bounding regions (compared through the pairing; -id removed, +id added), entity name\n"
    "or physical groups differ; bounded regions follow from the bounding ones and are not reported\n"
    "again. Then a summary line per dimension.\n"
    "\n"
    "--json: {old, new, match, differ, removed, added, changed, ambiguous, counts}; the JSON Schema is\n"
    "installed as share/regioncat/diff.schema.json beside bin/.\n"
    "\n"
    "Exit status as diff(1): 0 the same, 1 different, 2 trouble (a file that cannot be read, a usage\n"
    "error, ambiguity refused by --strict).";

}  // namespace

int RunDiffCommand(int argc, char** argv) {
    CLI::App app{
        "Compares two models or catalog documents (any combination) and shows what changed: regions\n"
        "removed, added and changed, with a summary per dimension.",
        "regioncat diff"};
    app.footer(kDiffFooter);
    app.allow_windows_style_options(false);
    DiffOptions options;
    std::string match = "id", widthText, timeoutText;
    app.add_option("old", options.oldFile, "The old side: a model file or a catalog document (.json)")->required();
    app.add_option("new", options.newFile, "The new side: a model file or a catalog document (.json)")->required();
    app.add_option("--match", match, "Pair regions by id (default), tag or name")->type_name("id|tag|name");
    app.add_flag("--strict", options.strict, "Refuse keys that several regions hold on a side (exit status 2)");
    app.add_flag("--json", options.json, "Write the diff as one JSON document instead of the table");
    CLI::Option* width =
        app.add_option("--width", widthText, "Fit the table into N columns (at least 40)")->type_name("N");
    CLI::Option* timeout = app.add_option("--timeout", timeoutText,
                                          "Stop Gmsh and fail when reading a model takes longer than S seconds "
                                          "(default 300)")
                               ->type_name("S");
    app.add_flag("--verbose", options.verbose, "Show Gmsh's messages (on stderr)");
    try {
        app.parse(argc, argv);
        const std::map<std::string, CatalogDiff::MatchBy> matches{{"id", CatalogDiff::MatchBy::kId},
                                                                  {"tag", CatalogDiff::MatchBy::kTag},
                                                                  {"name", CatalogDiff::MatchBy::kName}};
        const auto by = matches.find(match);
        if (by == matches.end()) throw UsageError("--match must be id, tag or name, not \"" + match + "\"");
        options.match = by->second;
        if (width->count() > 0 && options.json) throw UsageError("--width sets the table's width: not with --json");
        options.width = width->count() > 0 ? ParseWholeNumber("--width", widthText, kMinimumTableWidth, kWidestTable)
                                           : DefaultTableWidth();
        if (timeout->count() > 0) options.timeout = ParseSeconds("--timeout", timeoutText);
    } catch (const CLI::Success& done) {
        return app.exit(done);
    } catch (const CLI::ParseError& error) {
        std::cerr << "regioncat diff: " << error.what() << " (see regioncat diff --help)\n";
        return kTrouble;
    } catch (const UsageError& error) {
        std::cerr << "regioncat diff: " << error.what() << " (see regioncat diff --help)\n";
        return kTrouble;
    }

    Progress progress;
    std::string reading = options.oldFile;
    try {
        ReadSide oldRead(options.oldFile, options, progress);
        reading = options.newFile;
        ReadSide newRead(options.newFile, options, progress);
        reading.clear();
        progress.Begin("comparing");
        const CatalogDiff::DiffSide oldSide = oldRead.Side(), newSide = newRead.Side();
        const CatalogDiff::Diff diff = CatalogDiff::Compare(oldSide, newSide, options.match);
        if (options.strict && !diff.ambiguous.empty()) {
            progress.Interrupt();
            std::cerr << "regioncat diff: " << StrictRefusal(diff, oldSide, newSide) << "\n";
            return kTrouble;
        }
        progress.ClearForOutput();
        if (options.json) {
            std::cout << CatalogDiff::DiffJsonText(diff, oldSide, newSide);
        } else {
            WriteDiffTable(std::cout, diff, oldSide, newSide, options.width);
        }
        std::cout.flush();
        progress.End();
        if (!std::cout) {
            std::cerr << "regioncat diff: cannot write to stdout\n";
            return kTrouble;
        }
        return diff.Differs() ? kDifferent : kSame;
    } catch (const ModelReadError& error) {
        progress.Interrupt();
        std::cerr << "regioncat diff: " << error.what() << "\n";
    } catch (const std::exception& error) {
        progress.Interrupt();
        std::cerr << "regioncat diff: " << (reading.empty() ? "" : reading + ": ") << error.what() << "\n";
    }
    return kTrouble;
}
