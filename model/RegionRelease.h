// Releasing references to regions without recursing once per link: a chain of regions, each held
// only by the one before it, is freed in a loop rather than through nested destructors.
#pragma once

#include <vector>

#include "RegionTypes.h"

namespace Kvr {
namespace DataInterfaces {

// Releases every reference in `regions`, first to last, and leaves it empty. A region whose last
// reference goes here, or in a release nested inside this one, has its own bounding regions queued
// and released by the outermost call on this thread.
void ReleaseRegions(std::vector<RegionPtr>& regions) noexcept;

}  // namespace DataInterfaces
}  // namespace Kvr
