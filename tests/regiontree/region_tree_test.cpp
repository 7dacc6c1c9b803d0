// The tree builder's C++ face: a tree and a catalog that free themselves, failures thrown with the
// builder's messages, the typed import, and regions read back to their nodes.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/RegionTreeBuilder.h>

#include "fixtures/TreeBuilderFixtures.h"

namespace rctest {
namespace {

using Kvr::DataInterfaces::IMesh;
using Kvr::DataInterfaces::IRegion;
using Kvr::SupportedInterface::QueryInterface;
using Kvr::TreeBuilder::Import;
using Kvr::TreeBuilder::NodeDataOf;
using Kvr::TreeBuilder::RegionTree;
using Kvr::TreeBuilder::RegionTreeError;
using Kvr::TreeBuilder::RegionTreeNode;

// Runs `call`, which must throw RegionTreeError of a bad argument, and answers its message.
template <class Call>
std::string MessageOf(Call call) {
    // Only RegionTreeError is caught; an exception of another type leaves the helper and fails the
    // test. The message is copied into the returned string before the error object goes away.
    try {
        call();
    } catch (const RegionTreeError& error) {
        EXPECT_EQ(error.Kind(), kRegionBadArgument) << error.what();
        return error.what();
    }
    ADD_FAILURE() << "no RegionTreeError";
    return "";
}

TEST(RegionTreeFace, BuildsImportsAndReadsBack) {
    RegionTree tree;
    int cellData = 0;
    RegionTreeNode cell = tree.AddNode(1, 3);
    RegionTreeNode face = tree.AddNode(2, 2);
    cell.Link(face);
    // A node may bound itself. The import must still end, and it lists 1 among its own bounds,
    // after 2, in the order of linking.
    cell.Link(cell);
    cell.SetData(&cellData);
    EXPECT_EQ(cell.Data(), &cellData);
    // The same id with the same dimension answers the existing node, not a second one.
    EXPECT_EQ(tree.AddNode(1, 3), cell);

    Catalog catalog;
    catalog.Import(cell);
    EXPECT_EQ(DescribeCatalog(catalog.Handle()), "1:3(2 1) 2:2()");
    RegionHandle region = nullptr;
    CKRC_GetRegion(catalog.Handle(), 1, &region);
    EXPECT_EQ(NodeDataOf(region), &cellData);
    EXPECT_NE(QueryInterface<IMesh>(reinterpret_cast<IRegion*>(region)), nullptr);
    CKRC_GetRegion(catalog.Handle(), 2, &region);
    // A node that was never given data reads back as null, without an error.
    EXPECT_EQ(NodeDataOf(region), nullptr);
}

TEST(RegionTreeFace, FailuresThrowTheBuildersMessages) {
    RegionTree tree;
    RegionTree other;
    RegionTreeNode node = tree.AddNode(5, 1);
    RegionTreeNode stranger = other.AddNode(6, 1);
    EXPECT_EQ(MessageOf([&] { tree.AddNode(5, 2); }), "id 5 was added with dimension 1; now 2");
    EXPECT_EQ(MessageOf([&] { node.Link(stranger); }), "child is a node of another tree");
    // A default-made node belongs to no tree, hence the message about the tree and not about the
    // node.
    EXPECT_EQ(MessageOf([&] { RegionTreeNode().Data(); }), "tree is null");
    EXPECT_EQ(MessageOf([&] { Import(nullptr, node); }), "Import: catalog is null");
    EXPECT_EQ(MessageOf([&] {
                  // Entry 0 owns childIndices[0], whose value 2 is one past the last entry, since
                  // two ids allow only 0 and 1.
                  tree.AddNodes({1, 2}, {0, 0}, {0, 1, 1}, {2});
              }),
              "entry 0: childIndices[0] = 2 is not below count 2");
    EXPECT_EQ(MessageOf([&] {
                  // Two ids need two dimensions and three offsets; here one dimension is missing.
                  tree.AddNodes({1, 2}, {0}, {0, 0, 0}, {});
              }),
              "AddNodes: 2 ids need as many dimensions and one child offset more");
    EXPECT_EQ(MessageOf([&] {
                  // The last offset promises two child indices and the list holds one.
                  tree.AddNodes({1}, {0}, {0, 2}, {0});
              }),
              "AddNodes: childOffsets ends at 2 but childIndices has 1 entries");
}

TEST(RegionTreeFace, BulkNodesAndMovedTrees) {
    RegionTree tree;
    // Entries 0 and 2 are both id 10 with dimension 2, so they share a node. Each links to entry
    // 1, and the repeated link shows up as a single bound 20 below.
    const std::vector<RegionTreeNode> nodes = tree.AddNodes({10, 20, 10}, {2, 1, 2}, {0, 1, 1, 2}, {1, 1});
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], nodes[2]);

    RegionTree moved(std::move(tree));
    EXPECT_EQ(tree.Handle(), nullptr);
    RegionTree assigned;
    // The nodes were taken before both moves and are used after them: moving the owner passes on
    // the handle and leaves the nodes valid.
    assigned = std::move(moved);
    Catalog catalog;
    Import(catalog.Handle(), nodes[0]);
    EXPECT_EQ(DescribeCatalog(catalog.Handle()), "10:2(20) 20:1()");
}

TEST(RegionTreeFace, CatalogsMoveAndFreeThemselves) {
    RegionTree tree;  // declared first: it outlives every catalog that imports from it
    const RegionTreeNode node = tree.AddNode(3, 1);
    Catalog catalog;
    catalog.Import(node);
    const RegionCatalogHandle imported = catalog.Handle();

    Catalog moved(std::move(catalog));
    EXPECT_EQ(moved.Handle(), imported);
    EXPECT_EQ(catalog.Handle(), nullptr);
    // The moved-from owner holds null, and importing through it is answered with an error.
    EXPECT_EQ(MessageOf([&] { catalog.Import(node); }), "Import: catalog is null");

    Catalog assigned;
    const RegionCatalogHandle empty = assigned.Handle();
    // Move assignment exchanges the two handles, unlike move construction, which leaves null
    // behind. The moved-from owner therefore still has a working, empty catalog, as the last check
    // shows.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Handle(), imported);
    EXPECT_EQ(moved.Handle(), empty) << "the catalog it held goes with the moved-from owner";
    EXPECT_EQ(DescribeCatalog(assigned.Handle()), "3:1()");
    EXPECT_EQ(DescribeCatalog(moved.Handle()), "");
}

}  // namespace
}  // namespace rctest
