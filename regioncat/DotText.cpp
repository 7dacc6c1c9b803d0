// The node and edge statements of the Graphviz picture.
#include "DotText.h"

#include <cstddef>
#include <map>

#include "ModelEntities.h"
#include "ShownText.h"

namespace {

// The dimension is unsigned, so the upper bound alone keeps the index inside the table.
std::string KindOf(uint64_t dimension) {
    static const char* const kinds[] = {"point", "curve", "surface", "volume"};
    return dimension < 4 ? kinds[dimension] : "dimension " + std::to_string(dimension);
}

// A long entity name (a CAD file's assembly path) shows its last parts in a node; the table and the
// JSON give it whole.
std::string ShortName(const std::string& name) {
    constexpr std::size_t kLongest = 32;
    if (name.size() <= kLongest) return name;
    // Looks for a slash only within the last 32 bytes, so that the tail starts at a whole path
    // part: in a 50-byte name the search begins at byte 18. Without a slash there, the last 32
    // bytes are kept.
    std::size_t cut = name.find('/', name.size() - kLongest);
    if (cut == std::string::npos) cut = name.size() - kLongest;
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;  // whole characters
    return "\u2026" + name.substr(cut);
}

}  // namespace

// A real line break becomes the two characters \n, which dot reads as a break. A backslash already
// in the text is doubled, so it can't act as an escape.
std::string DotQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// Parts are joined with real line breaks and nothing is quoted here, so the label must pass
// through DotQuoted before it enters a DOT statement.
std::string NodeLabel(const CatalogRegion& region) {
    std::string label = ShownText(region.name) + "\n" + KindOf(region.dimension);
    if (region.entity->tag) label += " " + TagText(*region.entity);
    if (!region.entity->name.empty()) label += "\n" + ShownText(ShortName(region.entity->name));
    for (const PhysicalGroup& group : region.entity->physicalGroups) {
        label += "\ngroup " + std::to_string(group.tag);
        if (!group.name.empty()) label += " " + ShownText(group.name);
    }
    return label;
}

const char* NodeShape(uint64_t dimension) {
    static const char* const shapes[] = {"circle", "ellipse", "box", "box3d"};
    return dimension < 4 ? shapes[dimension] : "octagon";
}

// Links to regions outside the list are dropped, since dot would otherwise create a bare node for
// each unknown name. Edges run from a region to the one that bounds it.
std::string EdgeStatements(const std::vector<const CatalogRegion*>& regions) {
    std::map<int64_t, const CatalogRegion*> shown;
    for (const CatalogRegion* region : regions) shown.emplace(region->id, region);
    std::string edges;
    for (const CatalogRegion* region : regions) {
        for (int64_t bounding : region->bounding) {
            auto target = shown.find(bounding);
            if (target != shown.end())
                edges += "  " + DotQuoted(region->name) + " -> " + DotQuoted(target->second->name) + ";\n";
        }
    }
    return edges;
}
