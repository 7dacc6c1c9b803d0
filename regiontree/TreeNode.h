// A node of a builder tree and the cells of its sub-region list. A node implements the import's
// caller interfaces itself: it is its own sub-region iterator and its own mesh, so a node is one
// object and a link one small cell.
#pragma once

#include <cstddef>
#include <cstdint>

#include <regioncatalog/MeshInterfaces.h>

namespace Kvr {
namespace TreeBuilder {

class TreeNode;

// One entry of a node's sub-region list.
struct SubRegionLink {
    TreeNode* child;
    SubRegionLink* next;
};

// A node of a tree. Its sub-region iterator is the node itself: the import reads a node's
// sub-regions at most once per catalog, and never while it reads them already.
class TreeNode final : public DataInterfaces::IMeshRegion,
                       public DataInterfaces::IIterator<DataInterfaces::IMeshRegion>,
                       public DataInterfaces::IMesh,
                       public DataInterfaces::IMeshAuxiliary {
public:
    TreeNode(std::int32_t id, std::uint16_t dimension) noexcept : id(id), dimension(dimension) {}
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    DataInterfaces::IIterator<DataInterfaces::IMeshRegion>* GetSubRegions() override { return this; }
    std::uint16_t Dimension() const override { return dimension; }
    DataInterfaces::IMesh* GetMesh() override { return this; }
    std::int32_t Id() const override { return id; }

    bool Next(std::size_t count) override;
    void Reset() override;
    std::size_t Count() const override { return linkCount; }
    // Null when the iterator stands on no sub-region.
    DataInterfaces::IMeshRegion* Current() override;

    // `link` is fresh storage of the tree; it becomes the last sub-region.
    void AppendLink(SubRegionLink* link, TreeNode* child) noexcept;
    void* Data() const { return data; }
    void SetData(void* callerData) { data = callerData; }

private:
    SubRegionLink* firstLink = nullptr;
    SubRegionLink* lastLink = nullptr;
    SubRegionLink* position = nullptr;  // the link stood on; null before the first and after the last
    void* data = nullptr;
    std::size_t linkCount = 0;
    std::int32_t id;
    std::uint16_t dimension;
    bool beforeFirst = true;
};

}  // namespace TreeBuilder
}  // namespace Kvr
