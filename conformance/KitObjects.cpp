/*
 * Builds trees of mesh regions from text, walks their sub-regions with every call logged, and
 * works out the calls and bounding ids expected from an import of such a tree. Parsing creates
 * each node in the list that owns it, and parents refer to their sub-regions by plain pointer. The
 * expectation reads the nodes' fields instead of calling their methods, so working it out adds
 * nothing to the tree's own log.
 */
#include "KitObjects.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace Kvr {
namespace Conformance {

bool SubRegionIterator::Next(std::size_t count) {
    log.Record(owner.id, "Next");
    position += static_cast<std::ptrdiff_t>(count);
    return position < static_cast<std::ptrdiff_t>(owner.subRegions.size());
}

void SubRegionIterator::Reset() {
    log.Record(owner.id, "Reset");
    position = -1;
}

std::size_t SubRegionIterator::Count() const {
    log.Record(owner.id, "Count");
    return owner.subRegions.size();
}

IMeshRegion* SubRegionIterator::Current() {
    log.Record(owner.id, "Current");
    // Before the first Next the position is -1, which casts to the largest size_t, so at() throws
    // std::out_of_range.
    return owner.subRegions.at(static_cast<std::size_t>(position));
}

Tree::Tree(const std::string& text) {
    std::size_t at = 0;
    Parse(text, at);
}

TreeNode& Tree::Node(int id) {
    for (auto& node : nodes)
        if (node->id == id) return *node;
    throw std::out_of_range("no node " + std::to_string(id));
}

TreeNode* Tree::Parse(const std::string& text, std::size_t& at) {
    char* end = nullptr;
    const long id = std::strtol(text.c_str() + at, &end, 10);
    at = static_cast<std::size_t>(end - text.c_str());
    std::uint16_t dimension = 0;
    if (at < text.size() && text[at] == ':') {
        dimension = static_cast<std::uint16_t>(std::strtoul(text.c_str() + at + 1, &end, 10));
        at = static_cast<std::size_t>(end - text.c_str());
    }
    // The node goes in before its children are parsed, so the root is nodes.front(). Growing the
    // vector moves the unique_ptrs and not the nodes, so pointers to nodes stay valid.
    nodes.push_back(std::make_unique<TreeNode>(static_cast<int>(id), dimension, log));
    TreeNode* node = nodes.back().get();
    if (at < text.size() && text[at] == '(') {
        ++at;
        while (at < text.size() && text[at] != ')') {
            if (text[at] == ' ') {
                ++at;
                continue;
            }
            node->subRegions.push_back(Parse(text, at));
        }
        ++at;
    }
    return node;
}

namespace {

// The import as it reads: one recursive call per node.
struct Reference {
    std::set<int> held;
    ExpectedImport expected;

    void Import(const TreeNode& node) {
        Log(node.id, "Id");
        Log(node.id, "Dimension");
        // A held id is neither registered again nor descended into: in "1(2 2)" the second 2 adds
        // only Id and Dimension here, and node 1 lists 2 once.
        if (!held.insert(node.id).second) return;
        Log(node.id, "GetMesh");
        Log(node.id, "GetMesh");
        // Kept as an index, because the recursive calls grow the vector and could invalidate a
        // reference.
        const std::size_t entry = expected.regions.size();
        expected.regions.push_back({node.id, {}});
        Log(node.id, "GetSubRegions");
        Log(node.id, "Reset");
        std::vector<int> bounds;
        for (const TreeNode* sub : node.subRegions) {
            Log(node.id, "Next");
            Log(node.id, "Current");
            Import(*sub);
            Log(sub->id, "Id");
            if (std::find(bounds.begin(), bounds.end(), sub->id) == bounds.end()) bounds.push_back(sub->id);
        }
        Log(node.id, "Next");
        expected.regions[entry].second = bounds;
    }
    void Log(int id, const char* call) { expected.calls.push_back(std::to_string(id) + "." + call); }
};

}  // namespace

ExpectedImport ExpectImport(const TreeNode& root, std::vector<int> heldIds) {
    Reference reference;
    reference.held.insert(heldIds.begin(), heldIds.end());
    reference.Import(root);
    return reference.expected;
}

}  // namespace Conformance
}  // namespace Kvr
