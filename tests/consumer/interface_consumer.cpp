// A C++ caller of the installed library: it adds a region of its own to a catalog through the
// catalog's writeable face, then reads the catalog back through the flat functions. Exits with 0
// when every answer is the expected one.
#include <cstdint>
#include <cstdio>

#include <regioncatalog/regioncatalog.h>

#include "../fixtures/InterfaceNames.h"

namespace {

using namespace rctest;

int failures = 0;

void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "interface_consumer: %s\n", what);
        ++failures;
    }
}

// A region of this module. It offers IRegion alone, so it has no info.
class OwnRegion final : public IRegion {
public:
    OwnRegion(std::int64_t id, std::uint64_t dimension, bool& deleted)
        : id(id), dimension(dimension), deleted(deleted) {}
    ~OwnRegion() override { deleted = true; }

    bool Supports(const InterfaceID& wanted) const override { return wanted == InterfaceIdOf<IRegion>(); }
    InterfacePointer GetInterface(const InterfaceID& wanted) override {
        if (wanted != InterfaceIdOf<IRegion>()) throw UnknownInterface(wanted);
        return {&InterfaceIdOf<IRegion>(), static_cast<IRegion*>(this)};
    }
    std::int64_t Id() const override { return id; }
    std::uint64_t Dimension() const override { return dimension; }

private:
    std::int64_t id;
    std::uint64_t dimension;
    bool& deleted;
};

}  // namespace

int main() {
    RegionCatalogInterface view = GET_IRegionCatalog();
    auto* catalog = reinterpret_cast<IRegionCatalog*>(view);

    // The identities made in this module must mean the same interfaces as the library's.
    auto* writeable = QueryInterface<IRegionCatalogWriteable>(catalog);
    Expect(writeable != nullptr, "the catalog is writeable");
    if (writeable == nullptr) return 1;
    bool deleted = false;
    auto* own = new OwnRegion(7, 2, deleted);
    writeable->AddRegion(own);  // the catalog owns it from here on

    RegionIteratorHandle regions = IRegionCatalog_GetRegions(view);
    Expect(IRegionIterator_Count(regions) == 1, "one region");
    IRegionIterator_Reset(regions);
    Expect(IRegionIterator_Next(regions), "the walk finds a region");
    RegionHandle region = IRegionIterator_Current(regions);
    Expect(reinterpret_cast<IRegion*>(region) == own, "the walk yields the region added");
    Expect(IRegion_Id(region) == 7 && IRegion_Dimension(region) == 2, "its id and dimension");
    Expect(IRegion_GetRegionInfo(region) == nullptr, "a region without info");
    Expect(!IRegionIterator_Next(regions), "the walk ends");

    // Exceptions of the library are caught by their types here.
    bool caughtBadRegion = false;
    try {
        IRegionIterator_Current(regions);
    } catch (const badRegionException&) {
        caughtBadRegion = true;
    }
    Expect(caughtBadRegion, "badRegionException past the end");
    bool caughtUnknown = false;
    try {
        IRegion_GetBounds(region);
    } catch (const UnknownInterface& refused) {
        caughtUnknown = refused.InterfaceKey() == InterfaceIdOf<Kvr::DataInterfaces::IRegionInfo>().Key();
    }
    Expect(caughtUnknown, "UnknownInterface for the bounds of a region without info");

    RegionHandle found = nullptr;
    Expect(CKRC_GetRegion(reinterpret_cast<RegionCatalogHandle>(view), 7, &found) == kRegionSuccess && found == region,
           "lookup by handle");
    Expect(IRegionCatalog_GetRegion(view, 7) == region, "lookup by interface");

    FREE_IRegionCatalog(view);
    Expect(deleted, "freeing the catalog deletes the region it adopted");

    if (failures == 0) std::printf("interface_consumer: ok\n");
    return failures == 0 ? 0 : 1;
}
