// Helpers of the tree builder's tests: the owners of the C++ face, a catalog written out as text, a
// tree description built both one node at a time and in bulk, and a recording stand-in that logs
// every call an import makes on a tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/RegionTreeBuilder.h>
#include <regioncatalog/regiontree.h>

namespace rctest {

using Kvr::TreeBuilder::Catalog;
using Kvr::TreeBuilder::RegionTree;

// Every region of the catalog in its order, as "id:dimension(bound bound ...)" separated by spaces.
std::string DescribeCatalog(RegionCatalogHandle catalog);

// A tree as the bulk form takes it.
struct TreeArrays {
    std::vector<std::int32_t> ids;
    std::vector<std::uint16_t> dimensions;
    std::vector<std::size_t> childOffsets{0};
    std::vector<std::size_t> childIndices;

    // Appends an entry whose children are the entries `children`.
    void Add(std::int32_t id, std::uint16_t dimension, const std::vector<std::size_t>& children);
    std::size_t Count() const { return ids.size(); }
};

// A pseudo-random tree of `count` entries with repeated ids, negative ids, links to itself, to
// earlier entries (ancestors and cycles) and repeated links; the same for the same seed.
TreeArrays TangledArrays(std::size_t count, std::uint32_t seed);

// Builds `arrays` into `tree` with RCTB_AddNode and RCTB_LinkNodes, entry by entry; answers the
// node of each entry.
std::vector<RegionTreeNodeHandle> AddOneByOne(RegionTreeHandle tree, const TreeArrays& arrays);

// Stands in front of a tree's nodes and logs every call that an import makes on them, by node id.
class RecordingFront {
public:
    struct Record {
        std::int32_t id;
        char call;  // i Id, d Dimension, m GetMesh, s GetSubRegions, r Reset, n Next, c Current
        bool operator==(const Record& other) const { return id == other.id && call == other.call; }
    };

    RecordingFront();
    ~RecordingFront();
    RecordingFront(const RecordingFront&) = delete;
    RecordingFront& operator=(const RecordingFront&) = delete;

    // The stand-in for `node`, as an import root.
    MeshRegionHandle Root(MeshRegionHandle node);
    const std::vector<Record>& Records() const { return records; }

private:
    class Node;
    Kvr::DataInterfaces::IMeshRegion* FrontOf(Kvr::DataInterfaces::IMeshRegion* node);

    std::unordered_map<Kvr::DataInterfaces::IMeshRegion*, std::unique_ptr<Node>> fronts;
    std::vector<Record> records;
};

}  // namespace rctest
