// The builder's exported C functions over its model. A C caller cannot catch C++ exceptions, so none
// leaves here: the model reports every failure as a message and a kind, and a failure with no tree
// to hold them is kept per thread.
#include <new>
#include <vector>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/regiontree.h>

#include "CaughtFailure.h"
#include "CompanionFailure.h"
#include "TreeHandleCasts.h"

using Kvr::Companions::AsRegion;
using Kvr::Companions::FailureRecord;
using Kvr::Companions::RunRecordingThrown;
using Kvr::Companions::StatusOf;
using Kvr::Companions::ThrownMessages;
using Kvr::DataInterfaces::IMesh;
using Kvr::DataInterfaces::IRegion;
using Kvr::SupportedInterface::QueryInterface;
using Kvr::TreeBuilder::AsNode;
using Kvr::TreeBuilder::AsTree;
using Kvr::TreeBuilder::MeshRegionTree;
using Kvr::TreeBuilder::ToHandle;
using Kvr::TreeBuilder::ToMeshRegionHandle;
using Kvr::TreeBuilder::TreeNode;
using Kvr::TreeBuilder::WriteHandles;

namespace {

// Each thread has its own record, so a caller must read it on the thread whose call failed;
// another thread's failure never replaces it.
thread_local FailureRecord failureWithoutTree;

constexpr ThrownMessages kMeshQueryFailures{"asking the region for its mesh failed: %s",
                                            "asking the region for its mesh failed: %s",
                                            "asking the region for its mesh failed"};

// The record that a call on `tree` reads back: the tree's own, or this thread's without a tree.
const FailureRecord& FailureOf(RegionTreeHandle tree) {
    // A null handle is a valid question here: it reads this thread's record, which is where
    // RCTB_CreateTree and RCTB_GetRegionNodeData leave their failures.
    return tree ? AsTree(tree)->LastFailure() : failureWithoutTree;
}

}  // namespace

RegionStatus RCTB_CreateTree(RegionTreeHandle* tree) {
    if (tree == nullptr) return StatusOf(failureWithoutTree.Fail(kRegionBadArgument, "tree out-pointer is null"));
    *tree = ToHandle(new (std::nothrow) MeshRegionTree);
    // The nothrow form of new yields null when the tree's own storage cannot be had, so `*tree` is
    // already null on this failure and the reason goes to the thread's record.
    return *tree ? kRegionSuccess
                 : StatusOf(failureWithoutTree.Fail(kRegionOutOfMemory, "out of memory making a tree"));
}

// Node and mesh-region handles of the tree dangle afterwards, since its pools destroy the nodes. A
// region imported from it still has a node as its mesh, so RCTB_GetRegionNodeData must not be
// called on such a region once the tree is gone. Null is accepted, as deleting null does nothing.
void RCTB_FreeTree(RegionTreeHandle tree) { delete AsTree(tree); }

const char* RCTB_LastError(RegionTreeHandle tree) { return FailureOf(tree).Text(); }

RegionFailureKind RCTB_LastErrorKind(RegionTreeHandle tree) { return FailureOf(tree).Kind(); }

RegionStatus RCTB_AddNode(RegionTreeHandle tree, int32_t id, uint16_t dimension, RegionTreeNodeHandle* node) {
    if (node != nullptr) *node = nullptr;  // a failure writes null, a null tree's too
    if (tree == nullptr) return StatusOf(failureWithoutTree.Fail(kRegionBadArgument, "tree is null"));
    // The tree is checked before the out-pointer because the tree decides where the failure is
    // recorded; from here on it is the tree's own record.
    if (node == nullptr) return StatusOf(AsTree(tree)->Failure().Fail(kRegionBadArgument, "node out-pointer is null"));
    TreeNode* added = nullptr;
    // `added` stays null unless the model makes a node, so the handle can be written without
    // looking at the result first.
    const bool succeeded = AsTree(tree)->AddNode(id, dimension, &added);
    *node = ToHandle(added);
    return StatusOf(succeeded);
}

RegionStatus RCTB_LinkNodes(RegionTreeHandle tree, RegionTreeNodeHandle parent, RegionTreeNodeHandle child) {
    if (tree == nullptr) return StatusOf(failureWithoutTree.Fail(kRegionBadArgument, "tree is null"));
    // Node handles are not examined here: the model gets them as they came, and a refusal has its
    // reason in the tree's record already.
    return StatusOf(AsTree(tree)->LinkNodes(AsNode(parent), AsNode(child)));
}

RegionStatus RCTB_SetNodeData(RegionTreeHandle tree, RegionTreeNodeHandle node, void* data) {
    if (tree == nullptr) return StatusOf(failureWithoutTree.Fail(kRegionBadArgument, "tree is null"));
    // Ownership is settled before the node is dereferenced. Owns records its own refusal, naming
    // the role "node", so only the status is left to return.
    if (!AsTree(tree)->Owns(AsNode(node), "node")) return kRegionFailure;
    AsNode(node)->SetData(data);
    return kRegionSuccess;
}

// Success with a null result means that the node's data is null, as it is until RCTB_SetNodeData
// is called; the status alone tells this from a failure.
RegionStatus RCTB_GetNodeData(RegionTreeHandle tree, RegionTreeNodeHandle node, void** data) {
    if (data != nullptr) *data = nullptr;
    if (tree == nullptr) return StatusOf(failureWithoutTree.Fail(kRegionBadArgument, "tree is null"));
    if (data == nullptr) return StatusOf(AsTree(tree)->Failure().Fail(kRegionBadArgument, "data out-pointer is null"));
    if (!AsTree(tree)->Owns(AsNode(node), "node")) return kRegionFailure;
    *data = AsNode(node)->Data();
    return kRegionSuccess;
}

// The root handle is borrowed: it is the node itself seen as IMeshRegion, nothing is allocated for
// it, and it lives as long as the tree.
RegionStatus RCTB_GetMeshRegion(RegionTreeHandle tree, RegionTreeNodeHandle node, MeshRegionHandle* root) {
    if (root != nullptr) *root = nullptr;
    if (tree == nullptr) return StatusOf(failureWithoutTree.Fail(kRegionBadArgument, "tree is null"));
    if (root == nullptr) return StatusOf(AsTree(tree)->Failure().Fail(kRegionBadArgument, "root out-pointer is null"));
    if (!AsTree(tree)->Owns(AsNode(node), "node")) return kRegionFailure;
    *root = ToMeshRegionHandle(AsNode(node));
    return kRegionSuccess;
}

RegionStatus RCTB_AddNodes(RegionTreeHandle tree, size_t count, const int32_t* ids, const uint16_t* dimensions,
                           const size_t* childOffsets, const size_t* childIndices, RegionTreeNodeHandle* nodes) {
    if (tree == nullptr) return StatusOf(failureWithoutTree.Fail(kRegionBadArgument, "tree is null"));
    // The model fills this local list, not the caller's array, so `nodes` is left untouched on
    // failure, whereas RCTB_AddNode writes null.
    std::vector<TreeNode*> entryNodes;
    if (!AsTree(tree)->AddNodes(count, ids, dimensions, childOffsets, childIndices, entryNodes)) return kRegionFailure;
    // Handles are optional. An array that is given needs room for `count` of them, and writing
    // them allocates nothing, so no failure can follow once the nodes are added.
    if (nodes != nullptr) WriteHandles(entryNodes, nodes);
    return kRegionSuccess;
}

RegionStatus RCTB_GetRegionNodeData(RegionHandle regionHandle, void** data) {
    if (data == nullptr) return StatusOf(failureWithoutTree.Fail(kRegionBadArgument, "data out-pointer is null"));
    *data = nullptr;
    IRegion* region = AsRegion(regionHandle);
    if (region == nullptr) return StatusOf(failureWithoutTree.Fail(kRegionBadArgument, "region is null"));
    // The region hands out the mesh it was imported with; only the builder's nodes are that mesh.
    // A query that throws passes out as a failure: no exception may reach a C caller.
    IMesh* mesh = nullptr;
    // The lambda sets `mesh` by reference, and a throwing query leaves it null.
    if (!RunRecordingThrown(failureWithoutTree, kMeshQueryFailures, [&] { mesh = QueryInterface<IMesh>(region); })) {
        return kRegionFailure;
    }
    // The cast gives null both for a null mesh and for a mesh of another class, so one test
    // refuses both.
    const TreeNode* node = dynamic_cast<const TreeNode*>(mesh);
    if (node == nullptr) {
        return StatusOf(failureWithoutTree.Fail(kRegionBadArgument,
                                                "region %lld was not imported from a tree of the builder",
                                                static_cast<long long>(region->Id())));
    }
    *data = node->Data();
    return kRegionSuccess;
}
