// The topology diff of two catalogs (catalogdiff), on the arrays of each catalog's snapshot, with the
// entities' tags, names and groups that the package's Python gathered from the regions' data.
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include <CatalogDiff.h>

#include "Bindings.h"

namespace py = pybind11;

namespace rcpython {
namespace {

// Answers a copy, so the result does not depend on the Python object afterwards. The conversion is
// forced: a list or an array of another number type is cast to contiguous int64, and a fraction
// loses its decimals (2.7 becomes 2). What cannot be converted gives a null array with the Python
// error cleared, so the test below has to raise its own.
std::vector<int64_t> Integers(const py::handle& values) {
    const auto array = py::array_t<int64_t, py::array::c_style | py::array::forcecast>::ensure(values);
    if (!array || array.ndim() != 1) throw py::value_error("entities: a one-dimensional array of integers wanted");
    return std::vector<int64_t>(array.data(), array.data() + array.size());
}

// Takes any iterable, in its order. The length is not checked here: EntitiesOf compares it with
// the region count or with the group tags. An entry that is no text makes the cast throw.
std::vector<std::string> Texts(const py::handle& values) {
    std::vector<std::string> texts;
    for (const py::handle value : values) texts.push_back(value.cast<std::string>());
    return texts;
}

// (tags, names, group_offsets, group_tags, group_names), or None for a side whose regions carry no
// entity: read into the library's form, one entry per region of `count`.
CatalogDiff::EntityAttributes EntitiesOf(const py::object& entities, std::size_t count, const char* side) {
    CatalogDiff::EntityAttributes read;
    // None skips the size checks below: the vectors stay empty even when `count` is not 0.
    if (entities.is_none()) return read;
    const auto parts = entities.cast<py::tuple>();
    if (parts.size() != 5) throw py::value_error(std::string(side) + " entities: a tuple of 5 wanted");
    read.tags = Integers(parts[0]);
    read.names = Texts(parts[1]);
    read.groupOffsets = Integers(parts[2]);
    const std::vector<int64_t> groupTags = Integers(parts[3]);
    const std::vector<std::string> groupNames = Texts(parts[4]);
    // Region k owns the groups from groupOffsets[k] up to, not including, groupOffsets[k + 1].
    // With 2 regions and offsets 0, 2, 3, region 0 has groups 0 and 1, and region 1 has group 2.
    // The length test must come first: it proves that there is at least one offset, which front()
    // and back() need. Starting at 0, ending at the group count and never falling together keep
    // every offset in range.
    if (read.tags.size() != count || read.names.size() != count || read.groupOffsets.size() != count + 1 ||
        groupTags.size() != groupNames.size() || read.groupOffsets.front() != 0 ||
        read.groupOffsets.back() != static_cast<int64_t>(groupTags.size()) ||
        !std::is_sorted(read.groupOffsets.begin(), read.groupOffsets.end())) {
        throw py::value_error(std::string(side) + " entities do not fit its " + std::to_string(count) + " regions");
    }
    // Indexing both lists by k relies on the equal lengths checked above.
    for (std::size_t k = 0; k < groupTags.size(); ++k) read.groups.push_back({groupTags[k], groupNames[k]});
    return read;
}

// Turns positions in a catalog's arrays into region ids, keeping their order. The positions must
// come from the same snapshot as `arrays`; those of the other side would pick wrong ids or run
// past the end.
py::array_t<int64_t> IdsOf(const RegionCatalogArrays& arrays, const std::vector<std::size_t>& regions) {
    py::array_t<int64_t> ids(static_cast<py::ssize_t>(regions.size()));
    auto out = ids.mutable_unchecked<1>();
    for (std::size_t k = 0; k < regions.size(); ++k) out(static_cast<py::ssize_t>(k)) = arrays.ids[regions[k]];
    return ids;
}

py::tuple Diff(CatalogState& oldCatalog, CatalogState& newCatalog, const std::string& match,
               const py::object& oldEntities, const py::object& newEntities, const std::string& oldName,
               const std::string& newName) {
    static const std::map<std::string, CatalogDiff::MatchBy> kMatches{
        {"id", CatalogDiff::MatchBy::kId}, {"tag", CatalogDiff::MatchBy::kTag}, {"name", CatalogDiff::MatchBy::kName}};
    // An unknown `match` is refused here, before either catalog is read.
    const auto by = kMatches.find(match);
    if (by == kMatches.end())
        throw py::value_error("match must be 'id', 'tag' or 'name', not " +
                              py::repr(py::str(match)).cast<std::string>());
    // Both snapshots are read before any Python runs: a catalog is the same during the whole diff.
    const std::shared_ptr<const Snapshot> oldSnapshot = oldCatalog.Current();
    const std::shared_ptr<const Snapshot> newSnapshot = newCatalog.Current();
    const RegionCatalogArrays& oldArrays = *oldSnapshot->arrays;
    const RegionCatalogArrays& newArrays = *newSnapshot->arrays;
    const CatalogDiff::EntityAttributes oldRead = EntitiesOf(oldEntities, oldArrays.count, "old");
    const CatalogDiff::EntityAttributes newRead = EntitiesOf(newEntities, newArrays.count, "new");
    const CatalogDiff::DiffSide oldSide{oldArrays, oldRead, oldName}, newSide{newArrays, newRead, newName};
    const CatalogDiff::Diff diff = CatalogDiff::Compare(oldSide, newSide, by->second);
    // Entry k of both lists belongs to the same change: a first change from old position 3 to new
    // position 5 puts 3 and 5 at index 0 of each, so the two id arrays can be read in step.
    std::vector<std::size_t> changedOld, changedNew;
    for (const CatalogDiff::RegionChange& change : diff.changed) {
        changedOld.push_back(change.oldRegion);
        changedNew.push_back(change.newRegion);
    }
    // Removed regions are positions in the old arrays and added ones in the new.
    return py::make_tuple(CatalogDiff::DiffJsonText(diff, oldSide, newSide), IdsOf(oldArrays, diff.removed),
                          IdsOf(newArrays, diff.added), IdsOf(oldArrays, changedOld), IdsOf(newArrays, changedNew));
}

}  // namespace

void RegisterDiff(py::module_& module) {
    module.def("_diff", &Diff, py::arg("old"), py::arg("new"), py::arg("match"), py::arg("old_entities"),
               py::arg("new_entities"), py::arg("old_name"), py::arg("new_name"),
               "The diff of two catalogs: (its JSON document, removed old ids, added new ids, the old and the new "
               "ids of the changed regions). Each side's entities are None or (tags, names, group_offsets, "
               "group_tags, group_names), one entry per region in catalog order.");
}

}  // namespace rcpython
