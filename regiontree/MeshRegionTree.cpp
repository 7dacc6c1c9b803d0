// The tree builder's model: the one-by-one and bulk ways of filling a tree. Every operation
// reserves all the memory it needs before it changes anything, so a failure (bad input or no
// memory) leaves the tree as it was.
#include "MeshRegionTree.h"

#include <cinttypes>
#include <limits>
#include <new>
#include <stdexcept>

namespace Kvr {
namespace TreeBuilder {

namespace {

constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();

// The id of an entry of a bulk call.
struct EntryIdOf {
    const std::int32_t* ids;
    std::int32_t operator()(std::size_t entry) const { return ids[entry]; }
};

}  // namespace

bool MeshRegionTree::Owns(const TreeNode* node, const char* role) {
    if (node == nullptr) return failure.Fail(kRegionBadArgument, "%s is null", role);
    // A node of another tree is a live node too, so its id can be read; only this tree's own node
    // is found under it here.
    if (index.Find(node->Id()) != node) return failure.Fail(kRegionBadArgument, "%s is a node of another tree", role);
    return true;
}

bool MeshRegionTree::AddNode(std::int32_t id, std::uint16_t dimension, TreeNode** node) {
    if (TreeNode* known = index.Find(id)) {
        if (known->Dimension() != dimension) {
            return failure.Fail(kRegionBadArgument, "id %" PRId32 " was added with dimension %u; now %u", id,
                                unsigned(known->Dimension()), unsigned(dimension));
        }
        *node = known;
        return true;
    }
    try {
        nodes.Reserve(1);
        index.Reserve(index.Size() + 1);
    } catch (const std::bad_alloc&) {
        return failure.Fail(kRegionOutOfMemory, "out of memory adding id %" PRId32, id);
    }
    *node = nodes.Emplace(id, dimension);
    index.Insert(*node);
    return true;
}

bool MeshRegionTree::LinkNodes(TreeNode* parent, TreeNode* child) {
    if (!Owns(parent, "parent") || !Owns(child, "child")) return false;
    try {
        links.Reserve(1);
    } catch (const std::bad_alloc&) {
        return failure.Fail(kRegionOutOfMemory, "out of memory linking id %" PRId32 " to id %" PRId32, parent->Id(),
                            child->Id());
    }
    parent->AppendLink(links.Emplace(), child);
    return true;
}

bool MeshRegionTree::CheckEntries(std::size_t count, const std::int32_t* ids, const std::uint16_t* dimensions,
                                  const std::size_t* childOffsets, const std::size_t* childIndices) {
    if (ids == nullptr && count > 0) return failure.Fail(kRegionBadArgument, "ids is null with count %zu", count);
    if (dimensions == nullptr && count > 0)
        return failure.Fail(kRegionBadArgument, "dimensions is null with count %zu", count);
    if (childOffsets == nullptr)
        return failure.Fail(kRegionBadArgument, "childOffsets is null; it has count + 1 = %zu entries", count + 1);
    if (childOffsets[0] != 0)
        return failure.Fail(kRegionBadArgument, "entry 0: childOffsets[0] is %zu, not 0", childOffsets[0]);
    for (std::size_t entry = 0; entry < count; ++entry) {
        if (childOffsets[entry + 1] < childOffsets[entry]) {
            return failure.Fail(kRegionBadArgument,
                                "entry %zu: childOffsets[%zu] = %zu is below childOffsets[%zu] = %zu", entry, entry + 1,
                                childOffsets[entry + 1], entry, childOffsets[entry]);
        }
    }
    const std::size_t linkCount = childOffsets[count];
    if (childIndices == nullptr && linkCount > 0)
        return failure.Fail(kRegionBadArgument, "childIndices is null with childOffsets[%zu] = %zu", count, linkCount);
    for (std::size_t entry = 0; entry < count; ++entry) {
        for (std::size_t k = childOffsets[entry]; k < childOffsets[entry + 1]; ++k) {
            if (childIndices[k] >= count) {
                return failure.Fail(kRegionBadArgument, "entry %zu: childIndices[%zu] = %zu is not below count %zu",
                                    entry, k, childIndices[k], count);
            }
        }
    }
    return true;
}

bool MeshRegionTree::AddNodes(std::size_t count, const std::int32_t* ids, const std::uint16_t* dimensions,
                              const std::size_t* childOffsets, const std::size_t* childIndices,
                              std::vector<TreeNode*>& entryNodes) {
    if (!CheckEntries(count, ids, dimensions, childOffsets, childIndices)) return false;
    const std::size_t linkCount = childOffsets[count];
    try {
        // Each entry's node: one of the tree's, or, for an id new to the tree, made below.
        entryNodes.assign(count, nullptr);
        // Ids new to the tree, each with the first entry of the call that has it; and for each
        // entry of such an id, that first entry.
        IdTable<std::size_t, EntryIdOf> newIds(kNoEntry, EntryIdOf{ids});
        std::vector<std::size_t> firstEntryOf(count);
        newIds.Reserve(count);
        for (std::size_t entry = 0; entry < count; ++entry) {
            const std::int32_t id = ids[entry];
            if (TreeNode* known = index.Find(id)) {
                if (known->Dimension() != dimensions[entry]) {
                    return failure.Fail(kRegionBadArgument,
                                        "entry %zu: id %" PRId32 " was added with dimension %u; now %u", entry, id,
                                        unsigned(known->Dimension()), unsigned(dimensions[entry]));
                }
                entryNodes[entry] = known;
                continue;
            }
            const std::size_t first = newIds.Find(id);
            if (first == kNoEntry) {
                newIds.Insert(entry);
                firstEntryOf[entry] = entry;
            } else if (dimensions[first] != dimensions[entry]) {
                return failure.Fail(kRegionBadArgument,
                                    "entry %zu: id %" PRId32 " was given dimension %u at entry %zu; now %u", entry, id,
                                    unsigned(dimensions[first]), first, unsigned(dimensions[entry]));
            } else {
                firstEntryOf[entry] = first;
            }
        }
        const std::size_t newCount = newIds.Size();
        nodes.Reserve(newCount);
        links.Reserve(linkCount);
        index.Reserve(index.Size() + newCount);
        // Nothing can fail from here on.
        for (std::size_t entry = 0; entry < count; ++entry) {
            if (entryNodes[entry] != nullptr) continue;
            const std::size_t first = firstEntryOf[entry];
            if (first == entry) {
                entryNodes[entry] = nodes.Emplace(ids[entry], dimensions[entry]);
                index.Insert(entryNodes[entry]);
            } else {
                entryNodes[entry] = entryNodes[first];
            }
        }
        for (std::size_t entry = 0; entry < count; ++entry) {
            for (std::size_t k = childOffsets[entry]; k < childOffsets[entry + 1]; ++k) {
                entryNodes[entry]->AppendLink(links.Emplace(), entryNodes[childIndices[k]]);
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return failure.Fail(kRegionOutOfMemory, "out of memory adding %zu entries with %zu links", count, linkCount);
    } catch (const std::length_error&) {
        // A vector of one element per entry cannot be that long, whatever the memory.
        return failure.Fail(kRegionBadArgument, "%zu entries are more than a tree can hold", count);
    }
}

}  // namespace TreeBuilder
}  // namespace Kvr
