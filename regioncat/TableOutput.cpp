// Tables with a column for each field, each as wide as its longest value; the entity name and
// physical group columns appear only when some entity has one. In a limited width the widest columns
// give way first, and a cell too long for its column wraps at spaces, '/' and "::" (a word too long
// for it is cut).
#include "TableOutput.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <numeric>
#include <string>

#include "InputChecks.h"
#include "RegionCounts.h"
#include "ShownText.h"
#include "SystemCalls.h"

namespace {

constexpr std::size_t kColumnGap = 2;

// Characters on a terminal: UTF-8 continuation bytes take no column.
std::size_t DisplayWidth(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The longest prefix of `text` that is at most `width` columns, in bytes, never splitting a character.
std::size_t BytesWithin(const std::string& text, std::size_t width) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && columns++ == width) return i;
    }
    return text.size();
}

// A part of a cell that a line may end after: a word, or the part of a word up to a '/' or a "::" (a
// name's path), kept with the separator it ends at.
struct Piece {
    std::string text;
    bool afterSpace;  // a space stood before it, which a line break takes
};

std::vector<Piece> Pieces(const std::string& text) {
    std::vector<Piece> pieces;
    std::string current;
    bool afterSpace = false;
    auto finish = [&](bool nextAfterSpace) {
        if (current.empty()) {
            afterSpace = afterSpace || nextAfterSpace;  // spaces in a row count as one
            return;
        }
        pieces.push_back({current, afterSpace});
        current.clear();
        afterSpace = nextAfterSpace;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            finish(true);
            continue;
        }
        current += text[i];
        if (text[i] == '/' || (text[i] == ':' && current.size() > 1 && current[current.size() - 2] == ':')) {
            finish(false);
        }
    }
    finish(false);
    return pieces;
}

// `text` as lines of at most `width` columns (0: one line), broken at spaces, after '/' and after
// "::"; inside a piece only when the piece alone is wider than `width`.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
    if (width == 0) return {text};
    std::vector<std::string> lines{""};
    for (const Piece& piece : Pieces(text)) {
        std::string& line = lines.back();
        std::string joined = (piece.afterSpace ? " " : "") + piece.text;
        if (!line.empty() && DisplayWidth(line) + DisplayWidth(joined) <= width) {
            line += joined;
            continue;
        }
        if (!line.empty()) lines.emplace_back();
        std::string word = piece.text;
        while (DisplayWidth(word) > width) {
            std::size_t cut = BytesWithin(word, width);
            lines.back() = word.substr(0, cut);
            lines.emplace_back();
            word.erase(0, cut);
        }
        lines.back() = word;
    }
    return lines;
}

void WriteWrapped(std::ostream& out, const std::string& text, std::size_t width) {
    for (const std::string& line : Wrap(text, width)) out << line << '\n';
}

std::string IdsText(const std::vector<int64_t>& ids) {
    std::string text;
    char digits[24];
    for (int64_t id : ids) {
        if (!text.empty()) text += ' ';
        text.append(digits, std::to_chars(digits, digits + sizeof digits, id).ptr);
    }
    return text;
}

std::string PhysicalGroupsText(const ModelEntity& entity) {
    std::string text;
    for (const PhysicalGroup& group : entity.physicalGroups) {
        if (!text.empty()) text += ", ";
        text += std::to_string(group.tag);
        if (!group.name.empty()) text += " \"" + ShownText(group.name) + "\"";
    }
    return text;
}

struct Column {
    std::string heading;
    bool numeric;  // right-aligned
};

// Shares `budget` among columns that each want `demand`: the smallest demands are met first, the
// rest share what is left equally.
std::vector<std::size_t> ShareOut(const std::vector<std::size_t>& demand, std::size_t budget) {
    std::vector<std::size_t> order(demand.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return demand[a] < demand[b]; });
    std::vector<std::size_t> shares(demand.size());
    for (std::size_t placed = 0; placed < order.size(); ++placed) {
        shares[order[placed]] = std::min(demand[order[placed]], budget / (order.size() - placed));
        budget -= shares[order[placed]];
    }
    return shares;
}

// Column widths within `width`: the columns first share out room for their floors (a number whole, a
// heading's longest word), then the rest of what each needs, both times the narrowest first, so that a long list gives way
// before an id does. With at least one character of room per column, every column gets one.
std::vector<std::size_t> FitColumns(const std::vector<std::size_t>& natural, const std::vector<std::size_t>& floors,
                                    std::size_t width) {
    std::size_t gaps = kColumnGap * (natural.size() - 1);
    if (width == 0 || std::accumulate(natural.begin(), natural.end(), gaps) <= width) return natural;
    std::size_t budget = width - gaps;
    std::vector<std::size_t> base = ShareOut(floors, budget);
    std::vector<std::size_t> extra;
    for (std::size_t i = 0; i < natural.size(); ++i) extra.push_back(natural[i] - base[i]);
    std::vector<std::size_t> widths =
        ShareOut(extra, budget - std::accumulate(base.begin(), base.end(), std::size_t{0}));
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] += base[i];
    return widths;
}

std::size_t LongestWord(const std::string& text) {
    std::size_t longest = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find(' ', start), text.size());
        longest = std::max(longest, DisplayWidth(text.substr(start, end - start)));
        start = end + 1;
    }
    return longest;
}

void WriteTable(std::ostream& out, const std::vector<const CatalogRegion*>& regions, std::size_t width) {
    bool named =
        std::any_of(regions.begin(), regions.end(), [](const CatalogRegion* r) { return !r->entity->name.empty(); });
    bool grouped = std::any_of(regions.begin(), regions.end(),
                               [](const CatalogRegion* r) { return !r->entity->physicalGroups.empty(); });

    std::vector<Column> columns{
        {"id", true}, {"dim", true}, {"tag", true}, {"bounding regions", false}, {"bounded regions", false}};
    if (named) columns.push_back({"entity name", false});
    if (grouped) columns.push_back({"physical groups", false});

    // A row's cells are made twice, to measure the columns and to write them, rather than kept for
    // every region: a catalog of millions would hold its table twice over.
    auto cellsOf = [named, grouped](const CatalogRegion& region) {
        std::vector<std::string> row{std::to_string(region.id), std::to_string(region.dimension),
                                     TagText(*region.entity), IdsText(region.bounding), IdsText(region.bounded)};
        if (named) row.push_back(ShownText(region.entity->name));
        if (grouped) row.push_back(PhysicalGroupsText(*region.entity));
        return row;
    };

    std::vector<std::size_t> natural;
    for (const Column& column : columns) natural.push_back(DisplayWidth(column.heading));
    for (const CatalogRegion* region : regions) {
        const std::vector<std::string> row = cellsOf(*region);
        for (std::size_t i = 0; i < row.size(); ++i) natural[i] = std::max(natural[i], DisplayWidth(row[i]));
    }
    std::vector<std::size_t> floors;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        floors.push_back(columns[i].numeric ? natural[i] : std::min(natural[i], LongestWord(columns[i].heading)));
    }
    std::vector<std::size_t> widths = FitColumns(natural, floors, width);

    std::string unwrapped;  // one buffer for every row of an unlimited width
    auto writeRow = [&](const std::vector<std::string>& cells) {
        if (width == 0) {
            // Each cell whole on one line, as Wrap leaves it, without a line of its own for each.
            unwrapped.clear();
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i > 0) unwrapped.append(kColumnGap, ' ');
                const std::size_t padding = widths[i] - std::min(widths[i], DisplayWidth(cells[i]));
                if (columns[i].numeric) unwrapped.append(padding, ' ');
                unwrapped += cells[i];
                if (!columns[i].numeric) unwrapped.append(padding, ' ');
            }
            unwrapped.erase(unwrapped.find_last_not_of(' ') + 1);
            out << unwrapped << '\n';
            return;
        }
        std::vector<std::vector<std::string>> wrapped;
        std::size_t height = 1;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            wrapped.push_back(Wrap(cells[i], width == 0 ? 0 : widths[i]));
            height = std::max(height, wrapped.back().size());
        }
        for (std::size_t lineIndex = 0; lineIndex < height; ++lineIndex) {
            std::string line;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i > 0) line += std::string(kColumnGap, ' ');
                std::string text = lineIndex < wrapped[i].size() ? wrapped[i][lineIndex] : "";
                std::string padding(widths[i] - std::min(widths[i], DisplayWidth(text)), ' ');
                line += columns[i].numeric ? padding + text : text + padding;
            }
            line.erase(line.find_last_not_of(' ') + 1);
            out << line << '\n';
        }
    };
    std::vector<std::string> headings;
    for (const Column& column : columns) headings.push_back(column.heading);
    writeRow(headings);
    // A catalog document's ids need not be made so.
    if (std::all_of(regions.begin(), regions.end(), [](const CatalogRegion* r) {
            return r->entity->tag && r->id == 4 * static_cast<int64_t>(*r->entity->tag) + r->entity->dimension;
        }))
        WriteWrapped(out, "id = 4 × tag + dim", width);
    for (const CatalogRegion* region : regions) writeRow(cellsOf(*region));
}

std::string CountOf(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace

void WriteCatalogTable(std::ostream& out, const std::vector<CatalogRegion>& regions, std::size_t width) {
    std::vector<const CatalogRegion*> rows;
    rows.reserve(regions.size());
    for (const CatalogRegion& region : regions) rows.push_back(&region);
    WriteTable(out, rows, width);
    std::string summary = CountOf(regions.size(), "region", "regions") + ":";
    const char* separator = " ";
    for (const auto& [dimension, count] : CountByDimension(regions)) {
        summary += separator + std::to_string(count) + " of dimension " + std::to_string(dimension);
        separator = ", ";
    }
    out << '\n';
    WriteWrapped(out, summary, width);
}

void WriteNeighbourhoodTable(std::ostream& out, const RegionNeighbourhood& neighbourhood, std::size_t width) {
    const std::string region = "region " + std::to_string(neighbourhood.region->id);
    WriteWrapped(out, region + ":", width);
    WriteTable(out, {neighbourhood.region}, width);
    const std::size_t bounding = neighbourhood.bounding.size();
    out << '\n';
    WriteWrapped(out, region + " is bounded by " + CountOf(bounding, "region", "regions") + (bounding == 0 ? "" : ":"),
                 width);
    if (bounding != 0) WriteTable(out, neighbourhood.bounding, width);
    const std::size_t bounded = neighbourhood.bounded.size();
    out << '\n';
    WriteWrapped(out, region + " bounds " + CountOf(bounded, "region", "regions") + (bounded == 0 ? "" : ":"), width);
    if (bounded != 0) WriteTable(out, neighbourhood.bounded, width);
}

std::size_t DefaultTableWidth() {
    std::size_t columns = StdoutTerminalWidth();
    if (columns == 0) return 0;
    if (const char* variable = std::getenv("COLUMNS")) {
        try {
            columns = ParseWholeNumber("COLUMNS", variable, 1, kWidestTable);
        } catch (const UsageError&) {
            // Not a width: the terminal's own stands.
        }
    }
    return std::max(columns, kMinimumTableWidth);
}
