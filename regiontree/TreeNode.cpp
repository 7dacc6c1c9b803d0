// A node's walk over its sub-region list, as the import drives it.
#include "TreeNode.h"

namespace Kvr {
namespace TreeBuilder {

// Moves `count` links on and tells whether it stands on one: with two links, Next(2) after Reset
// stops on the second, while Next(3) runs off the end and answers false. Next(0) moves nothing.
bool TreeNode::Next(std::size_t count) {
    for (; count > 0; --count) {
        if (beforeFirst) {
            beforeFirst = false;
            position = firstLink;
        } else if (position != nullptr) {
            position = position->next;
        } else {
            break;
        }
    }
    return !beforeFirst && position != nullptr;
}

void TreeNode::Reset() {
    beforeFirst = true;
    position = nullptr;
}

DataInterfaces::IMeshRegion* TreeNode::Current() {
    if (beforeFirst || position == nullptr) return nullptr;
    return position->child;
}

void TreeNode::AppendLink(SubRegionLink* link, TreeNode* child) noexcept {
    link->child = child;
    link->next = nullptr;
    // An empty list has no last link, so the first one appended becomes its head too.
    if (lastLink != nullptr) {
        lastLink->next = link;
    } else {
        firstLink = link;
    }
    lastLink = link;
    ++linkCount;
}

}  // namespace TreeBuilder
}  // namespace Kvr
