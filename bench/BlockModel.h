// A caller's mesh-region tree of a block of n x n x n hexahedral cells: one root over the cells,
// each cell over its 6 faces, each face over its 4 edges, each edge over its 2 vertices. Faces,
// edges and vertices shared by neighbours are one node listed by each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/regioncatalog.h>

namespace rcbench {

using Kvr::DataInterfaces::IIterator;
using Kvr::DataInterfaces::IMesh;
using Kvr::DataInterfaces::IMeshRegion;

class BlockNode final : public IMeshRegion {
public:
    BlockNode() : subRegionIterator(*this) {}
    BlockNode(const BlockNode&) = delete;
    BlockNode& operator=(const BlockNode&) = delete;

    IIterator<IMeshRegion>* GetSubRegions() override { return &subRegionIterator; }
    std::uint16_t Dimension() const override { return dimension; }
    IMesh* GetMesh() override { return mesh; }
    std::int32_t Id() const override { return id; }

    // `subRegions` points at `subRegionCount` entries owned by the model.
    void Set(std::int32_t newId, std::uint16_t newDimension, IMesh* newMesh, IMeshRegion* const* newSubRegions,
             std::size_t newSubRegionCount);

private:
    class SubRegionIterator final : public IIterator<IMeshRegion> {
    public:
        explicit SubRegionIterator(const BlockNode& owner) : owner(owner) {}
        bool Next(std::size_t count) override;
        void Reset() override { position = 0; }
        std::size_t Count() const override { return owner.subRegionCount; }
        IMeshRegion* Current() override;

    private:
        const BlockNode& owner;
        std::size_t position = 0;  // 0 before the first element, k on element k - 1
    };

    std::int32_t id = 0;
    std::uint16_t dimension = 0;
    IMesh* mesh = nullptr;
    IMeshRegion* const* subRegions = nullptr;
    std::size_t subRegionCount = 0;
    SubRegionIterator subRegionIterator;
};

class BlockModel {
public:
    explicit BlockModel(int cellsPerSide);
    BlockModel(const BlockModel&) = delete;
    BlockModel& operator=(const BlockModel&) = delete;

    MeshRegionHandle Root() { return reinterpret_cast<MeshRegionHandle>(static_cast<IMeshRegion*>(&nodes[0])); }
    // Every node has its own id: ids run from 0 (the root) to RegionCount() - 1.
    std::size_t RegionCount() const { return regionCount; }

private:
    class BlockMesh final : public IMesh {};

    BlockMesh mesh;
    std::size_t regionCount;
    std::unique_ptr<BlockNode[]> nodes;  // indexed by id; never moves
    std::vector<IMeshRegion*> subRegionLists;
};

}  // namespace rcbench
