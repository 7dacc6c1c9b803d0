// The arrays of a catalog library built with another layout than the arrays library's, loaded under
// the catalog library's name: this program links that library (one member more in its regions) and
// the arrays library's objects, so every read takes the road through the interfaces, and gives the
// arrays that the same catalog gives behind a catalog of another module, and region by region.
#include <gtest/gtest.h>

#include "CatalogLibraryLayout.h"
#include "ReadRoad.h"
#include "fixtures/CatalogArraysFixtures.h"
#include "fixtures/ForwardingCatalog.h"
#include "fixtures/RecordingMeshRegion.h"

namespace rctest {
namespace {

using Kvr::RegionArrays::LastRoad;
using Kvr::RegionArrays::Road;

TEST(CatalogArraysOfAnotherLayout, AreReadThroughTheInterfaces) {
    EXPECT_FALSE(Kvr::RegionArrays::CatalogLibraryHasThisLayout()) << "the catalog library of this build was loaded";
    // Ids without a gap, which a library of this layout reads in place without a table of
    // positions, and ids with gaps, which it reads in place with one.
    for (const char* model : {"1(2(4 5) 3)", "1(20(4 50) 3)"}) {
        SCOPED_TRACE(model);
        RecordingTree tree(model);
        RegionCatalogHandle catalog = nullptr;
        ASSERT_EQ(CKRC_CreateRegionCatalog(&catalog), kRegionSuccess);
        ASSERT_EQ(CKRC_AddMeshRegion(catalog, reinterpret_cast<MeshRegionHandle>(
                                                  static_cast<Kvr::DataInterfaces::IMeshRegion*>(&tree.Root()))),
                  kRegionSuccess);
        const ArraysContent expected = ReadRegionByRegion(catalog);
        ForwardingCatalog foreign(InterfaceOf(catalog));
        for (RegionCatalogInterface road : {InterfaceOf(catalog), foreign.Interface()}) {
            SCOPED_TRACE(road == foreign.Interface() ? "behind a catalog of another module" : "the library's own");
            RegionCatalogArrays* arrays = nullptr;
            ASSERT_EQ(RCCA_ReadCatalog(road, &arrays), kRegionSuccess) << RCCA_LastError();
            EXPECT_EQ(LastRoad(), Road::kThroughInterfaces);
            EXPECT_TRUE(ContentOf(*arrays) == expected);
            RCCA_FreeArrays(arrays);
        }
        CKRC_FreeRegionCatalog(catalog);
    }
}

}  // namespace
}  // namespace rctest
