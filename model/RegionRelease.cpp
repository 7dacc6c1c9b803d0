// The release queue lives on the stack of the outermost ReleaseRegions call; nested calls, made from
// the destructors of the regions it frees, append to it instead of releasing in place.
#include "RegionRelease.h"

#include <iterator>
#include <new>

namespace Kvr {
namespace DataInterfaces {
namespace {

// A plain pointer, so that releases during thread or process exit never meet a destroyed queue.
thread_local std::vector<RegionPtr>* pendingReleases = nullptr;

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
    std::vector<RegionPtr> pending;
    pendingReleases = &pending;
    for (RegionPtr& region : regions) region.reset();
    regions.clear();
    while (!pending.empty()) {
        RegionPtr next = std::move(pending.back());
        pending.pop_back();
        next.reset();
    }
    pendingReleases = nullptr;
}

}  // namespace DataInterfaces
}  // namespace Kvr
