// A C++ caller of the installed tree builder: a small tree built with the C++ face, imported with the
// typed import, and read back through the flat functions, the interface query and the regions' node
// data. Exits with 0 when every answer is the expected one.
#include <cstdio>
#include <string>

#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/RegionTreeBuilder.h>

namespace {

using Kvr::DataInterfaces::IMeshAuxiliary;
using Kvr::DataInterfaces::IRegion;
using Kvr::SupportedInterface::QueryInterface;
using namespace Kvr::TreeBuilder;

int failures = 0;

void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "tree_consumer: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    int cellData = 0;
    RegionTree tree;
    RegionTreeNode cell = tree.AddNode(1, 3);
    RegionTreeNode face = tree.AddNode(2, 2);
    cell.Link(face);
    cell.SetData(&cellData);
    bool refused = false;
    try {
        tree.AddNode(2, 1);
    } catch (const Kvr::RegionFailureError& error) {  // what every companion's C++ face throws
        refused = std::string(error.what()) == "id 2 was added with dimension 2; now 1" &&
                  error.Kind() == kRegionBadArgument && dynamic_cast<const RegionTreeError*>(&error) != nullptr;
    }
    Expect(refused, "an id with another dimension is refused with the builder's message");

    RegionCatalogHandle catalog = nullptr;
    CKRC_CreateRegionCatalog(&catalog);
    Import(catalog, cell);
    RegionHandle region = nullptr;
    Expect(CKRC_GetRegion(catalog, 1, &region) == kRegionSuccess, "region 1");
    Expect(NodeDataOf(region) == &cellData, "region 1 reads back its node's data");
    Expect(QueryInterface<IMeshAuxiliary>(reinterpret_cast<IRegion*>(region)) != nullptr,
           "a cell's mesh auxiliary face");
    Expect(IRegionIterator_Count(IRegion_GetBounds(region)) == 1, "one bounding region");
    CKRC_FreeRegionCatalog(catalog);  // before the tree, whose meshes it keeps

    if (failures == 0) std::printf("tree_consumer: ok\n");
    return failures == 0 ? 0 : 1;
}
