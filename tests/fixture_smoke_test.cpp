// The recording fixture itself: tree texts build the nodes they say.
#include <gtest/gtest.h>

#include "fixtures/RecordingMeshRegion.h"

namespace rctest {
namespace {

TEST(RecordingTreeText, BuildsNodesWithRepeatsAndDimensions) {
    RecordingTree tree("1(2(4 5) 3:2 2)");
    EXPECT_EQ(tree.Root().Label(), "1#1");
    ASSERT_EQ(tree.Root().SubRegions().size(), 3u);
    EXPECT_EQ(tree.Root().SubRegions()[2], &tree.Node(2, 2));
    EXPECT_EQ(tree.Node(2).SubRegions().size(), 2u);
    EXPECT_EQ(tree.Node(3).Dimension(), 2);
    EXPECT_THROW(tree.Node(2, 3), std::out_of_range);
    EXPECT_THROW(RecordingTree("1(2"), std::invalid_argument);
}

}  // namespace
}  // namespace rctest
