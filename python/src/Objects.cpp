// What the state behind the Python objects does in C++: bulk adds, imports that keep their trees,
// reads through the arrays library, and a region's relations through its interfaces.
#include "Objects.h"

#include <algorithm>
#include <limits>

#include <StrictInfoQuery.h>

#include "Arguments.h"

namespace py = pybind11;

using Kvr::DataInterfaces::IIterator;
using Kvr::DataInterfaces::IRegion;
using Kvr::DataInterfaces::IRegionInfo;

namespace rcpython {

// Each range is that of the type the values are stored in, so a dimension of 70000 lies outside
// its 0 to 65535. Offsets and indices stop at the largest int64. The braces read the arguments
// from left to right, so the ids are read first.
BulkArrays ReadBulk(py::handle ids, py::handle dimensions, py::handle childOffsets, py::handle childIndices) {
    constexpr std::int64_t kIndexMax = std::numeric_limits<std::int64_t>::max();
    return BulkArrays{IntegersAs<std::int32_t>(ids, "ids", std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()),
                      IntegersAs<std::uint16_t>(dimensions, "dimensions", 0, std::numeric_limits<std::uint16_t>::max()),
                      IntegersAs<std::size_t>(childOffsets, "child_offsets", 0, kIndexMax),
                      IntegersAs<std::size_t>(childIndices, "child_indices", 0, kIndexMax)};
}

// The handles are of use only while `tree` lives, so the caller must keep it with them.
std::vector<RegionTreeNodeHandle> AddBulk(TreeState& tree, const BulkArrays& bulk) {
    const std::vector<Kvr::TreeBuilder::RegionTreeNode> made =
        tree.tree.AddNodes(bulk.ids, bulk.dimensions, bulk.childOffsets, bulk.childIndices);
    std::vector<RegionTreeNodeHandle> nodes;
    nodes.reserve(made.size());
    for (const Kvr::TreeBuilder::RegionTreeNode& node : made) nodes.push_back(node.Handle());
    return nodes;
}

// When the read throws, `snapshot` stays null and the next call tries again. The answer refers to
// the member itself, which an import resets: copy the pointer to hold the arrays longer.
const std::shared_ptr<const Snapshot>& CatalogState::Current() {
    if (!snapshot)
        snapshot =
            std::make_shared<const Snapshot>(Snapshot{Kvr::RegionArrays::ReadCatalog(catalog.Handle()), generation});
    return snapshot;
}

// All trees are kept before the first import, so a failure to keep one leaves the catalog
// unchanged. When an import throws, the roots before it stay imported.
void CatalogState::Import(const std::vector<Node>& roots) {
    for (const Node& root : roots) Keep(root.tree);
    for (const Node& root : roots) ImportRoot(*root.tree, root.handle);
}

// The roots must be nodes of `tree`, which is kept even when there are none.
void CatalogState::Import(const std::shared_ptr<TreeState>& tree, const std::vector<RegionTreeNodeHandle>& roots) {
    Keep(tree);
    for (RegionTreeNodeHandle root : roots) ImportRoot(*tree, root);
}

// Compares pointers, so a tree imported from many times is listed once.
void CatalogState::Keep(const std::shared_ptr<TreeState>& tree) {
    if (std::find(trees.begin(), trees.end(), tree) == trees.end()) trees.push_back(tree);
}

void CatalogState::ImportRoot(const TreeState& tree, RegionTreeNodeHandle root) {
    // Before the import: what it registers stays also when it throws.
    snapshot.reset();
    // Makes remembered positions stale: one found in generation 2 no longer holds in 3. It counts
    // per root, so importing three roots adds 3.
    ++generation;
    catalog.Import(Kvr::TreeBuilder::RegionTreeNode(tree.tree.Handle(), root));
}

// A region without info answers an empty list. The pointers are borrowed, so the catalog must
// outlive their use.
std::vector<IRegion*> BoundsOf(IRegion* region) {
    std::vector<IRegion*> bounds;
    IRegionInfo* info = Kvr::Companions::StrictInfoOf(*region);
    if (info == nullptr) return bounds;
    IIterator<IRegion>& iterator = *info->GetBoundingRegions();
    bounds.reserve(iterator.Count());
    // Starts from the beginning wherever the iterator stood; Next then steps onto a region before
    // Current reads it.
    iterator.Reset();
    while (iterator.Next(1)) bounds.push_back(iterator.Current());
    // Leaves the iterator rewound for whoever uses it next.
    iterator.Reset();
    return bounds;
}

}  // namespace rcpython
