// The roads of the arrays library's reads by name, in the tests' messages.
#pragma once

#include <ostream>

#include "ReadRoad.h"

namespace Kvr {
namespace RegionArrays {

inline void PrintTo(Road road, std::ostream* out) {
    switch (road) {
        case Road::kNone:
            *out << "no road";
            return;
        case Road::kDenseInPlace:
            *out << "dense in place";
            return;
        case Road::kInPlaceByPositions:
            *out << "in place by positions";
            return;
        case Road::kThroughInterfaces:
            *out << "through the interfaces";
            return;
    }
    *out << "road " << static_cast<int>(road);
}

}  // namespace RegionArrays
}  // namespace Kvr
