// The release queue lives on the stack of the outermost ReleaseRegions call; nested calls, made from
// the destructors of the regions it frees, append to it instead of releasing in place.
#include "RegionRelease.h"

#include <cstddef>
#include <iterator>
#include <new>

namespace Kvr {
namespace DataInterfaces {
namespace {

// A plain pointer, so that releases during thread or process exit never meet a destroyed queue.
thread_local std::vector<RegionPtr>* pendingReleases = nullptr;

constexpr std::size_t kCompactFrom = 1024;

}  // namespace

void ReleaseRegions(std::vector<RegionPtr>& regions) noexcept {
    if (regions.empty()) return;
    if (pendingReleases != nullptr) {
        try {
            pendingReleases->insert(pendingReleases->end(), std::make_move_iterator(regions.begin()),
                                    std::make_move_iterator(regions.end()));
            regions.clear();
            return;
        } catch (const std::bad_alloc&) {
            // Out of memory for the queue: release right here, one level deeper on the stack.
        }
        for (RegionPtr& region : regions) region.reset();
        regions.clear();
        return;
    }
    std::vector<RegionPtr> pending;  // allocates only when a release queues something
    pendingReleases = &pending;
    for (RegionPtr& region : regions) region.reset();
    regions.clear();
    // First in, first out: the bounding regions of one region go first to last, as its own
    // destructor would release them. Released slots at the front are dropped now and then, so that
    // the queue stays as long as what is still waiting.
    std::size_t next = 0;
    while (next < pending.size()) {
        RegionPtr region = std::move(pending[next++]);
        region.reset();
        if (next == pending.size()) {
            pending.clear();
            next = 0;
        } else if (next >= kCompactFrom && 2 * next >= pending.size()) {
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(next));
            next = 0;
        }
    }
    pendingReleases = nullptr;
}

}  // namespace DataInterfaces
}  // namespace Kvr
