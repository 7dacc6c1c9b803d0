// The roads a read of the arrays library takes, and the one this thread's last read took: for the
// tests, which link the library's objects into their programs to see it. Nothing exports it.
#pragma once

namespace Kvr {
namespace RegionArrays {

// The first two read a catalog of the catalog library this library is linked with where its storage
// lies (InPlaceArrays.cpp); every other catalog takes the third.
enum class Road {
    kNone,                // no read has set out on this thread since it began, or since NoteRoad(kNone)
    kDenseInPlace,        // keys without a gap, regions all the library's: positions from ids
    kInPlaceByPositions,  // the map and the library's regions read in place, a table of positions
    kThroughInterfaces,   // every object through its interfaces
};

// The road of this thread's last read, noted as the read set out on it (NoteRoad), so that a read
// that failed has one too.
Road LastRoad();
void NoteRoad(Road road);

}  // namespace RegionArrays
}  // namespace Kvr
