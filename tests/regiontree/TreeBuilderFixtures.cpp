// Helpers of the tree builder's tests.
#include "TreeBuilderFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#if defined(_WIN32)
#  include <windows.h>  // before oleauto.h, which needs its types
#  include <oleauto.h>
#endif

namespace rctest {

using Kvr::DataInterfaces::IIterator;
using Kvr::DataInterfaces::IMesh;
using Kvr::DataInterfaces::IMeshRegion;

namespace {

// The name comes back as a system string that the caller owns, so it is copied into text before
// SysFreeString releases it. Each wide character is cut to one byte, which keeps the decimal
// digits that DescribeCatalog compares with but not characters beyond that range.
std::string NameOf(RegionHandle region) {
    wchar_t* name = IRegionInfo_GetName(IRegion_GetRegionInfo(region));
    std::string text;
    for (const wchar_t* c = name; *c != 0; ++c) text += static_cast<char>(*c);
    SysFreeString(name);
    return text;
}

}  // namespace

// Steps through the catalog's regions and, inside that, through each region's bounds. Each
// iterator is Reset before its first Next, so the text doesn't depend on where an earlier reader
// left it. An empty catalog gives an empty string.
std::string DescribeCatalog(RegionCatalogHandle catalog) {
    RegionIteratorHandle regions = nullptr;
    EXPECT_EQ(CKRC_GetRegions(catalog, &regions), kRegionSuccess);
    std::ostringstream text;
    IRegionIterator_Reset(regions);
    while (IRegionIterator_Next(regions)) {
        RegionHandle region = IRegionIterator_Current(regions);
        if (text.tellp() > 0) text << ' ';
        text << IRegion_Id(region) << ':' << IRegion_Dimension(region);
        // The name is written only where it differs from the decimal id, so the usual region stays
        // as short as "2:1(4)".
        if (NameOf(region) != std::to_string(IRegion_Id(region))) text << "[named " << NameOf(region) << ']';
        text << '(';
        RegionIteratorHandle bounds = IRegion_GetBounds(region);
        IRegionIterator_Reset(bounds);
        for (bool first = true; IRegionIterator_Next(bounds); first = false) {
            text << (first ? "" : " ") << IRegion_Id(IRegionIterator_Current(bounds));
        }
        text << ')';
    }
    return text.str();
}

// childOffsets starts with a single 0, so n entries have n + 1 offsets, and the children of entry
// e are childIndices from childOffsets[e] up to childOffsets[e + 1]. Adding children {1, 2} and
// then none gives offsets 0, 2, 2.
void TreeArrays::Add(std::int32_t id, std::uint16_t dimension, const std::vector<std::size_t>& children) {
    ids.push_back(id);
    dimensions.push_back(dimension);
    childIndices.insert(childIndices.end(), children.begin(), children.end());
    childOffsets.push_back(childIndices.size());
}

TreeArrays TangledArrays(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    TreeArrays arrays;
    // About one id in eight repeats an earlier one; the dimension follows the id, so repeats agree.
    const auto distinct = static_cast<std::int32_t>(count - count / 8);
    // The remainder of a negative id is negative in C++, so 4 is added and the remainder taken
    // again: id -1 gives -1, then 3.
    auto dimensionOf = [](std::int32_t id) { return static_cast<std::uint16_t>((id % 4 + 4) % 4); };
    for (std::size_t entry = 0; entry < count; ++entry) {
        // With count 100, distinct is 88 and the ids run from -29 to 58.
        std::int32_t id = static_cast<std::int32_t>(random() % distinct) - distinct / 3;
        std::vector<std::size_t> children;
        const std::size_t childCount = random() % 5;
        for (std::size_t k = 0; k < childCount; ++k) children.push_back(random() % count);
        if (random() % 10 == 0) children.push_back(entry);
        // This comes after the link to itself, so that link may be the one repeated.
        if (random() % 10 == 0 && !children.empty()) children.push_back(children.front());
        arrays.Add(id, dimensionOf(id), children);
    }
    return arrays;
}

// All nodes are made before the first link, because a child index may name a later entry whose
// handle would not exist yet.
std::vector<RegionTreeNodeHandle> AddOneByOne(RegionTreeHandle tree, const TreeArrays& arrays) {
    std::vector<RegionTreeNodeHandle> nodes(arrays.Count());
    for (std::size_t entry = 0; entry < arrays.Count(); ++entry) {
        EXPECT_EQ(RCTB_AddNode(tree, arrays.ids[entry], arrays.dimensions[entry], &nodes[entry]), kRegionSuccess)
            << RCTB_LastError(tree);
    }
    for (std::size_t entry = 0; entry < arrays.Count(); ++entry) {
        for (std::size_t k = arrays.childOffsets[entry]; k < arrays.childOffsets[entry + 1]; ++k) {
            EXPECT_EQ(RCTB_LinkNodes(tree, nodes[entry], nodes[arrays.childIndices[k]]), kRegionSuccess)
                << RCTB_LastError(tree);
        }
    }
    return nodes;
}

// One object serves as the region and as the iterator over its sub-regions: GetSubRegions keeps
// the target's iterator in subRegions and answers itself. Next, Reset, Count and Current therefore
// need GetSubRegions to have been called first.
class RecordingFront::Node final : public IMeshRegion, public IIterator<IMeshRegion> {
public:
    // The id is read once from the target here, without a record, so that Log can label every call
    // without making one itself.
    Node(RecordingFront& front, IMeshRegion* target) : front(front), target(target), id(target->Id()) {}

    IIterator<IMeshRegion>* GetSubRegions() override {
        Log('s');
        subRegions = target->GetSubRegions();
        return this;
    }
    std::uint16_t Dimension() const override {
        Log('d');
        return target->Dimension();
    }
    IMesh* GetMesh() override {
        Log('m');
        return target->GetMesh();
    }
    std::int32_t Id() const override {
        Log('i');
        return target->Id();
    }
    bool Next(std::size_t count) override {
        Log('n');
        return subRegions->Next(count);
    }
    void Reset() override {
        Log('r');
        subRegions->Reset();
    }
    std::size_t Count() const override { return subRegions->Count(); }
    IMeshRegion* Current() override {
        Log('c');
        // The child is answered as its own front; the bare node would take the rest of the walk
        // out of the log.
        return front.FrontOf(subRegions->Current());
    }

private:
    void Log(char call) const { front.records.push_back(Record{id, call}); }

    RecordingFront& front;
    IMeshRegion* target;
    std::int32_t id;
    IIterator<IMeshRegion>* subRegions = nullptr;
};

// Both are defined here, where Node is complete, because destroying the unique_ptr values in
// fronts needs the whole type.
RecordingFront::RecordingFront() = default;
RecordingFront::~RecordingFront() = default;

// Makes one front per node and keeps it in the map, so a node reached over several links, or again
// through a cycle, has the same address each time. The node must not be null, since the
// constructor of Node asks it for its id.
IMeshRegion* RecordingFront::FrontOf(IMeshRegion* node) {
    std::unique_ptr<Node>& front = fronts[node];
    if (!front) front = std::make_unique<Node>(*this, node);
    return front.get();
}

MeshRegionHandle RecordingFront::Root(MeshRegionHandle node) {
    return reinterpret_cast<MeshRegionHandle>(FrontOf(reinterpret_cast<IMeshRegion*>(node)));
}

}  // namespace rctest
