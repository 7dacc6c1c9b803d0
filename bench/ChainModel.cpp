// The chain model's nodes.
#include "ChainModel.h"

#include <limits>
#include <stdexcept>

namespace rcbench {

// Links an array of nodes into a chain by giving each but the last a one-entry list inside next,
// which is filled completely first so that those pointers hold.
ChainModel::ChainModel(std::size_t length, ChainOrder order) : length(length) {
    if (length < 1 || length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::invalid_argument("a chain has from 1 to 2^31 - 1 nodes");
    }
    nodes.reset(new BlockNode[length]);
    next.reserve(length - 1);
    for (std::size_t i = 1; i < length; ++i) next.push_back(&nodes[i]);
    for (std::size_t i = 0; i < length; ++i) {
        // Three nodes get ids 0, 1, 2 ascending or 2, 1, 0 descending.
        const std::size_t id = order == ChainOrder::Ascending ? i : length - 1 - i;
        const bool tail = i + 1 == length;
        nodes[i].Set(static_cast<std::int32_t>(id), tail ? 0 : 1, &mesh, tail ? nullptr : &next[i], tail ? 0 : 1);
    }
}

}  // namespace rcbench
