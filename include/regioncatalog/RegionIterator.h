/// \file
/// Iterators over sequences of borrowed elements. The library's region iterators and callers'
/// sub-region iterators share this shape.
#pragma once

#include <cstddef>

#include <regioncatalog/InterfaceVisibility.h>

namespace Kvr {
/// The interfaces of catalogs, regions, iterators and the caller's mesh regions.
namespace DataInterfaces {

/// Walk: Reset(), then Next(1); while it answers true, Current() is the next element.
/// Implemented by the library (IIterator<IRegion>) and by callers (IIterator<IMeshRegion>). No base.
class RC_INTERFACE_TYPE IIteratorCore {
public:
    virtual ~IIteratorCore() {}                ///< slot 0: never called on the library's iterators
    virtual bool Next(std::size_t count) = 0;  ///< slot 1: moves `count` on; true if it then stands on an element
    virtual void Reset() = 0;                  ///< slot 2: back to the start
    virtual std::size_t Count() const = 0;     ///< slot 3: elements in the whole sequence, whatever the position
};

/// Extends IIteratorCore (slots 0-3).
template <class T>
class RC_INTERFACE_TYPE IIterator : public IIteratorCore {
public:
    virtual T* Current() = 0;  ///< slot 4: the element stood on, borrowed; the library's throw badRegionException
};

}  // namespace DataInterfaces
}  // namespace Kvr
