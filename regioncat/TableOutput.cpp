// Tables with a column for each field, aligned; the entity name and physical group columns appear
// only when some entity has one.
#include "TableOutput.h"

#include "RegionCounts.h"

#include <algorithm>
#include <string>

namespace {

std::string BoundsText(const CatalogRegion& region) {
    std::string text;
    for (int64_t id : region.bounds) {
        if (!text.empty()) text += ' ';
        text += std::to_string(id);
    }
    return text;
}

std::string PhysicalGroupsText(const ModelEntity& entity) {
    std::string text;
    for (const PhysicalGroup& group : entity.physicalGroups) {
        if (!text.empty()) text += ", ";
        text += std::to_string(group.tag);
        if (!group.name.empty()) text += " \"" + group.name + "\"";
    }
    return text;
}

void WriteTable(std::ostream& out, const std::vector<CatalogRegion>& regions) {
    bool named = std::any_of(regions.begin(), regions.end(), [](const CatalogRegion& r) { return !r.entity->name.empty(); });
    bool grouped = std::any_of(regions.begin(), regions.end(),
                               [](const CatalogRegion& r) { return !r.entity->physicalGroups.empty(); });

    struct Column {
        std::string heading;
        bool numeric;
    };
    std::vector<Column> columns{{"id", true}, {"dimension", true}, {"tag", true}};
    if (named) columns.push_back({"entity name", false});
    if (grouped) columns.push_back({"physical groups", false});
    columns.push_back({"bounds", false});

    std::vector<std::vector<std::string>> rows;
    rows.reserve(regions.size());
    for (const CatalogRegion& region : regions) {
        std::vector<std::string> row{std::to_string(region.id), std::to_string(region.dimension),
                                     std::to_string(region.entity->tag)};
        if (named) row.push_back(region.entity->name);
        if (grouped) row.push_back(PhysicalGroupsText(*region.entity));
        row.push_back(BoundsText(region));
        rows.push_back(std::move(row));
    }

    std::vector<std::size_t> widths;
    for (const Column& column : columns) widths.push_back(column.heading.size());
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }

    auto writeRow = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) line += "  ";
            std::string padding(widths[i] - cells[i].size(), ' ');
            bool last = i + 1 == cells.size();
            line += columns[i].numeric ? padding + cells[i] : (last ? cells[i] : cells[i] + padding);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    };
    std::vector<std::string> headings;
    for (const Column& column : columns) headings.push_back(column.heading);
    writeRow(headings);
    for (const std::vector<std::string>& row : rows) writeRow(row);
}

}  // namespace

void WriteCatalogTable(std::ostream& out, const std::vector<CatalogRegion>& regions) {
    WriteTable(out, regions);
    out << '\n' << regions.size() << " regions:";
    const char* separator = " ";
    for (const auto& [dimension, count] : CountByDimension(regions)) {
        out << separator << count << " of dimension " << dimension;
        separator = ", ";
    }
    out << '\n';
}

void WriteNeighbourhoodTable(std::ostream& out, const RegionNeighbourhood& neighbourhood) {
    const std::string id = std::to_string(neighbourhood.region.id);
    out << "region " << id << ":\n";
    WriteTable(out, {neighbourhood.region});
    out << "\n" << neighbourhood.bounding.size() << " regions bound " << id << (neighbourhood.bounding.empty() ? "\n" : ":\n");
    if (!neighbourhood.bounding.empty()) WriteTable(out, neighbourhood.bounding);
    out << "\n" << id << " bounds " << neighbourhood.bounded.size() << " regions" << (neighbourhood.bounded.empty() ? "\n" : ":\n");
    if (!neighbourhood.bounded.empty()) WriteTable(out, neighbourhood.bounded);
}
