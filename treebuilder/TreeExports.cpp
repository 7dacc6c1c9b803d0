// The builder's exported C functions over its model. A C caller cannot catch C++ exceptions, so none
// leaves here: the model reports every failure as a message, and a failure with no tree to hold its
// message is kept per thread.
#include <cstdarg>
#include <cstdio>
#include <new>

#include <regioncatalog/InterfaceQuery.h>
#include "MeshRegionTree.h"
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/regiontree.h>

using Kvr::DataInterfaces::IMesh;
using Kvr::DataInterfaces::IRegion;
using Kvr::SupportedInterface::QueryInterface;
using Kvr::TreeBuilder::kMessageCapacity;
using Kvr::TreeBuilder::MeshRegionTree;
using Kvr::TreeBuilder::TreeNode;

namespace {

// Handles are bare addresses, and these casts check nothing. A node handle must hold the address
// of the TreeNode itself: the class has four interface bases, so a pointer to one of them can
// differ from it and would come back as a wrong node.
MeshRegionTree* AsTree(RegionTreeHandle tree) { return reinterpret_cast<MeshRegionTree*>(tree); }
RegionTreeHandle ToHandle(MeshRegionTree* tree) { return reinterpret_cast<RegionTreeHandle>(tree); }
TreeNode* AsNode(RegionTreeNodeHandle node) { return reinterpret_cast<TreeNode*>(node); }
RegionTreeNodeHandle ToHandle(TreeNode* node) { return reinterpret_cast<RegionTreeNodeHandle>(node); }

// Each thread has its own buffer, so a message must be read on the thread whose call failed.
// Success does not clear it; the next failure without a tree overwrites it.
thread_local char lastErrorWithoutTree[kMessageCapacity] = "";

RegionStatus FailWithoutTree(const char* format, ...) RCTB_PRINTF_FORMAT(1, 2);

// Longer text is cut to 255 characters plus the NUL. The fixed result lets a caller record the
// message and return the status in one statement.
RegionStatus FailWithoutTree(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(lastErrorWithoutTree, sizeof lastErrorWithoutTree, format, arguments);
    va_end(arguments);
    return kRegionFailure;
}

RegionStatus StatusOf(bool succeeded) { return succeeded ? kRegionSuccess : kRegionFailure; }

}  // namespace

RegionStatus RCTB_CreateTree(RegionTreeHandle* tree) {
    if (tree == nullptr) return FailWithoutTree("tree out-pointer is null");
    *tree = ToHandle(new (std::nothrow) MeshRegionTree);
    // The nothrow form of new yields null when memory runs out, so the caller's handle is null on
    // this path.
    return *tree ? kRegionSuccess : FailWithoutTree("out of memory making a tree");
}

// Null is accepted and does nothing. Node handles and mesh-region handles taken from the tree die
// with it, since its pools hold the nodes.
void RCTB_FreeTree(RegionTreeHandle tree) { delete AsTree(tree); }

// The text stays in the tree's or the thread's buffer, so a caller copies it to keep it past a
// later failure or the tree's end.
const char* RCTB_LastError(RegionTreeHandle tree) { return tree ? AsTree(tree)->LastError() : lastErrorWithoutTree; }

RegionStatus RCTB_AddNode(RegionTreeHandle tree, int32_t id, uint16_t dimension, RegionTreeNodeHandle* node) {
    if (node != nullptr) *node = nullptr;  // a failure writes null, a null tree's too
    if (tree == nullptr) return FailWithoutTree("tree is null");
    // The tree is checked before the out-pointer because this message is stored in the tree.
    if (node == nullptr) return StatusOf(AsTree(tree)->Fail("node out-pointer is null"));
    TreeNode* added = nullptr;
    const bool succeeded = AsTree(tree)->AddNode(id, dimension, &added);
    *node = ToHandle(added);
    return StatusOf(succeeded);
}

RegionStatus RCTB_LinkNodes(RegionTreeHandle tree, RegionTreeNodeHandle parent, RegionTreeNodeHandle child) {
    if (tree == nullptr) return FailWithoutTree("tree is null");
    return StatusOf(AsTree(tree)->LinkNodes(AsNode(parent), AsNode(child)));
}

RegionStatus RCTB_SetNodeData(RegionTreeHandle tree, RegionTreeNodeHandle node, void* data) {
    if (tree == nullptr) return FailWithoutTree("tree is null");
    // Ownership is settled before the node is written to; Owns has already recorded the reason
    // when it refuses.
    if (!AsTree(tree)->Owns(AsNode(node), "node")) return kRegionFailure;
    AsNode(node)->SetData(data);
    return kRegionSuccess;
}

RegionStatus RCTB_GetNodeData(RegionTreeHandle tree, RegionTreeNodeHandle node, void** data) {
    // Cleared ahead of the checks, so each failure leaves null. A node whose data is null gives
    // null too, and only the status tells the two apart.
    if (data != nullptr) *data = nullptr;
    if (tree == nullptr) return FailWithoutTree("tree is null");
    if (data == nullptr) return StatusOf(AsTree(tree)->Fail("data out-pointer is null"));
    if (!AsTree(tree)->Owns(AsNode(node), "node")) return kRegionFailure;
    *data = AsNode(node)->Data();
    return kRegionSuccess;
}

RegionStatus RCTB_GetMeshRegion(RegionTreeHandle tree, RegionTreeNodeHandle node, MeshRegionHandle* root) {
    if (root != nullptr) *root = nullptr;
    if (tree == nullptr) return FailWithoutTree("tree is null");
    if (root == nullptr) return StatusOf(AsTree(tree)->Fail("root out-pointer is null"));
    if (!AsTree(tree)->Owns(AsNode(node), "node")) return kRegionFailure;
    // The catalog reads a root handle as the address of its IMeshRegion.
    *root = reinterpret_cast<MeshRegionHandle>(static_cast<Kvr::DataInterfaces::IMeshRegion*>(AsNode(node)));
    return kRegionSuccess;
}

RegionStatus RCTB_AddNodes(RegionTreeHandle tree, size_t count, const int32_t* ids, const uint16_t* dimensions,
                           const size_t* childOffsets, const size_t* childIndices, RegionTreeNodeHandle* nodes) {
    if (tree == nullptr) return FailWithoutTree("tree is null");
    // The caller's handle array is filled in place as TreeNode pointers, which relies on both
    // having the same size and representation.
    return StatusOf(AsTree(tree)->AddNodes(count, ids, dimensions, childOffsets, childIndices,
                                           reinterpret_cast<TreeNode**>(nodes)));
}

// With no tree argument, failures here go to the thread's message, read by passing a null tree to
// RCTB_LastError.
RegionStatus RCTB_GetRegionNodeData(RegionHandle regionHandle, void** data) {
    if (data == nullptr) return FailWithoutTree("data out-pointer is null");
    *data = nullptr;
    IRegion* region = reinterpret_cast<IRegion*>(regionHandle);
    if (region == nullptr) return FailWithoutTree("region is null");
    // The region hands out the mesh it was imported with; only the builder's nodes are that mesh.
    // A query that throws passes out as a failure: no exception may reach a C caller.
    IMesh* mesh = nullptr;
    try {
        mesh = QueryInterface<IMesh>(region);
    } catch (const std::exception& error) {
        return FailWithoutTree("asking the region for its mesh failed: %s", error.what());
    } catch (...) {
        return FailWithoutTree("asking the region for its mesh failed");
    }
    // A null mesh also casts to null and ends in the failure below. A match proves only that some
    // builder tree made the node, and that tree must still be alive.
    const TreeNode* node = dynamic_cast<const TreeNode*>(mesh);
    if (node == nullptr) {
        return FailWithoutTree("region %lld was not imported from a tree of the builder", static_cast<long long>(region->Id()));
    }
    *data = node->Data();
    return kRegionSuccess;
}
