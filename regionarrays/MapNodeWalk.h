// The entries of a catalog's map visited level by level from its tree's root, reading libstdc++'s
// nodes, instead of in key order: in a queue of nodes the addresses of those to come are known
// early, so that fetching them some nodes ahead overlaps their misses, where each step of an
// in-order walk waits for the node before it. Only for a map whose keys are used as positions, so
// that the order does not matter.
//
// What it relies on, of libstdc++'s red-black tree: every node is an _Rb_tree_node_base holding its
// parent and its two children (null for none), and a node of the map is an _Rb_tree_node holding the
// entry after that base; the map's header node has the root as parent, and the root has the header
// as parent, so that the root is the one node whose parent's parent is itself. A map's iterator
// holds the node it stands on, begin() the leftmost one, from which the parents lead to the root.
// The catalog library's image carries the sizes and offsets of these (model/ModelLayout.h), and no
// catalog of a library built otherwise is read in place.
#pragma once

#include <cstddef>
#include <map>
#include <type_traits>

#include "PrefetchDistances.h"
#include "RegionTypes.h"

namespace Kvr {
namespace RegionArrays {

using Node = std::_Rb_tree_node_base;
using EntryNode = std::_Rb_tree_node<DataInterfaces::RegionMap::value_type>;
static_assert(std::is_same<decltype(DataInterfaces::RegionMap::const_iterator::_M_node), const Node*>::value,
              "a map's iterator holds the node it stands on");
static_assert(std::is_base_of<Node, EntryNode>::value, "a node of the map is a tree node with its entry");
static_assert(std::is_same<decltype(std::declval<const EntryNode&>()._M_valptr()),
                           const DataInterfaces::RegionMap::value_type*>::value,
              "a node of the map gives its entry");

// Calls `visit` on each entry of `map` (not empty), in an order of the tree's own. `queue` has room
// for one node's address an entry.
template <class Visit>
void VisitEntriesLevelByLevel(const DataInterfaces::RegionMap& map, const Node** queue, Visit visit) {
    const Node* root = map.begin()._M_node;
    while (root->_M_parent->_M_parent != root) root = root->_M_parent;
    std::size_t queued = 0;
    queue[queued++] = root;
    for (std::size_t read = 0; read < queued; ++read) {
        if (read + kAhead.mapNodes < queued) {
            const char* ahead = reinterpret_cast<const char*>(queue[read + kAhead.mapNodes]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(EntryNode) - 1);
        }
        const Node* node = queue[read];
        if (node->_M_left != nullptr) queue[queued++] = node->_M_left;
        if (node->_M_right != nullptr) queue[queued++] = node->_M_right;
        visit(*static_cast<const EntryNode*>(node)->_M_valptr());
    }
}

}  // namespace RegionArrays
}  // namespace Kvr
