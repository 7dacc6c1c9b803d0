// Region and RegionIterator, the objects of the loop `for r in c: r.id, r.bounding_regions`: plain
// CPython types rather than pybind11 classes, because a loop makes one object per region and per
// bounding region, and pybind11's instance registry and call dispatch would cost more than all the
// rest of the loop. Each keeps its Catalog object alive and answers from the catalog's snapshot
// while the package has not changed the catalog since, through the interfaces otherwise.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>

#include "Objects.h"

namespace rcpython {

// A new Region of `catalog` (the Python Catalog object whose state is `state`), whose position in
// the snapshot of `generation` is `position`; kNoPosition when it is not known.
constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);
pybind11::object MakeRegion(pybind11::handle catalog, CatalogState& state, Kvr::DataInterfaces::IRegion* region,
                            std::uint64_t generation = 0, std::size_t position = kNoPosition);
// A walk over `snapshot`'s regions, as the catalog stood when it was read.
pybind11::object MakeRegionIterator(pybind11::handle catalog, CatalogState& state,
                                    std::shared_ptr<const Snapshot> snapshot);

// Adds the types Region and RegionIterator to `module`.
void RegisterRegions(pybind11::module_& module);

// What a pybind11 call answers when it answers a Region or a RegionIterator, under that name in the
// signatures that help() shows.
struct RegionResult {
    pybind11::object value;
};
struct RegionIteratorResult {
    pybind11::object value;
};

}  // namespace rcpython

namespace pybind11 {
namespace detail {

template <>
struct type_caster<rcpython::RegionResult> {
    PYBIND11_TYPE_CASTER(rcpython::RegionResult, const_name("Region"));
    static handle cast(rcpython::RegionResult result, return_value_policy, handle) { return result.value.release(); }
};

template <>
struct type_caster<rcpython::RegionIteratorResult> {
    PYBIND11_TYPE_CASTER(rcpython::RegionIteratorResult, const_name("RegionIterator"));
    static handle cast(rcpython::RegionIteratorResult result, return_value_policy, handle) {
        return result.value.release();
    }
};

}  // namespace detail
}  // namespace pybind11
