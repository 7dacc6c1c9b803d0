// The layout of what the arrays library reads where it lies in a catalog of the catalog library: the
// size and offset of each member it reads, and the layout of the C++ library's map and vectors. The
// catalog library carries the layout it was built with in its image (exports/LayoutNote.cpp), and
// the arrays library compares it with the one it was compiled with before its first read in place
// (regionarrays/CatalogLibraryLayout.cpp): a catalog library of another build, with other members or
// another C++ library, is read through the interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Region.h"
#include "RegionCatalog.h"

namespace Kvr {
namespace DataInterfaces {

// The layout as a note: the header of an ELF note (the sizes of its name and of its description, its
// type), the name, then the layout itself, a row of words. In the DLL it is the content of a section
// of its own, the same bytes.
struct ModelLayoutNote {
    static constexpr std::uint32_t kWords = 28;
    static constexpr std::uint32_t kType = 1;

    std::uint32_t nameBytes;
    std::uint32_t layoutBytes;
    std::uint32_t type;
    char name[16];
    std::uint32_t layout[kWords];
};

// The name of the DLL's section: a PE image keeps eight characters of a section's name.
constexpr char kModelLayoutSection[8] = ".rclayt";

// The friend of the model classes that reads their layout.
struct ModelLayout {
    static constexpr ModelLayoutNote Note();
};

// offsetof on classes with virtual functions is what the compilers of this build (GCC, Clang) give
// for any class without virtual bases; the warning is about other compilers.
#if defined(__GNUC__)
#  pragma GCC diagnostic push
#  pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
constexpr ModelLayoutNote ModelLayout::Note() {
    using Entry = RegionMap::value_type;
    constexpr auto word = [](std::size_t value) { return static_cast<std::uint32_t>(value); };
    return ModelLayoutNote{
        sizeof "RegionCatalog",
        sizeof(std::uint32_t) * ModelLayoutNote::kWords,
        ModelLayoutNote::kType,
        "RegionCatalog",
        {
            // This layout's form, and the word of the machine.
            1,
            word(sizeof(void*)),
            // The catalog: its map, where the read in place starts.
            word(sizeof(CKORVANRegionCatalog)),
            word(offsetof(CKORVANRegionCatalog, regions)),
            // A region: its id, its dimension, its info and the list of bounding regions in it.
            word(sizeof(CKORVANRegion)),
            word(offsetof(CKORVANRegion, dimension)),
            word(offsetof(CKORVANRegion, regionId)),
            word(offsetof(CKORVANRegion, info)),
            word(sizeof(CKORVANRegionInfo)),
            word(offsetof(CKORVANRegionInfo, boundingRegions)),
            // The shared pointers, lists and map as the C++ library lays them out.
            word(sizeof(RegionPtr)),
            word(sizeof(std::vector<RegionPtr>)),
            word(sizeof(RegionMap)),
            word(sizeof(Entry)),
            word(offsetof(Entry, second)),
#if defined(__GLIBCXX__)
            // libstdc++, by its release and ABI, and the nodes of its tree as MapNodeWalk.h reads them.
            1,
            word(__GLIBCXX__),
            word(_GLIBCXX_USE_CXX11_ABI),
#  if defined(_GLIBCXX_DEBUG)
            1,
#  else
            0,
#  endif
            word(sizeof(std::_Rb_tree_node_base)),
            word(offsetof(std::_Rb_tree_node_base, _M_parent)),
            word(offsetof(std::_Rb_tree_node_base, _M_left)),
            word(offsetof(std::_Rb_tree_node_base, _M_right)),
            word(sizeof(std::_Rb_tree_node<Entry>)),
            word(offsetof(std::_Rb_tree_node<Entry>, _M_storage)),
#elif defined(_LIBCPP_VERSION)
            // libc++, by its version and ABI: its map is walked by its own iterators only.
            2,
            word(_LIBCPP_VERSION),
            word(_LIBCPP_ABI_VERSION),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
#else
#  error "the layout of this C++ library's map is not written down here"
#endif
            word(alignof(Entry)),
            word(alignof(CKORVANRegion)),
            word(sizeof(RegionKey)),
        },
    };
}
#if defined(__GNUC__)
#  pragma GCC diagnostic pop
#endif

}  // namespace DataInterfaces
}  // namespace Kvr
