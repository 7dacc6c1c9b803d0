// regioncat diff: both sides read as regioncat reads one file, each catalog read back as arrays, the
// diff computed by the catalog diff library, and shown as a table fitted into the terminal or as
// the diff's JSON document; pictures of the changes and the explorer page in diff mode besides.
#include "DiffCommand.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <CLI/CLI.hpp>

#include <regioncatalog/RegionArraysReader.h>

#include "CatalogDiff.h"
#include "CatalogRegions.h"
#include "DiffEntities.h"
#include "DiffPage.h"
#include "DocumentModel.h"
#include "DotRunner.h"
#include "DotText.h"
#include "GmshModel.h"
#include "GraphOutput.h"
#include "HtmlOutput.h"
#include "InputChecks.h"
#include "ModelCatalog.h"
#include "Progress.h"
#include "TableOutput.h"

namespace {

// The exit status that RunDiffCommand returns and that the help text promises to scripts. 1 means
// that the sides differ, so each failure has to end in 2.
enum DiffExit { kSame = 0, kDifferent = 1, kTrouble = 2 };

// What the command line asks for. RunDiffCommand fills it, and a field whose option is not given
// keeps the default set here. The two optionals tell "not given" apart from 0, which is a possible
// value of both.
struct DiffOptions {
    std::string oldFile;
    std::string newFile;
    CatalogDiff::MatchBy match = CatalogDiff::MatchBy::kId;
    bool strict = false;
    bool json = false;
    std::size_t width = 0;  // 0: unlimited
    bool verbose = false;
    double timeout = kDefaultReadTimeout;
    bool dot = false;
    std::string svgPath;
    std::size_t maxNodes = kDefaultMaxNodes;
    double layoutTimeout = kDefaultLayoutTimeout;
    std::string htmlPath;
    std::optional<int32_t> region;  // selected when the page opens
    std::optional<unsigned> depth;

    // --html does not count as a picture: the page draws up to maxNodes regions at once, whereas
    // --dot and --svg are refused above that number.
    bool DrawsPicture() const { return dot || !svgPath.empty(); }
    // The option that a refusal names; --svg when both are given. Meaningful after DrawsPicture()
    // has said yes, since it answers --dot when neither is given.
    std::string PictureOption() const { return !svgPath.empty() ? "--svg" : "--dot"; }
};

// One side, read and kept: the catalog's arrays borrow its regions, whose entities are the source's.
class ReadSide {
public:
    // Each member is built from the ones before it, in the order of their declaration: the source,
    // its catalog, the catalog's arrays, the attributes taken from the arrays. Within the
    // initialisers `file` is the parameter, not the member, which is constructed last.
    ReadSide(const std::string& file, const DiffOptions& options, Progress& progress)
        : source(IsCatalogDocument(file)
                     ? ReadCatalogDocument(file, progress)
                     : ModelSource(ReadModelEntities(file, options.verbose, options.timeout, progress), file)),
          model(std::make_unique<ModelCatalog>(source, progress)),
          arrays(Kvr::RegionArrays::ReadCatalog(model->Catalog())),
          entities(EntityAttributesOf(*arrays)),
          file(file) {}

    CatalogDiff::DiffSide Side() const { return {*arrays, entities, file}; }
    RegionCatalogHandle Catalog() const { return model->Catalog(); }
    const std::string& File() const { return file; }

private:
    // The order of these members matters twice: they are built from top to bottom and destroyed
    // from bottom to top. The arrays thus go before the catalog whose regions they borrow, and the
    // catalog before the source that owns the entities.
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
    // `line` is the line being filled and is written once the next word does not fit. A word is
    // never split, so one that is wider than `width` stands alone on its line, or after the lead,
    // and overruns it.
    std::string line = lead;
    // Capped at 8 columns so that a long lead, such as a region with its name, does not push the
    // following lines to the right. A lead of 3 columns indents by 3.
    const std::string indent(std::min<std::size_t>(lead.size(), 8), ' ');
    bool lineHasWord = false;
    for (const std::string& word : words) {
        // The 1 is the space before the word: at width 40, a line of 36 with the word "-123" would
        // need 41 and is written first. Without lineHasWord, a lead already too wide would be
        // written with no word after it.
        if (width != 0 && lineHasWord && line.size() + 1 + word.size() > width) {
            out << line << '\n';
            line = indent;
            lineHasWord = false;
        }
        // The lead gets a space before its first word unless it ends in one; the indent ends in
        // one, so a continued line gets none added. An empty lead gives an empty indent, and its
        // lines start at column 0.
        if (lineHasWord || (!line.empty() && line.back() != ' ')) line += ' ';
        line += word;
        lineHasWord = true;
    }
    // The last line is still pending when the loop ends. With no words at all, this writes the
    // lead alone.
    out << line << '\n';
}

// `region` is a position in this side's arrays, not an id, so it must come from the same side of
// the diff. Tag and name are left out when the entity has none: 12 (dim 2, tag 5, "inlet") or just
// 12 (dim 2).
std::string RegionText(const CatalogDiff::DiffSide& side, std::size_t region) {
    std::string text =
        std::to_string(side.arrays.ids[region]) + " (dim " + std::to_string(side.arrays.dimensions[region]);
    if (side.TagOf(region) != CatalogDiff::EntityAttributes::kNoTag)
        text += ", tag " + std::to_string(side.TagOf(region));
    if (!side.NameOf(region).empty()) text += ", \"" + side.NameOf(region) + "\"";
    return text + ")";
}

// The links of a region are the half-open range between its offset and the next one. With offsets
// 0, 4, 6, region 1 has links 4 and 5, and a region whose two offsets are equal has none.
std::vector<std::string> BoundingWords(const CatalogDiff::DiffSide& side, std::size_t region) {
    std::vector<std::string> words{"bounded by"};
    for (int64_t link = side.arrays.boundOffsets[region]; link < side.arrays.boundOffsets[region + 1]; ++link) {
        words.push_back(std::to_string(side.arrays.boundIds[link]));
    }
    // Just the opening words are there, so nothing bounds the region. They are replaced by a
    // single entry, which WriteWrapped cannot break in two.
    if (words.size() == 1) words.back() = "bounded by nothing";
    return words;
}

// A named group reads 7 "wall", an unnamed one just 7.
std::string GroupText(const CatalogDiff::PhysicalGroup& group) {
    return std::to_string(group.tag) + (group.name.empty() ? "" : " \"" + group.name + "\"");
}

// The words after a changed region's lead, for example: dimension 1 -> 2; bounding -4 +9. Each
// kind of change closes with a ';' attached to its last word, so that wrapping cannot part them.
// The change must be of at least one of the four kinds, because the end of the function edits the
// last word.
std::vector<std::string> ChangeWords(const CatalogDiff::RegionChange& change, const CatalogDiff::DiffSide& oldSide,
                                     const CatalogDiff::DiffSide& newSide) {
    std::vector<std::string> words;
    if (change.dimensionChanged) {
        words.push_back("dimension " + std::to_string(oldSide.arrays.dimensions[change.oldRegion]) + " -> " +
                        std::to_string(newSide.arrays.dimensions[change.newRegion]) + ";");
    }
    if (!change.removedBounding.empty() || !change.addedBounding.empty()) {
        words.push_back("bounding");
        // The sign stands before the id's own, so a region with the negative id -3 reads --3 when
        // removed and +-3 when added.
        for (int64_t id : change.removedBounding) words.push_back("-" + std::to_string(id));
        for (int64_t id : change.addedBounding) words.push_back("+" + std::to_string(id));
        words.back() += ";";
    }
    if (change.nameChanged) {
        // Both names go into one word, so a renamed entity is shown on one line even when that
        // line grows wider than the table.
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

// The heading of one ambiguous key, such as: dim 2, tag "5": or, for entities without a tag, dim
// 2, no tag:. Modes other than kName speak of a tag.
std::string AmbiguousText(const CatalogDiff::AmbiguousKey& key, CatalogDiff::MatchBy match) {
    std::string what = match == CatalogDiff::MatchBy::kName ? "name" : "tag";
    return "dim " + std::to_string(key.dimension) + ", " +
           (key.key.empty() ? "no " + what : what + " \"" + key.key + "\"") + ":";
}

// Up to this many ids of an ambiguous key are listed in the table; --json lists them all.
constexpr std::size_t kListedAmbiguousIds = 20;

// `lead` becomes the first word rather than WriteWrapped's lead, so that the ids follow it on the
// same line. Positions are turned into this side's ids. For 25 regions, 20 ids are listed and then
// "... (25 in all)".
std::vector<std::string> IdWords(const std::string& lead, const CatalogDiff::DiffSide& side,
                                 const std::vector<std::size_t>& regions) {
    std::vector<std::string> words{lead};
    for (std::size_t k = 0; k < std::min(regions.size(), kListedAmbiguousIds); ++k) {
        words.push_back(std::to_string(side.arrays.ids[regions[k]]));
    }
    if (regions.size() > kListedAmbiguousIds) words.push_back("... (" + std::to_string(regions.size()) + " in all)");
    return words;
}

// Sections without entries are left out, while the heading, the counts and the closing verdict are
// written even when nothing differs. The positions in diff.removed index the old side and those in
// diff.added the new one; swapping the sides would name unrelated regions or read beyond the
// arrays.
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
            // The new side's text is added when its id or dimension differs, as in 12 (dim 2, tag
            // 5) -> 31 (dim 2, tag 5) when tags paired them. A changed name alone does not repeat
            // the region, since ChangeWords shows both names.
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
            // The lead ends in a space, so WriteWrapped adds no further one and "new" starts at
            // the fourth column.
            WriteWrapped(out, "   ", IdWords("new", newSide, key.newRegions), width);
        }
    }
    out << "\ndim  added  removed  changed  same\n";
    for (const auto& [dimension, count] : diff.counts) {
        char line[96];
        // The widths line the numbers up under the header: each count ends in the column where its
        // title ends (10, 19, 28 and 34). Change the header and this format together. The cast
        // gives %llu its exact type on platforms where a 64-bit integer is another one.
        std::snprintf(line, sizeof line, "%-4llu %5zu %8zu %8zu %5zu\n", static_cast<unsigned long long>(dimension),
                      count.added, count.removed, count.changed, count.same);
        out << line;
    }
    out << (diff.Differs() ? "different\n" : "the same\n");
}

// The picture of the changes: each added and changed region of NEW with the regions that bound it
// and those it bounds there, and each removed region of OLD, linked to the partners in NEW of its
// bounding regions. Each node says what happened to it in a word after its id, and in colour.
class ChangePicture {
public:
    // The diff speaks in positions of the arrays, the picture in ids, so positions are turned into
    // ids first. The regions of NEW are gathered next and copied, then the removed ones of OLD are
    // added under ids of their own. The copies keep pointers to the entities of both sides, so the
    // two ReadSides must outlive the picture.
    ChangePicture(const CatalogDiff::Diff& diff, const ReadSide& oldRead, const ReadSide& newRead)
        : oldRegions(oldRead.Catalog()), newRegions(newRead.Catalog()) {
        const CatalogDiff::DiffSide oldSide = oldRead.Side(), newSide = newRead.Side();
        std::map<int64_t, std::string> marked;  // new id: the word
        for (std::size_t region : diff.added) marked[newSide.arrays.ids[region]] = "added";
        for (const CatalogDiff::RegionChange& change : diff.changed)
            marked[newSide.arrays.ids[change.newRegion]] = "changed";
        // Keyed by id, so a region that is both changed and a neighbour of another change, or a
        // neighbour of several, becomes one node.
        std::map<int64_t, const CatalogRegion*> shownNew;
        for (const auto& [id, word] : marked) {
            const CatalogRegion* region = newRegions.Find(id);
            shownNew.emplace(id, region);
            for (int64_t neighbour : region->bounding) shownNew.emplace(neighbour, newRegions.Find(neighbour));
            for (int64_t neighbour : region->bounded) shownNew.emplace(neighbour, newRegions.Find(neighbour));
        }
        // Old ids seen from NEW: a paired region's partner, a removed region's copy apart from every new id.
        std::unordered_map<int64_t, int64_t> newIdOfOld;
        for (std::size_t k = 0; k < oldSide.arrays.count; ++k) {
            // A negative partner means that the region is unpaired, hence removed. If old region
            // 12 is paired with new region 31, 12 maps to 31; a removed region 7 maps to 2^40 + 7
            // = 1099511627783.
            const int64_t partner = diff.partners[k];
            newIdOfOld[oldSide.arrays.ids[k]] =
                partner < 0 ? kRemovedIds + oldSide.arrays.ids[k] : newSide.arrays.ids[partner];
        }
        copies.reserve(shownNew.size() + diff.removed.size());
        for (const auto& [id, region] : shownNew) {
            // A copy, because Mark appends a word to the name and newRegions should keep the names
            // as they were read.
            copies.push_back(*region);
            auto word = marked.find(id);
            if (word != marked.end()) Mark(copies.back(), word->second);
        }
        for (std::size_t region : diff.removed) {
            CatalogRegion copy = *oldRegions.Find(oldSide.arrays.ids[region]);
            copy.id += kRemovedIds;
            // Rewrites OLD's ids into ids of the picture. Without this, an old id could name a
            // different region of NEW that happens to carry the same number. at() finds each of
            // them: CatalogRegions has already refused a catalog that lacks a bounding region.
            for (int64_t& bounding : copy.bounding) bounding = newIdOfOld.at(bounding);
            // These ids are still OLD's and would point at the wrong nodes. A link between two
            // removed regions is not lost, since it also stands in the bounding list of the region
            // it bounds.
            copy.bounded.clear();
            copies.push_back(std::move(copy));
            Mark(copies.back(), "removed");
        }
    }

    std::size_t Size() const { return copies.size(); }

    // The colours are spliced in before the closing brace of DotGraph's text. DOT lets a later
    // statement about a node add attributes to it, so DotGraph need not know about changes. The
    // text must hold a closing brace: without one, rfind gives npos and erase throws
    // std::out_of_range.
    std::string Dot() const {
        std::vector<const CatalogRegion*> shown;
        for (const CatalogRegion& copy : copies) shown.push_back(&copy);
        std::string graph = DotGraph(shown);
        graph.erase(graph.rfind('}'));
        return graph + colours + "}\n";
    }

private:
    // Above every 32-bit id: no removed region's copy meets a region of NEW.
    static constexpr int64_t kRemovedIds = int64_t{1} << 40;

    // `word` must be added, changed or removed; at() throws on another. The name is extended
    // before it is quoted, because the colour statement has to name the node exactly as DotGraph
    // will when it sees the copy: a region named inlet becomes "inlet added" in both places.
    void Mark(CatalogRegion& region, const std::string& word) {
        static const std::map<std::string, std::string> kColours{
            {"added", "#1a7f37"}, {"changed", "#9a6700"}, {"removed", "#cf222e"}};
        region.name += " " + word;
        colours += "  " + DotQuoted(region.name) + " [color=\"" + kColours.at(word) + "\", penwidth=2" +
                   (word == "removed" ? ", style=dashed" : "") + "];\n";
    }

    CatalogRegions oldRegions;
    CatalogRegions newRegions;
    // Complete once the constructor ends. Dot hands out pointers to these elements, so nothing may
    // be appended while they are in use.
    std::vector<CatalogRegion> copies;
    // DOT statements, one per marked region, collected by Mark and inserted by Dot.
    std::string colours;
};

// The page's regions hold the entities of both sides, which `oldRead` and `newRead` keep.
void WriteDiffPage(const CatalogDiff::Diff& diff, const ReadSide& oldRead, const ReadSide& newRead,
                   const std::string& diffDocument, const DiffOptions& options) {
    const CatalogRegions oldRegions(oldRead.Catalog()), newRegions(newRead.Catalog());
    const DiffPageData page =
        MakeDiffPageData(diff, oldRead.Side(), newRead.Side(), oldRegions, newRegions, diffDocument);
    // An unknown id can be told just here, after both models are read and the page's regions are
    // known. The UsageError ends in status 2 before the page is written.
    if (options.region && std::none_of(page.regions.begin(), page.regions.end(),
                                       [&](const CatalogRegion& region) { return region.id == *options.region; })) {
        throw UsageError("--region: no region " + std::to_string(*options.region) + " in " + newRead.File() +
                         " nor among the regions removed from " + oldRead.File());
    }
    const ExplorerSettings settings{options.maxNodes, options.region, options.depth, {}};
    WriteDiffHtml(oldRead.File() + " → " + newRead.File(), page.regions, settings, page.json, options.htmlPath);
}

// One line per ambiguous key with how many regions hold it on each side. It gives numbers rather
// than ids, which the table lists when --strict is not given.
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

// Printed by --help below the options. Defaults, exit statuses and rules are spelled out as text
// here, so a change to kDefaultMaxNodes, DiffExit or the option checks has to be repeated in it.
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
    "Pictures (--dot, --svg) show each added and changed region of NEW with its neighbours there, and\n"
    "each removed region of OLD linked to the partners of its bounding regions; each node says added,\n"
    "changed or removed after its id, in colour too. Above --max-nodes regions they are refused.\n"
    "\n"
    "--html FILE: the explorer page in diff mode, both models in one drawing: each region says added,\n"
    "removed or changed in its label and in colour, each link only in OLD is dashed and each only in\n"
    "NEW thick; Changes only draws the changes with the regions linked to them; the details say what\n"
    "changed as --json does (which the page holds). Ids are NEW's, a removed region's label gives its\n"
    "id in OLD. --region ID opens it on a region (of NEW, or removed from OLD), --depth N sets that\n"
    "neighbourhood's depth, and --max-nodes N how many regions it draws at once (default 200).\n"
    "\n"
    "Exit status as diff(1): 0 the same, 1 different, 2 trouble (a file that cannot be read, a usage\n"
    "error, ambiguity refused by --strict).";

}  // namespace

// Works in two stages. The first parses and checks the options and returns on a usage error before
// a file is touched; the second checks the outputs, reads OLD and then NEW, compares them, and
// writes the picture, the page and lastly stdout. argv[0] is skipped by CLI11, so the first
// operand or option is argv[1].
int RunDiffCommand(int argc, char** argv) {
    CLI::App app{
        "Compares two models or catalog documents (any combination) and shows what changed: regions\n"
        "removed, added and changed, with a summary per dimension.",
        "regioncat diff"};
    app.footer(kDiffFooter);
    // On Windows, CLI11 would otherwise take an argument with a leading slash, such as
    // /models/a.geo, for an option.
    app.allow_windows_style_options(false);
    DiffOptions options;
    // Numbers and the match mode arrive as text and are converted after parsing, so that a bad
    // value is reported by this command's own messages. `match` starts as "id" so that the lookup
    // below succeeds when --match is not given.
    std::string match = "id", widthText, timeoutText, maxNodesText, layoutTimeoutText, regionText, depthText;
    app.add_option("old", options.oldFile, "The old side: a model file or a catalog document (.json)")->required();
    app.add_option("new", options.newFile, "The new side: a model file or a catalog document (.json)")->required();
    app.add_option("--match", match, "Pair regions by id (default), tag or name")->type_name("id|tag|name");
    app.add_flag("--strict", options.strict, "Refuse keys that several regions hold on a side (exit status 2)");
    app.add_flag("--json", options.json, "Write the diff as one JSON document instead of the table");
    app.add_flag("--dot", options.dot, "Write the Graphviz graph (DOT) of the changes instead of the table");
    app.add_option("--svg", options.svgPath, "Also draw the changes into FILE as SVG, with Graphviz's dot (from PATH)")
        ->type_name("FILE");
    app.add_option("--html", options.htmlPath, "Also write the explorer page of the diff into FILE")->type_name("FILE");
    // The option itself is kept for its count(), which tells whether it was given. The text alone
    // could not: --region "" leaves it as empty as no option at all.
    CLI::Option* region =
        app.add_option("--region", regionText, "Open the page on region ID (with --html)")->type_name("ID");
    CLI::Option* depth =
        app.add_option("--depth", depthText, "The depth of that region's neighbourhood on the page")->type_name("N");
    CLI::Option* maxNodes =
        app.add_option("--max-nodes", maxNodesText,
                       "Refuse a picture of more than N regions; the page draws at most N at once (default 200)")
            ->type_name("N");
    CLI::Option* layoutTimeout =
        app.add_option("--layout-timeout", layoutTimeoutText,
                       "Stop dot and fail when --svg's layout takes longer than S seconds (default 60)")
            ->type_name("S");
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
        // Both write to stdout, which takes one document. --svg and --html write to files and go
        // with either.
        if (options.json && options.dot) throw UsageError("--json and --dot each replace the table: give one");
        if (width->count() > 0 && (options.json || options.dot)) {
            throw UsageError("--width sets the table's width: not with --json or --dot");
        }
        if (maxNodes->count() > 0 && !options.DrawsPicture() && options.htmlPath.empty()) {
            throw UsageError("--max-nodes limits a picture or the page: give --dot, --svg FILE or --html FILE");
        }
        if (region->count() > 0 && options.htmlPath.empty()) {
            throw UsageError("--region opens the page on a region: give --html FILE");
        }
        // Together with the check above, this makes --depth need --html too, since --region is
        // refused without it.
        if (depth->count() > 0 && region->count() == 0) {
            throw UsageError("--depth counts steps from a region: give --region ID");
        }
        if (region->count() > 0) {
            // Catalogs hold negative ids as well, so the limit passed is the least 32-bit number
            // rather than 0.
            options.region = ParseRegionId("--region", regionText, std::numeric_limits<int32_t>::min());
        }
        if (depth->count() > 0) {
            // The upper limit of 2147483647 fits into an unsigned, so the cast loses nothing. 0 is
            // accepted as a depth.
            options.depth =
                static_cast<unsigned>(ParseWholeNumber("--depth", depthText, 0, std::numeric_limits<int32_t>::max()));
        }
        // kLargestPicture caps even an explicit --max-nodes, so the option cannot lift the limit
        // altogether.
        if (maxNodes->count() > 0) options.maxNodes = ParseWholeNumber("--max-nodes", maxNodesText, 1, kLargestPicture);
        if (layoutTimeout->count() > 0 && options.svgPath.empty()) {
            throw UsageError("--layout-timeout limits how long dot may draw --svg: give --svg FILE");
        }
        if (layoutTimeout->count() > 0) options.layoutTimeout = ParseSeconds("--layout-timeout", layoutTimeoutText);
        options.width = width->count() > 0 ? ParseWholeNumber("--width", widthText, kMinimumTableWidth, kWidestTable)
                                           : DefaultTableWidth();
        if (timeout->count() > 0) options.timeout = ParseSeconds("--timeout", timeoutText);
    } catch (const CLI::Success& done) {
        // --help ends here: CLI11 reports it as a Success, which exit() prints and turns into
        // status 0. Success derives from ParseError, so this handler has to come before the next
        // one, or asking for help would count as trouble.
        return app.exit(done);
    } catch (const CLI::ParseError& error) {
        // Printed here rather than by app.exit(), which would return one of CLI11's own codes
        // instead of the documented 2.
        std::cerr << "regioncat diff: " << error.what() << " (see regioncat diff --help)\n";
        return kTrouble;
    } catch (const UsageError& error) {
        std::cerr << "regioncat diff: " << error.what() << " (see regioncat diff --help)\n";
        return kTrouble;
    }

    Progress progress;
    std::string reading;  // the side being read, which a failure names
    try {
        std::string dotProgram;
        std::vector<std::pair<std::string, std::string>> outputs;
        if (!options.svgPath.empty()) outputs.emplace_back("--svg", options.svgPath);
        if (!options.htmlPath.empty()) outputs.emplace_back("--html", options.htmlPath);
        // The outputs are checked before either side is read, because reading a model may take
        // minutes and a wrong path or a missing dot should fail at once. This first check also
        // covers the inputs, so that a picture or page does not replace a model it is made from.
        CheckOutputsApart({{"the old side", options.oldFile}, {"the new side", options.newFile}}, outputs);
        if (!options.htmlPath.empty()) {
            if (!ExplorerPageBuilt()) throw UnavailableOutput(kExplorerPageMissing);
            CheckOutputPath(options.htmlPath);
        }
        if (!options.svgPath.empty()) {
            CheckOutputPath(options.svgPath);
            // Looked up now although it is used much later, so that a missing Graphviz is reported
            // before the models are read.
            dotProgram = FindDotProgram();
        }
        reading = options.oldFile;
        ReadSide oldRead(options.oldFile, options, progress);
        reading = options.newFile;
        ReadSide newRead(options.newFile, options, progress);
        // Both sides are read; a later failure belongs to neither file and must not be reported
        // under the name of the last one.
        reading.clear();
        progress.Begin("comparing");
        // The sides are made from what oldRead and newRead keep, which live until the end of this
        // block, beyond the last use of the diff.
        const CatalogDiff::DiffSide oldSide = oldRead.Side(), newSide = newRead.Side();
        const CatalogDiff::Diff diff = CatalogDiff::Compare(oldSide, newSide, options.match);
        // Refused before a picture, page or table is made, so --strict leaves no output behind.
        // Interrupt() comes before the message here as in the handlers below.
        if (options.strict && !diff.ambiguous.empty()) {
            progress.Interrupt();
            std::cerr << "regioncat diff: " << StrictRefusal(diff, oldSide, newSide) << "\n";
            return kTrouble;
        }
        // The picture first: a picture that cannot be made leaves stdout empty.
        std::string graph;
        if (options.DrawsPicture()) {
            const ChangePicture picture(diff, oldRead, newRead);
            // Exactly maxNodes regions still pass: with a limit of 200, 200 are drawn and 201
            // refused. The neighbours count too, so a few changes to regions with many links can
            // exceed it.
            if (picture.Size() > options.maxNodes) {
                throw UsageError(options.PictureOption() + ": the changes and their neighbours are " +
                                 std::to_string(picture.Size()) + " regions, more than --max-nodes " +
                                 std::to_string(options.maxNodes) + " (at most " + std::to_string(kLargestPicture) +
                                 "); the table and --json list every change");
            }
            graph = picture.Dot();
        }
        // --svg is laid out from the same text that --dot prints, so the two show the same graph
        // when both are given.
        if (!options.svgPath.empty()) WriteSvg(graph, options.svgPath, dotProgram, options.layoutTimeout);
        std::string diffDocument;
        // Made once for both uses: the page embeds the very document that --json prints.
        if (options.json || !options.htmlPath.empty()) diffDocument = CatalogDiff::DiffJsonText(diff, oldSide, newSide);
        if (!options.htmlPath.empty()) WriteDiffPage(diff, oldRead, newRead, diffDocument, options);
        // Takes the progress display away before the result is written, so that the two do not mix
        // on a terminal.
        progress.ClearForOutput();
        if (options.dot) {
            std::cout << graph;
        } else if (options.json) {
            std::cout << diffDocument;
        } else {
            WriteDiffTable(std::cout, diff, oldSide, newSide, options.width);
        }
        // Flushed before the stream is tested: a full disk or a closed pipe may show up just when
        // the buffered text is really written. Otherwise a truncated diff could still end in 0 or
        // 1.
        std::cout.flush();
        progress.End();
        if (!std::cout) {
            std::cerr << "regioncat diff: cannot write to stdout\n";
            return kTrouble;
        }
        return diff.Differs() ? kDifferent : kSame;
    } catch (const UsageError& error) {
        progress.Interrupt();
        std::cerr << "regioncat diff: " << error.what() << " (see regioncat diff --help)\n";
    } catch (const ModelReadError& error) {
        progress.Interrupt();
        // No file is put before the message, since a ModelReadError names its file itself.
        std::cerr << "regioncat diff: " << error.what() << "\n";
    } catch (const std::exception& error) {
        progress.Interrupt();
        // Other exceptions know nothing of the file, so the side being read is put in front;
        // `reading` is empty before the first read and after the second.
        std::cerr << "regioncat diff: " << (reading.empty() ? "" : reading + ": ") << error.what() << "\n";
    }
    // Reached from the three handlers above; success and the refusals inside the block have
    // returned already.
    return kTrouble;
}
