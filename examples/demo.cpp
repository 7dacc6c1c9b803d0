// The library seen from a caller: it builds the mesh-region tree of two hexahedral cells that share
// a face, imports it into a catalog (owned by the C++ owner Kvr::Catalog), and prints every region of
// the catalog with its bounding regions, reading everything back through the flat functions of
// regioncatalog.h.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/RegionCatalogOwner.h>
#include <regioncatalog/regioncatalog.h>
#if defined(_WIN32)
#  include <windows.h>  // before oleauto.h, which needs its types
#  include <oleauto.h>
#endif

namespace {

using Kvr::DataInterfaces::IIterator;
using Kvr::DataInterfaces::IMesh;
using Kvr::DataInterfaces::IMeshRegion;

// The model's mesh. The catalog keeps a pointer to it, so it outlives the catalog.
class BlockMesh final : public IMesh {};

// One region of the model, made of the regions one dimension down that bound it. A region shared
// by several others (a face of two cells, an edge of several faces) is one object listed by each.
class ModelRegion final : public IMeshRegion {
public:
    ModelRegion(std::int32_t id, std::uint16_t dimension, IMesh* mesh)
        : id(id), dimension(dimension), mesh(mesh), subRegionIterator(subRegions) {}
    ModelRegion(const ModelRegion&) = delete;
    ModelRegion& operator=(const ModelRegion&) = delete;

    IIterator<IMeshRegion>* GetSubRegions() override { return &subRegionIterator; }
    std::uint16_t Dimension() const override { return dimension; }
    IMesh* GetMesh() override { return mesh; }
    std::int32_t Id() const override { return id; }

    ModelRegion& Add(ModelRegion& subRegion) {
        subRegions.push_back(&subRegion);
        return *this;
    }

private:
    class SubRegionIterator final : public IIterator<IMeshRegion> {
    public:
        explicit SubRegionIterator(const std::vector<IMeshRegion*>& elements) : elements(elements) {}

        bool Next(std::size_t count) override {
            position = std::min(position + count, elements.size() + 1);
            return StandsOnElement();
        }
        void Reset() override { position = 0; }
        std::size_t Count() const override { return elements.size(); }
        IMeshRegion* Current() override {
            if (!StandsOnElement()) throw std::out_of_range("no sub-region here");
            return elements[position - 1];
        }

    private:
        bool StandsOnElement() const { return position >= 1 && position <= elements.size(); }

        const std::vector<IMeshRegion*>& elements;
        std::size_t position = 0;  // 0 before the first element, k on element k - 1
    };

    std::int32_t id;
    std::uint16_t dimension;
    IMesh* mesh;
    std::vector<IMeshRegion*> subRegions;
    SubRegionIterator subRegionIterator;
};

// Two unit cubes side by side along x, sharing the face x = 1. Vertex (i, j, k) stands at x = i,
// y = j, z = k, with i in 0..2 and j, k in 0..1. Ids group the regions by kind so that the
// catalog, which orders by id, lists the model, then volumes, faces, edges and vertices.
class TwoCellModel {
public:
    TwoCellModel() {
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 3; ++i) Make(VertexId(i, j, k), 0);

        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    Make(XEdgeId(i, j, k), 1).Add(At(VertexId(i, j, k))).Add(At(VertexId(i + 1, j, k)));
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 3; ++i) Make(YEdgeId(i, k), 1).Add(At(VertexId(i, 0, k))).Add(At(VertexId(i, 1, k)));
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) Make(ZEdgeId(i, j), 1).Add(At(VertexId(i, j, 0))).Add(At(VertexId(i, j, 1)));

        // Each face lists its four edges once round.
        for (int i = 0; i < 3; ++i) {
            Make(XFaceId(i), 2)
                .Add(At(YEdgeId(i, 0)))
                .Add(At(ZEdgeId(i, 1)))
                .Add(At(YEdgeId(i, 1)))
                .Add(At(ZEdgeId(i, 0)));
        }
        for (int j = 0; j < 2; ++j)
            for (int cell = 0; cell < 2; ++cell) {
                Make(YFaceId(cell, j), 2)
                    .Add(At(XEdgeId(cell, j, 0)))
                    .Add(At(ZEdgeId(cell + 1, j)))
                    .Add(At(XEdgeId(cell, j, 1)))
                    .Add(At(ZEdgeId(cell, j)));
            }
        for (int k = 0; k < 2; ++k)
            for (int cell = 0; cell < 2; ++cell) {
                Make(ZFaceId(cell, k), 2)
                    .Add(At(XEdgeId(cell, 0, k)))
                    .Add(At(YEdgeId(cell + 1, k)))
                    .Add(At(XEdgeId(cell, 1, k)))
                    .Add(At(YEdgeId(cell, k)));
            }

        ModelRegion& model = Make(kModelId, 3);
        for (int cell = 0; cell < 2; ++cell) {
            model.Add(Make(CellId(cell), 3)
                          .Add(At(XFaceId(cell)))
                          .Add(At(XFaceId(cell + 1)))
                          .Add(At(YFaceId(cell, 0)))
                          .Add(At(YFaceId(cell, 1)))
                          .Add(At(ZFaceId(cell, 0)))
                          .Add(At(ZFaceId(cell, 1))));
        }
    }

    IMeshRegion* Root() { return &At(kModelId); }

private:
    static constexpr std::int32_t kModelId = 1;
    static std::int32_t CellId(int cell) { return 10 + cell; }                             // 10-11
    static std::int32_t XFaceId(int i) { return 100 + i; }                                 // 100-102; 101 is shared
    static std::int32_t YFaceId(int cell, int j) { return 103 + cell + 2 * j; }            // 103-106
    static std::int32_t ZFaceId(int cell, int k) { return 107 + cell + 2 * k; }            // 107-110
    static std::int32_t XEdgeId(int i, int j, int k) { return 200 + i + 2 * j + 4 * k; }   // 200-207
    static std::int32_t YEdgeId(int i, int k) { return 208 + i + 3 * k; }                  // 208-213
    static std::int32_t ZEdgeId(int i, int j) { return 214 + i + 3 * j; }                  // 214-219
    static std::int32_t VertexId(int i, int j, int k) { return 300 + i + 3 * j + 6 * k; }  // 300-311

    ModelRegion& Make(std::int32_t id, std::uint16_t dimension) {
        return regions
            .emplace(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple(id, dimension, &mesh))
            .first->second;
    }
    ModelRegion& At(std::int32_t id) { return regions.at(id); }

    BlockMesh mesh;
    std::map<std::int32_t, ModelRegion> regions;  // nodes never move: the import holds their addresses
};

// The names the library gives its regions are decimal ids, plain ASCII; anything else shows as '?'.
std::string NarrowText(wchar_t* bstr) {
    std::string text;
    const unsigned int length = SysStringLen(bstr);
    for (unsigned int i = 0; i < length; ++i) text += bstr[i] < 0x80 ? static_cast<char>(bstr[i]) : '?';
    return text;
}

// The ids of the regions that bound the info's region, or "-" when none does.
std::string BoundingRegionIds(RegionInfoHandle info) {
    std::string ids;
    RegionIteratorHandle bounds = IRegionInfo_GetBoundingRegions(info);
    IRegionIterator_Reset(bounds);
    while (IRegionIterator_Next(bounds)) {
        if (!ids.empty()) ids += ' ';
        ids += std::to_string(IRegion_Id(IRegionIterator_Current(bounds)));
    }
    return ids.empty() ? "-" : ids;
}

}  // namespace

int main() {
    TwoCellModel model;        // declared first: its mesh must outlive the catalog
    const Kvr::Catalog owner;  // frees the catalog on every way out
    const RegionCatalogHandle catalog = owner.Handle();
    if (CKRC_AddMeshRegion(catalog, reinterpret_cast<MeshRegionHandle>(model.Root())) != kRegionSuccess) {
        std::fprintf(stderr, "cannot import the model\n");
        return 1;
    }

    std::printf("Regions of two hexahedral cells that share a face\n\n");
    std::printf("%5s  %3s  %-5s  %s\n", "id", "dim", "name", "bounded by");
    RegionIteratorHandle regions = nullptr;
    CKRC_GetRegions(catalog, &regions);
    IRegionIterator_Reset(regions);  // the catalog's iterator stands at the end until its first Reset
    std::size_t count = 0;
    while (IRegionIterator_Next(regions)) {
        RegionHandle region = IRegionIterator_Current(regions);
        RegionInfoHandle info = IRegion_GetRegionInfo(region);
        wchar_t* name = IRegionInfo_GetName(info);
        std::printf("%5lld  %3llu  %-5s  %s\n", static_cast<long long>(IRegion_Id(region)),
                    static_cast<unsigned long long>(IRegion_Dimension(region)), NarrowText(name).c_str(),
                    BoundingRegionIds(info).c_str());
        SysFreeString(name);
        ++count;
    }
    std::printf("\n%zu regions\n", count);
    return 0;
}
