// Every check of the kit and the clause it tests. A check drives the library as a foreign module:
// through its exports, found by name, and through the slots of the interfaces the public headers
// declare, on trees, meshes, regions and catalogs of the kit's own.
#include "Checks.h"

#include <cstring>
#include <cwchar>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/KvrSupportedInterface.h>
#include <regioncatalog/RegionExceptions.h>
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/regioncatalog.h>

#include "KitObjects.h"

#if defined(_WIN32)
#  include <windows.h>
#  include <oleauto.h>
#endif

namespace Kvr {
namespace Conformance {

using DataInterfaces::badRegionException;
using DataInterfaces::IRegionCatalogAuxiliary;
using DataInterfaces::IResultCatalog;
using DataInterfaces::Extended::IRegionCatalogWriteable;
using SupportedInterface::ISupportedInterface;

// Gives lists one printable form for failure messages: {"Id", "Next"} becomes "[Id Next]" and an
// empty list "[]". The size test holds back the space before the first value, while the text is
// still only the bracket.
std::string CheckContext::Text(const std::vector<std::string>& values) {
    std::string text = "[";
    for (const std::string& value : values) text += (text.size() > 1 ? " " : "") + value;
    return text + "]";
}

// The same form for ids: {1, -3} becomes "[1 -3]".
std::string CheckContext::Text(const std::vector<int>& values) {
    std::string text = "[";
    for (int value : values) text += (text.size() > 1 ? " " : "") + std::to_string(value);
    return text + "]";
}

namespace {

// ---- Handles and interfaces: a handle is the object's address as the interface it names. ----

IRegionCatalog* AsCatalog(RegionCatalogHandle handle) { return reinterpret_cast<IRegionCatalog*>(handle); }
IRegion* AsRegion(RegionHandle handle) { return reinterpret_cast<IRegion*>(handle); }
IIterator<IRegion>* AsIterator(RegionIteratorHandle handle) { return reinterpret_cast<IIterator<IRegion>*>(handle); }
// The overloads take interface pointers, so a pointer to one of the kit's own classes is first
// converted to its interface, which may adjust the address, and only then reinterpreted.
// Reinterpreting the derived pointer directly could hand over the wrong address.
RegionHandle ToHandle(IRegion* region) { return reinterpret_cast<RegionHandle>(region); }
RegionInfoHandle ToHandle(IRegionInfo* info) { return reinterpret_cast<RegionInfoHandle>(info); }
RegionIteratorHandle ToHandle(IIterator<IRegion>* iterator) { return reinterpret_cast<RegionIteratorHandle>(iterator); }
RegionCatalogInterface ToInterface(IRegionCatalog* catalog) {
    return reinterpret_cast<RegionCatalogInterface>(catalog);
}
MeshRegionHandle ToHandle(IMeshRegion* node) { return reinterpret_cast<MeshRegionHandle>(node); }

template <class T>
T* Face(CheckContext& check, ISupportedInterface* object) {
    // Asked first, because GetInterface throws UnknownInterface for an identity that is refused.
    check.Require(object->Supports(InterfaceIdOf<T>()), "the face supported", "not supported");
    // The object arrives as an untyped pointer at the address of T itself, so it may be cast to
    // exactly the T whose identity was asked for, not to a base or a sibling.
    return static_cast<T*>(object->GetInterface(InterfaceIdOf<T>()).object);
}

/// A catalog made by CKRC_CreateRegionCatalog and freed with CKRC_FreeRegionCatalog.
class Catalog {
public:
    // Needs both a status of success and a handle written. `handle` starts as null, so a call that
    // claims success without writing is noticed.
    explicit Catalog(CheckContext& check) : check(check) {
        check.Require(RC_KIT_CALL(check, CKRC_CreateRegionCatalog)(&handle) == kRegionSuccess && handle,
                      "a catalog made", "none");
    }
    ~Catalog() {
        // Tests the export's pointer itself, so that a library lacking this function is not called
        // through null while a check unwinds.
        if (handle && check.exports.CKRC_FreeRegionCatalog) check.exports.CKRC_FreeRegionCatalog(handle);
    }
    // A copy would free the same handle a second time.
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // Leaves the tree with the caller, who can set up its nodes beforehand and read its call log
    // afterwards.
    void Import(Tree& tree) {
        const RegionStatus status = RC_KIT_CALL(check, CKRC_AddMeshRegion)(handle, ToHandle(&tree.Root()));
        check.Require(status == kRegionSuccess, "import status 0", "import status " + std::to_string(status));
    }
    // In the tree text, "1(2 3)" is a node 1 with the sub-regions 2 and 3, and "-7:2" is a node -7
    // of dimension 2. The tree is gone when this returns, so checks that look at nodes or calls
    // use the other overload.
    void Import(const std::string& text) {
        Tree tree(text);
        Import(tree);
    }
    IRegionCatalog* Interface() const { return AsCatalog(handle); }
    IIterator<IRegion>* Regions() const { return Interface()->GetRegions(); }
    // Goes through the auxiliary face, which answers null for an id the catalog lacks and does not
    // involve the catalog's shared iterator.
    IRegion* Region(std::int64_t id) const { return Face<IRegionCatalogAuxiliary>(check, Interface())->GetRegion(id); }
    IRegionCatalogWriteable* Writeable() const { return Face<IRegionCatalogWriteable>(check, Interface()); }
    IRegionInfo* Info(std::int64_t id) const {
        IRegion* region = Region(id);
        // Comes before Face, which would call Supports on a null region.
        check.Require(region != nullptr, "region " + std::to_string(id), "none");
        return Face<IRegionInfo>(check, region);
    }

    CheckContext& check;
    RegionCatalogHandle handle = nullptr;
};

/// The ids of a walk through the interface: Reset(), then Next(1) while it answers true.
std::vector<int> WalkIds(IIterator<IRegion>* iterator) {
    std::vector<int> ids;
    // The iterator is shared with every other holder, so it may stand anywhere, and a catalog's
    // iterator stands at its end until its first Reset. After Reset the first Next(1) lands on the
    // first element for both kinds of iterator. The walk leaves the shared position moved.
    iterator->Reset();
    while (iterator->Next(1)) ids.push_back(static_cast<int>(iterator->Current()->Id()));
    return ids;
}

/// The same walk through the exports.
std::vector<int> WalkIdsExported(CheckContext& check, RegionIteratorHandle iterator) {
    std::vector<int> ids;
    // Must list the same ids as WalkIds, but every step crosses an export. The exported Next takes
    // no step count.
    RC_KIT_CALL(check, IRegionIterator_Reset)(iterator);
    while (RC_KIT_CALL(check, IRegionIterator_Next)(iterator))
        ids.push_back(
            static_cast<int>(RC_KIT_CALL(check, IRegion_Id)(RC_KIT_CALL(check, IRegionIterator_Current)(iterator))));
    return ids;
}

// The ids come in the order in which the region holds its bounding regions, not in key order. The
// walk resets and moves the info's one iterator, so a check that cares about its position must not
// call this in between.
std::vector<int> BoundIds(const Catalog& catalog, std::int64_t id) {
    return WalkIds(catalog.Info(id)->GetBoundingRegions());
}

/// Whether calling `action` throws E, and its what() when `what` is given.
template <class E>
bool Throws(const std::function<void()>& action, const char* what = nullptr) {
    try {
        action();
    } catch (const E& caught) {
        // Catching by reference also accepts classes derived from E. When `what` is given, the
        // whole message has to match, not a part of it.
        return what == nullptr || std::strcmp(caught.what(), what) == 0;
    } catch (...) {
        // An exception of another type answers false just as no exception does, which is why the
        // callers describe the failure only as another outcome.
        return false;
    }
    return false;
}

// Goes by the given length and not by a terminating NUL, so a NUL inside the text does not cut the
// result short. Characters from 128 up become '?', which is enough for the plain names the checks
// compare.
std::string Narrow(const wchar_t* text, std::size_t length) {
    std::string narrow;
    for (std::size_t i = 0; i < length; ++i) narrow += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return narrow;
}

/// Reads a BSTR handed out by the library, checks its stored length against its text, frees it.
std::string TakeName(CheckContext& check, wchar_t* bstr) {
    check.Require(bstr != nullptr, "a BSTR", "null");
    // SysStringLen answers the length stored with the BSTR, while wcslen counts up to the first
    // NUL. They part when the string was allocated with a length other than its text's, for
    // instance with the terminator counted in.
    const std::size_t stored = SysStringLen(bstr);
    const std::size_t text = std::wcslen(bstr);
    check.Expect(stored == text, "BSTR length " + std::to_string(text) + " (its text's)",
                 "BSTR length " + std::to_string(stored));
    std::string name = Narrow(bstr, stored);
    // The caller owns the BSTR, so each one may be passed to this function only once.
    SysFreeString(bstr);
    return name;
}

// A global, because the handler that counts is a plain function without a context argument.
// LookupQueryThrows sets it to 0 before it installs the handler.
int unexpectedErrors = 0;
void CountUnexpectedError() { ++unexpectedErrors; }

// ---- exports ----

void ExportsAllPresent(CheckContext& check) {
    // Compares with an empty list instead of testing a flag, so that a failure can show the names
    // that were not found.
    check.Equal(std::vector<std::string>{}, check.exports.missing, "missing exports");
}

void StatusCodes(CheckContext& check) {
    RegionCatalogHandle handle = nullptr;
    check.Equal(0, RC_KIT_CALL(check, CKRC_CreateRegionCatalog)(&handle), "CKRC_CreateRegionCatalog status");
    check.Require(handle != nullptr, "a catalog written", "null");
    Tree tree("1(2 3)");
    check.Equal(0, RC_KIT_CALL(check, CKRC_AddMeshRegion)(handle, ToHandle(&tree.Root())), "CKRC_AddMeshRegion status");
    RegionIteratorHandle iterator = nullptr;
    check.Equal(0, RC_KIT_CALL(check, CKRC_GetRegions)(handle, &iterator), "CKRC_GetRegions status");
    check.Expect(iterator != nullptr, "CKRC_GetRegions writes the iterator", "null");
    RegionHandle region = nullptr;
    check.Equal(0, RC_KIT_CALL(check, CKRC_GetRegion)(handle, 2, &region), "CKRC_GetRegion status for a held id");
    check.Expect(region != nullptr, "CKRC_GetRegion writes the region", "null");
    // Any non-null address serves here: only if the export really writes null does the test after
    // the call pass. The pointer is not dereferenced.
    region = reinterpret_cast<RegionHandle>(&check);
    check.Equal(1, RC_KIT_CALL(check, CKRC_GetRegion)(handle, 7, &region), "CKRC_GetRegion status for a missing id");
    check.Expect(region == nullptr, "CKRC_GetRegion writes null for a missing id", "not null");
    // Freed by hand, since this check judges the create call itself and so does without the
    // Catalog class.
    RC_KIT_CALL(check, CKRC_FreeRegionCatalog)(handle);
}

void CreateFreePairs(CheckContext& check) {
    // The four rounds cover every combination: 0 and 1 create with CKRC_CreateRegionCatalog, 2 and
    // 3 with GET_IRegionCatalog; even rounds free with CKRC_FreeRegionCatalog, odd ones with
    // FREE_IRegionCatalog. Round 2, for example, is GET_IRegionCatalog with
    // CKRC_FreeRegionCatalog.
    for (int pair = 0; pair < 4; ++pair) {
        RegionCatalogHandle handle = nullptr;
        if (pair < 2) {
            RC_KIT_CALL(check, CKRC_CreateRegionCatalog)(&handle);
        } else {
            // The two handle types name the same address, which the comparison with `face` below
            // checks in every round.
            handle = reinterpret_cast<RegionCatalogHandle>(RC_KIT_CALL(check, GET_IRegionCatalog)());
        }
        check.Require(handle != nullptr, "a catalog", "null");
        // Gives the catalog regions to release, so that the free function is not only tried on an
        // empty one.
        Tree tree("1(2)");
        RC_KIT_CALL(check, CKRC_AddMeshRegion)(handle, ToHandle(&tree.Root()));
        RegionCatalogInterface face = nullptr;
        RC_KIT_CALL(check, CKRC_GetIRegionCatalog)(handle, &face);
        check.Expect(reinterpret_cast<void*>(face) == reinterpret_cast<void*>(handle),
                     "CKRC_GetIRegionCatalog writes the catalog's own address", "another address");
        RegionIteratorHandle iterator = nullptr;
        RC_KIT_CALL(check, CKRC_GetRegions)(handle, &iterator);
        check.Expect(RC_KIT_CALL(check, IRegionCatalog_GetRegions)(face) == iterator,
                     "IRegionCatalog_GetRegions the iterator of CKRC_GetRegions", "another iterator");
        if (pair % 2 == 0) {
            RC_KIT_CALL(check, CKRC_FreeRegionCatalog)(handle);
        } else {
            RC_KIT_CALL(check, FREE_IRegionCatalog)(face);
        }
    }
}

void DisplayNameIsName(CheckContext& check) {
    // The two names differ on purpose: an export that asked the info for its display name would
    // hand out the other text.
    KitInfo info;
    info.name = "the name";
    info.displayName = "the display name";
    check.Equal(std::string("the name"),
                TakeName(check, RC_KIT_CALL(check, IRegionInfo_GetDisplayName)(ToHandle(&info))),
                "IRegionInfo_GetDisplayName");
    check.Equal(std::string("the name"), TakeName(check, RC_KIT_CALL(check, IRegionInfo_GetName)(ToHandle(&info))),
                "IRegionInfo_GetName");
}

// ---- nulls ----

void NullCatalogHandle(CheckContext& check) {
    // Starts as a non-null address, so that null afterwards proves the export wrote it and did not
    // merely return early.
    RegionIteratorHandle iterator = reinterpret_cast<RegionIteratorHandle>(&check);
    check.Equal(1, RC_KIT_CALL(check, CKRC_GetRegions)(nullptr, &iterator), "CKRC_GetRegions(null) status");
    check.Expect(iterator == nullptr, "CKRC_GetRegions(null) writes null", "not null");
    RegionHandle region = reinterpret_cast<RegionHandle>(&check);
    check.Equal(1, RC_KIT_CALL(check, CKRC_GetRegion)(nullptr, 1, &region), "CKRC_GetRegion(null) status");
    check.Expect(region == nullptr, "CKRC_GetRegion(null) writes null", "not null");
}

void AddMeshRegionNull(CheckContext& check) {
    Tree tree("1(2)");
    check.Equal(1, RC_KIT_CALL(check, CKRC_AddMeshRegion)(nullptr, ToHandle(&tree.Root())),
                "CKRC_AddMeshRegion(null, root) status");
    // The root is valid in the call above, so an import that started before looking at the catalog
    // would have left entries in the log.
    check.Equal(std::vector<std::string>{}, tree.log.calls, "calls on the root");
    Catalog catalog(check);
    check.Equal(1, RC_KIT_CALL(check, CKRC_AddMeshRegion)(catalog.handle, nullptr),
                "CKRC_AddMeshRegion(catalog, null) status");
    // The status alone would not show a root that was refused after something had been registered.
    check.Equal(std::size_t{0}, catalog.Regions()->Count(), "regions after a null root");
}

void QueryForwardersNull(CheckContext& check) {
    check.Expect(RC_KIT_CALL(check, IRegion_GetRegionInfo)(nullptr) == nullptr, "IRegion_GetRegionInfo(null) null",
                 "not null");
    check.Expect(RC_KIT_CALL(check, IRegion_GetResultCatalog)(nullptr) == nullptr,
                 "IRegion_GetResultCatalog(null) null", "not null");
}

void LookupNullCatalog(CheckContext& check) {
    // Fetched outside the lambda, so that Throws judges only the call of the function and not the
    // search for it.
    auto lookup = RC_KIT_CALL(check, IRegionCatalog_GetRegion);
    check.Expect(Throws<std::invalid_argument>([&] { lookup(nullptr, 1); }, "pRegionCatalog"),
                 "std::invalid_argument(\"pRegionCatalog\")", "another outcome");
}

void FreeNull(CheckContext& check) {
    RC_KIT_CALL(check, CKRC_FreeRegionCatalog)(nullptr);
    RC_KIT_CALL(check, FREE_IRegionCatalog)(nullptr);
    // The calls return nothing that could be compared. Getting here is the result, and this line
    // records it as a passed expectation.
    check.Expect(true, "", "");
}

// Goes through the exports that answer null with a plain value, then the two that throw, then the
// one that reports only through its out-parameter. A caller can therefore not treat all of them
// alike.
void ForwardersNullAnswered(CheckContext& check) {
    check.Equal(std::int64_t{0}, RC_KIT_CALL(check, IRegion_Id)(nullptr), "IRegion_Id(null)");
    check.Equal(std::uint64_t{0}, RC_KIT_CALL(check, IRegion_Dimension)(nullptr), "IRegion_Dimension(null)");
    check.Expect(RC_KIT_CALL(check, IRegionInfo_GetBoundingRegions)(nullptr) == nullptr,
                 "IRegionInfo_GetBoundingRegions(null) null", "not null");
    check.Expect(RC_KIT_CALL(check, IRegionInfo_GetName)(nullptr) == nullptr, "IRegionInfo_GetName(null) null",
                 "a BSTR");
    check.Expect(RC_KIT_CALL(check, IRegionIterator_Next)(nullptr) == false, "IRegionIterator_Next(null) false",
                 "true");
    RC_KIT_CALL(check, IRegionIterator_Reset)(nullptr);
    check.Equal(std::size_t{0}, RC_KIT_CALL(check, IRegionIterator_Count)(nullptr), "IRegionIterator_Count(null)");
    check.Expect(RC_KIT_CALL(check, IRegionCatalog_GetRegions)(nullptr) == nullptr,
                 "IRegionCatalog_GetRegions(null) null", "not null");
    // Current and GetBounds have no neutral answer here: the first throws badRegionException with
    // its fixed message, the second UnknownInterface, whose message is left unchecked.
    auto current = RC_KIT_CALL(check, IRegionIterator_Current);
    check.Expect(Throws<badRegionException>([&] { current(nullptr); }, "badregion"),
                 "IRegionIterator_Current(null) throws badRegionException", "another outcome");
    auto bounds = RC_KIT_CALL(check, IRegion_GetBounds);
    check.Expect(Throws<UnknownInterface>([&] { bounds(nullptr); }), "IRegion_GetBounds(null) throws UnknownInterface",
                 "another outcome");
    RegionCatalogInterface face = reinterpret_cast<RegionCatalogInterface>(&check);
    RC_KIT_CALL(check, CKRC_GetIRegionCatalog)(nullptr, &face);
    check.Expect(face == nullptr, "CKRC_GetIRegionCatalog(null) writes null", "not null");
}

void NullOutParameters(CheckContext& check) {
    check.Equal(1, RC_KIT_CALL(check, CKRC_CreateRegionCatalog)(nullptr), "CKRC_CreateRegionCatalog(null) status");
    Catalog catalog(check);
    // Gives the catalog region 1, so that the lookup below fails because of its null out-parameter
    // and not because the id is missing.
    catalog.Import("1");
    check.Equal(1, RC_KIT_CALL(check, CKRC_GetRegions)(catalog.handle, nullptr), "CKRC_GetRegions(catalog, null)");
    check.Equal(1, RC_KIT_CALL(check, CKRC_GetRegion)(catalog.handle, 1, nullptr), "CKRC_GetRegion(catalog, 1, null)");
    // This export has no status to compare. Returning at all is the test, as a write through the
    // null pointer would not.
    RC_KIT_CALL(check, CKRC_GetIRegionCatalog)(catalog.handle, nullptr);
}

// ---- identity ----

template <class T>
void ExpectRefused(CheckContext& check, ISupportedInterface* object, const char* name) {
    check.Expect(!object->Supports(InterfaceIdOf<T>()), std::string("Supports(") + name + ") false", "true");
    // Stays 0 unless UnknownInterface is caught. A normal return and any other exception thus both
    // fail the comparison with the identity's key, and so does an UnknownInterface that names
    // another interface.
    std::uintptr_t refused = 0;
    try {
        object->GetInterface(InterfaceIdOf<T>());
    } catch (const UnknownInterface& error) {
        refused = error.InterfaceKey();
    } catch (...) {}
    check.Expect(refused == InterfaceIdOf<T>().Key(),
                 std::string("GetInterface(") + name + ") throws UnknownInterface of that identity", "another outcome");
}

// Checks that both halves of the query agree and returns the untyped address unchanged. Callers
// compare that address with the one they expect, so it must not be cast on the way.
template <class T>
void* ExpectProvided(CheckContext& check, ISupportedInterface* object, const char* name) {
    check.Expect(object->Supports(InterfaceIdOf<T>()), std::string("Supports(") + name + ") true", "false");
    const InterfacePointer face = object->GetInterface(InterfaceIdOf<T>());
    // The null test must stand before Key(), which is called through the pointer.
    check.Expect(face.id != nullptr && face.id->Key() == InterfaceIdOf<T>().Key(),
                 std::string("GetInterface(") + name + ").id of that identity", "another identity");
    return face.object;
}

void CatalogIdentities(CheckContext& check) {
    Catalog catalog(check);
    ISupportedInterface* object = catalog.Interface();
    ExpectProvided<IRegionCatalog>(check, object, "IRegionCatalog");
    ExpectProvided<IRegionCatalogAuxiliary>(check, object, "IRegionCatalogAuxiliary");
    ExpectProvided<IRegionCatalogWriteable>(check, object, "IRegionCatalogWriteable");
    // The common base is refused too: an object answers for the interfaces it provides by name,
    // not for the one through which it is asked.
    ExpectRefused<ISupportedInterface>(check, object, "ISupportedInterface");
    ExpectRefused<IRegion>(check, object, "IRegion");
    ExpectRefused<IRegionInfo>(check, object, "IRegionInfo");
    ExpectRefused<IMesh>(check, object, "IMesh");
}

void CatalogInterfacePointers(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("5(6)");
    ISupportedInterface* object = catalog.Interface();
    // The handle is used as the address of IRegionCatalog without any query, so the face handed
    // out must be at that same address.
    check.Expect(ExpectProvided<IRegionCatalog>(check, object, "IRegionCatalog") == catalog.Interface(),
                 "IRegionCatalog at the catalog's own address", "another address");
    check.Expect(
        ExpectProvided<IRegionCatalogWriteable>(check, object, "IRegionCatalogWriteable") == catalog.Interface(),
        "IRegionCatalogWriteable at the catalog's own address", "another address");
    void* auxiliary = ExpectProvided<IRegionCatalogAuxiliary>(check, object, "IRegionCatalogAuxiliary");
    check.Expect(auxiliary != catalog.Interface(), "the auxiliary face at an address of its own",
                 "the catalog's address");
    // Calls through the returned address, which shows that it really is an
    // IRegionCatalogAuxiliary. An address that is merely different from the catalog's would pass
    // the test above.
    IRegion* region = static_cast<IRegionCatalogAuxiliary*>(auxiliary)->GetRegion(6);
    check.Expect(region != nullptr && region->Id() == 6, "the auxiliary face finds region 6", "no region 6");
}

void RegionIdentities(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("3");
    IRegion* region = catalog.Region(3);
    check.Require(region != nullptr, "region 3", "none");
    check.Expect(ExpectProvided<IRegion>(check, region, "IRegion") == region, "IRegion at the region's own address",
                 "another address");
    void* info = ExpectProvided<IRegionInfo>(check, region, "IRegionInfo");
    // Asks a second time and compares addresses: holders keep the info's pointer, so a region that
    // made a new info on each call would break them.
    check.Expect(region->GetInterface(InterfaceIdOf<IRegionInfo>()).object == info, "the same info on every call",
                 "another info");
    ExpectRefused<IResultCatalog>(check, region, "IResultCatalog");
    ExpectRefused<IRegionCatalog>(check, region, "IRegionCatalog");
    ExpectRefused<ISupportedInterface>(check, region, "ISupportedInterface");
    // The node was imported without a mesh. RegionMeshFaces covers regions that have one.
    ExpectRefused<IMesh>(check, region, "IMesh (no mesh)");
}

void RegionMeshFaces(CheckContext& check) {
    // The meshes are declared before the catalog and so outlive it; its regions hand out these
    // very pointers instead of copies.
    AuxiliaryMesh auxiliary;
    BulkNodeMesh bulk;
    Tree tree("1:3(2:2 3:0)");
    tree.Node(1).mesh = &auxiliary;
    tree.Node(2).mesh = &auxiliary;
    tree.Node(3).mesh = &bulk;
    Catalog catalog(check);
    catalog.Import(tree);
    // `three` and `two` are named after the dimensions of their regions: region 1 has dimension 3
    // and region 2 dimension 2. Both share one mesh, so only the dimension can make their answers
    // differ.
    IRegion* three = catalog.Region(1);
    IRegion* two = catalog.Region(2);
    IRegion* bulkRegion = catalog.Region(3);
    check.Require(three && two && bulkRegion, "regions 1, 2 and 3", "not all");
    // The casts matter: the answer is an untyped address, and each interface of a mesh class may
    // lie at an address of its own within the object.
    check.Expect(ExpectProvided<IMesh>(check, three, "IMesh") == static_cast<IMesh*>(&auxiliary),
                 "IMesh the caller's mesh", "another pointer");
    check.Expect(ExpectProvided<IMeshAuxiliary>(check, three, "IMeshAuxiliary in dimension 3") ==
                     static_cast<IMeshAuxiliary*>(&auxiliary),
                 "IMeshAuxiliary the mesh's face", "another pointer");
    // In dimension 2 the two questions part: Supports denies the auxiliary face, yet GetInterface
    // still gives it. ExpectProvided and ExpectRefused both demand agreement, so neither fits
    // here.
    check.Expect(!two->Supports(InterfaceIdOf<IMeshAuxiliary>()), "Supports(IMeshAuxiliary) false in dimension 2",
                 "true");
    check.Expect(two->GetInterface(InterfaceIdOf<IMeshAuxiliary>()).object == static_cast<IMeshAuxiliary*>(&auxiliary),
                 "GetInterface(IMeshAuxiliary) gives the face in dimension 2", "another pointer");
    check.Expect(ExpectProvided<IMeshBulkNodeAuxiliary>(check, bulkRegion, "IMeshBulkNodeAuxiliary") ==
                     static_cast<IMeshBulkNodeAuxiliary*>(&bulk),
                 "IMeshBulkNodeAuxiliary at the cast's address", "another pointer");
    // The bulk mesh has only one of the two bulk faces, so a region must look at the mesh itself
    // and not answer for both together.
    ExpectRefused<IMeshBulkElementAuxiliary>(check, bulkRegion, "IMeshBulkElementAuxiliary");
    ExpectRefused<IMeshAuxiliary>(check, bulkRegion, "IMeshAuxiliary (mesh without it)");
}

// ---- slots ----

void RegionSlots(CheckContext& check) {
    Catalog catalog(check);
    // The id and the dimension differ, and the id is negative, so two swapped slots or a lost sign
    // would show in the values.
    catalog.Import("-7:2");
    IRegion* region = catalog.Region(-7);
    check.Require(region != nullptr, "region -7", "none");
    check.Equal(std::int64_t{-7}, region->Id(), "slot 3 Id()");
    check.Equal(std::uint64_t{2}, region->Dimension(), "slot 4 Dimension()");
}

void InfoSlots(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("5(6 7)");
    IRegionInfo* info = catalog.Info(5);
    // Two sub-regions give a count that neither an empty list nor a list that included the region
    // itself would have.
    check.Equal(std::size_t{2}, info->GetBoundingRegions()->Count(), "slot 0 GetBoundingRegions() count");
    check.Equal(std::string("5"), info->GetName(), "slot 1 GetName()");
    check.Equal(std::string("5"), info->GetDisplayName(), "slot 2 GetDisplayName()");
}

void IteratorSlots(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("1(2 3)");
    IIterator<IRegion>* iterator = catalog.Regions();
    iterator->Reset();
    check.Equal(std::int64_t{1}, iterator->Current()->Id(), "slot 4 Current() after slot 2 Reset()");
    // Reset already stands on the first region and the first step after it stays there, so Next(2)
    // lands on the second region, 2, and not on 3.
    check.Equal(true, iterator->Next(2), "slot 1 Next(2)");
    check.Equal(std::int64_t{2}, iterator->Current()->Id(), "slot 4 Current() after Next(2)");
    check.Equal(std::size_t{3}, iterator->Count(), "slot 3 Count()");
}

void CatalogSlots(CheckContext& check) {
    Catalog catalog(check);
    check.Equal(std::size_t{0}, catalog.Interface()->GetRegions()->Count(), "slot 3 GetRegions() of an empty catalog");
    IRegionCatalogWriteable* writeable = catalog.Writeable();
    // The catalog takes ownership of the region, so nothing here deletes it; RemoveRegion below
    // lets it go.
    writeable->AddRegion(new KitRegion(11, 1));
    check.Equal(std::size_t{1}, writeable->GetRegions()->Count(), "count after slot 4 AddRegion()");
    IRegion* found = catalog.Region(11);
    check.Expect(found != nullptr && found->Id() == 11, "auxiliary slot 0 GetRegion(11) finds it", "not found");
    writeable->RemoveRegion(11);
    check.Equal(std::size_t{0}, writeable->GetRegions()->Count(), "count after slot 5 RemoveRegion()");
}

void ForwardersOnForeignObjects(CheckContext& check) {
    // This id needs more than 32 bits, so an export that passed it through a narrower type would
    // change it.
    KitRegion region(0x123456789LL, 77);
    KitRegion first(4, 0), second(5, 0);
    region.info.bounds.elements = {&first, &second};
    const RegionHandle handle = ToHandle(&region);
    check.Equal(std::int64_t{0x123456789LL}, RC_KIT_CALL(check, IRegion_Id)(handle), "IRegion_Id");
    check.Equal(std::uint64_t{77}, RC_KIT_CALL(check, IRegion_Dimension)(handle), "IRegion_Dimension");
    check.Expect(RC_KIT_CALL(check, IRegion_GetRegionInfo)(handle) == ToHandle(&region.info),
                 "IRegion_GetRegionInfo the region's info", "another pointer");
    check.Expect(RC_KIT_CALL(check, IRegion_GetResultCatalog)(handle) == nullptr,
                 "IRegion_GetResultCatalog null when not provided", "not null");
    const RegionIteratorHandle bounds = ToHandle(&region.info.bounds);
    check.Expect(RC_KIT_CALL(check, IRegion_GetBounds)(handle) == bounds, "IRegion_GetBounds the info's iterator",
                 "another pointer");
    check.Expect(RC_KIT_CALL(check, IRegionInfo_GetBoundingRegions)(ToHandle(&region.info)) == bounds,
                 "IRegionInfo_GetBoundingRegions the info's iterator", "another pointer");
    check.Equal(std::size_t{2}, RC_KIT_CALL(check, IRegionIterator_Count)(bounds), "IRegionIterator_Count");
    RC_KIT_CALL(check, IRegionIterator_Reset)(bounds);
    // Counts the calls as well as the results, since a forwarder must make its one call and no
    // more. An extra Reset or Next would move an iterator that others share.
    check.Equal(1, region.info.bounds.resetCalls, "Reset() calls");
    check.Equal(true, RC_KIT_CALL(check, IRegionIterator_Next)(bounds), "IRegionIterator_Next");
    check.Equal(1, region.info.bounds.nextCalls, "Next() calls");
    check.Expect(RC_KIT_CALL(check, IRegionIterator_Current)(bounds) == ToHandle(static_cast<IRegion*>(&first)),
                 "IRegionIterator_Current the first element", "another element");
    KitRegion bare(9, 0);
    // Turns the region into one that has no info, for the two different answers below:
    // GetRegionInfo gives null, while GetBounds throws.
    bare.hasInfo = false;
    check.Expect(RC_KIT_CALL(check, IRegion_GetRegionInfo)(ToHandle(&bare)) == nullptr,
                 "IRegion_GetRegionInfo null without an info", "not null");
    auto getBounds = RC_KIT_CALL(check, IRegion_GetBounds);
    check.Expect(Throws<UnknownInterface>([&] { getBounds(ToHandle(&bare)); }),
                 "IRegion_GetBounds throws UnknownInterface without an info", "another outcome");
    // Neither export may go on to GetInterface after Supports has said no, so this count must
    // still be 0.
    check.Equal(0, bare.getInterfaceCalls, "GetInterface calls without an info");
}

// ---- catalog ----

void KeyOrder(CheckContext& check) {
    Catalog catalog(check);
    // Of the seven nodes two repeat an id, 5 and 3, which leaves five regions. Read as unsigned
    // 32-bit numbers, -2 is 4294967294 and -1 is 4294967295, so they follow 5 in that order.
    catalog.Import("5(-1 0 3 -2 5 3)");
    check.Equal(std::vector<int>{0, 3, 5, -2, -1}, WalkIds(catalog.Regions()), "walk");
    check.Equal(std::size_t{5}, catalog.Regions()->Count(), "Count()");
}

void WriteableAdd(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("3");
    IRegionCatalogWriteable* writeable = catalog.Writeable();
    bool destroyed = false;
    auto* taken = new KitRegion(3, 1);
    // The flag lets the check see a deletion without touching the region afterwards. It lives
    // outside the region, so it can still be read when the region is gone.
    taken->destroyed = &destroyed;
    check.Expect(Throws<std::exception>([&] { writeable->AddRegion(taken); }), "AddRegion of a taken id throws",
                 "no exception");
    check.Expect(!destroyed, "the refused region stays the caller's", "deleted");
    check.Expect(catalog.Region(3) != taken, "the former region 3 kept", "replaced");
    // The refusal left ownership here. `wide` below is accepted, so it belongs to the catalog and
    // must not be deleted by the check.
    delete taken;
    // 2^32 + 7 is 4294967303, whose low 32 bits are 7. The region is therefore reached by looking
    // up 7, not by the number its own Id() answers.
    auto* wide = new KitRegion((std::int64_t{1} << 32) + 7, 1);
    writeable->AddRegion(wide);
    check.Expect(catalog.Region(7) == wide, "an Id() of 2^32+7 stored under 7", "not under 7");
    check.Expect(catalog.Region((std::int64_t{1} << 32) + 7) == nullptr, "nothing under 2^32+7", "found");
}

void WriteableRemove(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("1(2 -3)");
    IRegionCatalogWriteable* writeable = catalog.Writeable();
    writeable->RemoveRegion(2);
    // No region has this id. It stands between two real removals, so that the walk below also
    // shows that it disturbed nothing.
    writeable->RemoveRegion(99);
    writeable->RemoveRegion(-3);
    check.Equal(std::vector<int>{1}, WalkIds(catalog.Regions()), "walk after removing 2, 99 and -3");
    check.Expect(catalog.Region(2) == nullptr, "region 2 gone", "found");
}

void RemovedBoundingRegionLives(CheckContext& check) {
    Catalog catalog(check);
    bool destroyed = false;
    auto* held = new KitRegion(2, 1);
    held->destroyed = &destroyed;
    // Added before the import: the node 2 of "1(2)" then finds its id taken, and this region, with
    // its flag, becomes the bounding region of 1.
    catalog.Writeable()->AddRegion(held);
    catalog.Import("1(2)");
    catalog.Writeable()->RemoveRegion(2);
    check.Expect(!destroyed, "region 2 alive while it bounds region 1", "deleted");
    // Guarded, because reading the bounds would call Id() on the region, which must not happen
    // once it has been deleted.
    if (!destroyed) check.Equal(std::vector<int>{2}, BoundIds(catalog, 1), "bounds of 1");
    check.Expect(catalog.Region(2) == nullptr, "region 2 gone from the catalog", "found");
}

void FreeReleasesRegions(CheckContext& check) {
    bool destroyed = false;
    {
        // The inner block ends the catalog's life before the flag is read. Region 4 is held twice
        // by then, by the catalog and as a bounding region of 1, and both holds must be given up.
        Catalog catalog(check);
        auto* region = new KitRegion(4, 1);
        region->destroyed = &destroyed;
        catalog.Writeable()->AddRegion(region);
        catalog.Import("1(4 5)");
    }
    check.Expect(destroyed, "the catalog's region deleted when the catalog is freed", "still alive");
}

void Lookup64Bits(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("5(-1)");
    check.Expect(catalog.Region(-1) != nullptr, "GetRegion(-1) finds -1", "null");
    // 2^32 - 1 has the same low 32 bits as -1, and 2^32 + 5 the same as 5. Both regions exist, so
    // a lookup that cut the id to 32 bits would find them.
    check.Expect(catalog.Region((std::int64_t{1} << 32) - 1) == nullptr, "GetRegion(2^32-1) null", "found");
    check.Expect(catalog.Region((std::int64_t{1} << 32) + 5) == nullptr, "GetRegion(2^32+5) null", "found");
    RegionHandle written = nullptr;
    RC_KIT_CALL(check, CKRC_GetRegion)(catalog.handle, -1, &written);
    check.Expect(AsRegion(written) == catalog.Region(-1), "CKRC_GetRegion the auxiliary face's region",
                 "another region");
}

// ---- regions ----

void NameBstr(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("1234");
    const RegionInfoHandle info = ToHandle(catalog.Info(1234));
    wchar_t* first = RC_KIT_CALL(check, IRegionInfo_GetName)(info);
    wchar_t* second = RC_KIT_CALL(check, IRegionInfo_GetName)(info);
    // Both strings are still allocated at this point. If the first were freed before the second
    // was made, the allocator could give the same address again and the comparison would mean
    // nothing.
    check.Expect(first != second, "a new BSTR on every call", "the same BSTR");
    check.Equal(std::string("1234"), TakeName(check, first), "name");
    check.Equal(std::string("1234"), TakeName(check, second), "name");
    check.Equal(std::string("1234"), TakeName(check, RC_KIT_CALL(check, IRegionInfo_GetDisplayName)(info)),
                "display name");
}

void NamesAreIds(CheckContext& check) {
    Catalog catalog(check);
    // Takes in zero, a number with both signs, and the two ends of the 32-bit range, where a
    // conversion through a narrower or unsigned type would print something else.
    catalog.Import("0(42 -42 2147483647 -2147483648)");
    for (std::int64_t id : {0LL, 42LL, -42LL, 2147483647LL, -2147483648LL}) {
        IRegionInfo* info = catalog.Info(id);
        check.Equal(std::to_string(id), info->GetName(), "name");
        check.Equal(std::to_string(id), info->GetDisplayName(), "display name");
    }
}

void IdDimensionWidths(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("-5:65535(2147483647:1)");
    const RegionHandle negative = ToHandle(catalog.Region(-5));
    // Without the sign extension, the id would arrive as 4294967291.
    check.Equal(std::int64_t{-5}, RC_KIT_CALL(check, IRegion_Id)(negative), "IRegion_Id of -5");
    check.Equal(std::uint64_t{65535}, RC_KIT_CALL(check, IRegion_Dimension)(negative), "IRegion_Dimension");
    check.Equal(std::int64_t{2147483647}, RC_KIT_CALL(check, IRegion_Id)(ToHandle(catalog.Region(2147483647))),
                "IRegion_Id of 2^31-1");
}

void BoundsForwarders(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("1(2 3)");
    const RegionHandle region = ToHandle(catalog.Region(1));
    const RegionInfoHandle info = RC_KIT_CALL(check, IRegion_GetRegionInfo)(region);
    check.Expect(info == RC_KIT_CALL(check, IRegion_GetRegionInfo)(region), "the same info on every call",
                 "another info");
    const RegionIteratorHandle bounds = RC_KIT_CALL(check, IRegion_GetBounds)(region);
    check.Expect(bounds == RC_KIT_CALL(check, IRegionInfo_GetBoundingRegions)(info),
                 "IRegion_GetBounds the info's iterator", "another iterator");
    // Moves onto region 2. The two exports are then called again with their results dropped, and
    // the position must still be 2: fetching the iterator may neither reset nor move it.
    check.Equal(true, RC_KIT_CALL(check, IRegionIterator_Next)(bounds), "Next on the bounds");
    RC_KIT_CALL(check, IRegion_GetBounds)(region);
    RC_KIT_CALL(check, IRegionInfo_GetBoundingRegions)(info);
    check.Equal(std::int64_t{2}, AsIterator(bounds)->Current()->Id(), "position after fetching again");
    check.Expect(RC_KIT_CALL(check, IRegion_GetResultCatalog)(region) == nullptr, "no result catalog", "one");
}

// ---- iterators ----

void InfoIteratorStates(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("1(2 3 4)");
    IIterator<IRegion>* it = catalog.Info(1)->GetBoundingRegions();
    check.Expect(Throws<badRegionException>([&] { it->Current(); }, "badregion"),
                 "Current() before the first Next throws badRegionException", "another outcome");
    // A step of 0 answers whether the iterator stands on an element. Here it does not yet; after
    // the third element below it does.
    check.Equal(false, it->Next(0), "Next(0) before the first element");
    check.Equal(true, it->Next(1), "Next(1) without Reset");
    check.Equal(std::int64_t{2}, it->Current()->Id(), "first element");
    check.Equal(true, it->Next(2), "Next(2)");
    check.Equal(std::int64_t{4}, it->Current()->Id(), "third element");
    // A step past the end answers false and leaves the iterator on 4. The catalog's iterator
    // behaves differently, as CatalogIteratorStates shows.
    check.Equal(false, it->Next(1), "Next(1) past the end");
    check.Equal(std::int64_t{4}, it->Current()->Id(), "still the third element");
    check.Equal(true, it->Next(0), "Next(0) on an element");
    // The step is added in unsigned arithmetic: index 2 plus 2^64 - 1 wraps round to index 1, the
    // second element. The largest step thus acts as one step back and is not refused.
    check.Equal(true, it->Next(static_cast<std::size_t>(-1)), "Next(2^64-1) from the third");
    check.Equal(std::int64_t{3}, it->Current()->Id(), "the second element (the sum wraps)");
    it->Reset();
    // From before the first element, four steps would need a fourth element. The call fails and
    // the iterator stays where Reset put it, so Current still throws.
    check.Equal(false, it->Next(4), "Next(4) over three");
    check.Expect(Throws<badRegionException>([&] { it->Current(); }), "still before the first element", "moved");
}

void CatalogIteratorStates(CheckContext& check) {
    Catalog catalog(check);
    // Fetched while the catalog is empty and kept over the import, to show that regions added
    // later do not bring the iterator off its end. Only Reset does.
    IIterator<IRegion>* it = catalog.Regions();
    check.Equal(false, it->Next(1), "Next(1) on a new catalog");
    catalog.Import("1(2 3)");
    check.Equal(std::size_t{3}, it->Count(), "Count()");
    check.Equal(false, it->Next(1), "Next(1) before the first Reset, regions added");
    check.Expect(Throws<badRegionException>([&] { it->Current(); }, "badregion"),
                 "Current() before the first Reset throws badRegionException", "another outcome");
    it->Reset();
    check.Equal(std::int64_t{1}, it->Current()->Id(), "Current() right after Reset");
    check.Equal(true, it->Next(0), "Next(0) after Reset");
    // The first step after Reset is spent on the region already under the iterator. That lets a
    // loop of Reset and Next(1) see the first region, and it makes Next(3) below land on the
    // third.
    check.Equal(true, it->Next(1), "Next(1) after Reset");
    check.Equal(std::int64_t{1}, it->Current()->Id(), "Next(1) stays on the first");
    it->Reset();
    check.Equal(true, it->Next(3), "Next(3) over three");
    check.Equal(std::int64_t{3}, it->Current()->Id(), "Next(3) on the third");
    it->Reset();
    // Unlike an info's iterator, this one is carried to its end by a step that is too long: the
    // next call fails as well, and Current throws until another Reset.
    check.Equal(false, it->Next(4), "Next(4) over three");
    check.Equal(false, it->Next(1), "Next(1) at the end");
    check.Expect(Throws<badRegionException>([&] { it->Current(); }), "Current() at the end throws", "a region");
}

void SharedPositions(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("1(2 3)");
    IIterator<IRegion>* one = catalog.Regions();
    check.Expect(one == catalog.Regions(), "GetRegions() the same iterator on every call", "another iterator");
    RegionIteratorHandle exported = nullptr;
    RC_KIT_CALL(check, CKRC_GetRegions)(catalog.handle, &exported);
    check.Expect(AsIterator(exported) == one, "CKRC_GetRegions the same iterator", "another iterator");
    one->Reset();
    // Moves through one pointer and reads through a freshly fetched one. Code that walks a catalog
    // therefore disturbs every other walk of it.
    one->Next(2);
    check.Equal(std::int64_t{2}, catalog.Regions()->Current()->Id(), "position seen by another holder");
    IRegionInfo* info = catalog.Info(1);
    IIterator<IRegion>* bounds = info->GetBoundingRegions();
    check.Expect(bounds == info->GetBoundingRegions(), "GetBoundingRegions() the same iterator on every call",
                 "another iterator");
    // Needs no Reset, because an info's iterator that has not been used yet stands before its
    // first element.
    bounds->Next(1);
    check.Equal(std::int64_t{2}, info->GetBoundingRegions()->Current()->Id(), "bounds position seen by another holder");
}

void CountAnyPosition(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("1(2 3)");
    // One iterator of each kind with its number of elements: three regions in the catalog, two
    // bounding region 1.
    const std::pair<IIterator<IRegion>*, int> iterators[] = {{catalog.Regions(), 3},
                                                             {catalog.Info(1)->GetBoundingRegions(), 2}};
    for (const auto& [it, count] : iterators) {
        const int before = static_cast<int>(it->Count());
        it->Reset();
        it->Next(1);
        const int during = static_cast<int>(it->Count());
        // Runs to the end on purpose, so that the last Count() is asked where no element is left.
        while (it->Next(1)) {}
        check.Equal(std::vector<int>{count, count, count},
                    std::vector<int>{before, during, static_cast<int>(it->Count())},
                    "Count() before, during and after a walk");
    }
}

void WalkExports(CheckContext& check) {
    Catalog catalog(check);
    // Region 1 appears under both 2 and 3 but is a single region. The catalog lists it first by
    // key; the bounds of 2 follow the order of its sub-regions, 1, 3, 4.
    catalog.Import("2(1 3(1) 4)");
    RegionIteratorHandle regions = nullptr;
    RC_KIT_CALL(check, CKRC_GetRegions)(catalog.handle, &regions);
    check.Equal(std::vector<int>{1, 2, 3, 4}, WalkIdsExported(check, regions), "catalog walk");
    const RegionIteratorHandle bounds = RC_KIT_CALL(check, IRegion_GetBounds)(ToHandle(catalog.Region(2)));
    check.Equal(std::vector<int>{1, 3, 4}, WalkIdsExported(check, bounds), "bounds walk");
}

// ---- import ----

void ExpectImportOf(CheckContext& check, const std::string& text, const std::string& before) {
    Catalog catalog(check);
    std::vector<int> held;
    // With `before`, a first import fills the catalog, and the ids it then holds become part of
    // the prediction.
    if (!before.empty()) {
        catalog.Import(before);
        held = WalkIds(catalog.Regions());
    }
    Tree tree(text);
    // Worked out from the same tree before the import. The log is compared as a whole afterwards,
    // so nothing but the import may leave entries in it.
    const ExpectedImport expected = ExpectImport(tree.Root(), held);
    catalog.Import(tree);
    check.Equal(expected.calls, tree.log.calls, "calls importing " + text);
    for (const auto& region : expected.regions)
        check.Equal(region.second, BoundIds(catalog, region.first), "bounds of " + std::to_string(region.first));
}

void ImportCallOrder(CheckContext& check) {
    // Contains a link back to the root and a second node 2 with a sub-region of its own. By then
    // id 2 is held, so that second node's sub-regions are not read.
    ExpectImportOf(check, "1(2(3 1) 4 2(5))", "");
    ExpectImportOf(check, "7(8() 9)", "");
}

void ImportSkipsHeld(CheckContext& check) {
    // Region 2 is held from the first import with 5 as its bound, so the sub-region 9 of the new
    // node 2 must not be reached. In the next line the root itself is already held.
    ExpectImportOf(check, "1(2(9) 3 4(2))", "2(5)");
    ExpectImportOf(check, "6(7)", "6");
}

void ImportBoundingLists(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("1(3 2 3 2 1 2)");
    // Each id is kept where it is first met: 3, then 2, then 1. The repeats are dropped, but the
    // region itself may stand among its own bounding regions.
    check.Equal(std::vector<int>{3, 2, 1}, BoundIds(catalog, 1), "bounds of 1");
    Catalog shared(check);
    // Node 4 occurs twice. The one under 2 is met first and gives region 4 its bound 5; the one
    // under 3 is skipped together with its sub-region 6, which leaves the five regions 1 to 5.
    shared.Import("1(2(4(5)) 3(4(6) 5))");
    check.Equal(std::vector<int>{2, 3}, BoundIds(shared, 1), "bounds of 1");
    check.Equal(std::vector<int>{4, 5}, BoundIds(shared, 3), "bounds of 3");
    check.Equal(std::vector<int>{5}, BoundIds(shared, 4), "bounds of 4 (its first node's)");
    check.Equal(std::size_t{5}, shared.Regions()->Count(), "one region per id");
    check.Expect(
        shared.Info(3)->GetBoundingRegions()->Count() == 2 &&
            [&] {
                // Steps to the first bounding region of 3 and compares addresses. Equal ids alone
                // would not rule out that 3 holds a copy of region 4.
                IIterator<IRegion>* it = shared.Info(3)->GetBoundingRegions();
                it->Reset();
                it->Next(1);
                return it->Current() == shared.Region(4);
            }(),
        "region 4 shared by its two holders", "a copy");
}

void ImportLinksBack(CheckContext& check) {
    Catalog catalog(check);
    // Node 2 links to 1 while 1 is still being read, and node 3 to 2 likewise. Each finds the
    // region only because it was registered before its sub-regions.
    catalog.Import("1(2(1 3(2)) 1)");
    check.Equal(std::vector<int>{2, 1}, BoundIds(catalog, 1), "bounds of 1");
    check.Equal(std::vector<int>{1, 3}, BoundIds(catalog, 2), "bounds of 2");
    check.Equal(std::vector<int>{2}, BoundIds(catalog, 3), "bounds of 3");
}

void ImportExceptionPasses(CheckContext& check) {
    struct Case {
        int node;
        const char* call;
        // The ids that must be in the catalog after the throw, in the order of its walk.
        std::vector<int> registered;
    };
    // Each row stops the import at another stage. GetMesh of 2 comes before 2 is registered, which
    // leaves 1; Id of 3 fails once 1 and 2 are registered; Next of 4 fails while its sub-regions
    // are read, when all four are in.
    for (const Case& row : {Case{2, "GetMesh", {1}}, Case{3, "Id", {1, 2}}, Case{4, "Next", {1, 2, 3, 4}}}) {
        Catalog catalog(check);
        Tree tree("1(2(3) 4)");
        tree.log.FailAt(row.node, row.call);
        bool passed = false;
        try {
            RC_KIT_CALL(check, CKRC_AddMeshRegion)(catalog.handle, ToHandle(&tree.Root()));
        } catch (const TreeFault& fault) {
            // Checks the fault's own data, so an exception translated into another type, or one
            // from another call, does not count as passed on.
            passed = fault.node == row.node && fault.call == row.call;
        } catch (...) {}
        const std::string at = std::to_string(row.node) + "." + row.call;
        check.Expect(passed, "the tree's exception from " + at + " passes out unchanged", "returned or another");
        check.Equal(row.registered, WalkIds(catalog.Regions()), "regions after a throw at " + at);
        // Region 1 gets its bounding regions only when its whole list has been read, so each of
        // these throws leaves it with none.
        check.Equal(std::vector<int>{}, BoundIds(catalog, 1), "bounds of 1 after a throw at " + at);
    }
}

// ---- lookup ----

void LookupLibraryCatalog(CheckContext& check) {
    Catalog catalog(check);
    catalog.Import("1(2 3)");
    IIterator<IRegion>* it = catalog.Regions();
    it->Reset();
    // Puts the iterator on region 2 beforehand. A lookup that walked the catalog to find 3 would
    // have moved it, which the last line would notice.
    it->Next(2);
    auto lookup = RC_KIT_CALL(check, IRegionCatalog_GetRegion);
    const RegionCatalogInterface face = ToInterface(catalog.Interface());
    check.Expect(AsRegion(lookup(face, 3)) == catalog.Region(3), "region 3 found", "another");
    check.Expect(lookup(face, 9) == nullptr, "null for a missing id", "a region");
    check.Equal(std::int64_t{2}, it->Current()->Id(), "the catalog's iterator not moved");
}

void LookupForeignWalk(CheckContext& check) {
    auto lookup = RC_KIT_CALL(check, IRegionCatalog_GetRegion);
    KitCatalog catalog;
    KitRegion four(4, 0), eight(8, 0), nine(9, 0);
    catalog.iterator.elements = {&four, &eight, &nine};
    const RegionCatalogInterface face = ToInterface(&catalog);
    check.Expect(lookup(face, 8) == ToHandle(static_cast<IRegion*>(&eight)), "region 8 found by the walk", "another");
    // The regions count how often they are asked for their id. Looking for 8 asks 4 and 8 and
    // stops, so 9 has not been asked.
    check.Equal(std::vector<int>{1, 1, 0}, std::vector<int>{four.idCalls, eight.idCalls, nine.idCalls},
                "Id() calls on 4, 8, 9");
    check.Expect(catalog.iterator.Current() == &eight, "the iterator left on region 8", "elsewhere");
    check.Expect(lookup(face, 7) == nullptr, "null for 7", "a region");
    // Looking for 7 starts again from the first region and finds nothing, so each of the three is
    // asked once more: {1, 1, 0} becomes {2, 2, 1}.
    check.Equal(std::vector<int>{2, 2, 1}, std::vector<int>{four.idCalls, eight.idCalls, nine.idCalls},
                "Id() calls after looking for 7");
    KitCatalog empty;
    check.Expect(lookup(ToInterface(&empty), 1) == nullptr, "null in an empty catalog", "a region");
}

void LookupQueryThrows(CheckContext& check) {
    auto lookup = RC_KIT_CALL(check, IRegionCatalog_GetRegion);
    KitCatalog catalog;
    // Makes the question for the fast lookup throw. The export must report that once and then find
    // region 5 by walking.
    catalog.supportsThrows = true;
    KitRegion five(5, 0);
    catalog.iterator.elements = {&five};
    unexpectedErrors = 0;
    auto* previous = KvrSetUnexpectedErrorHandler(CountUnexpectedError);
    const RegionHandle found = lookup(ToInterface(&catalog), 5);
    // The handler belongs to the library, not to this catalog, so the former one is put back
    // before the results are judged.
    KvrSetUnexpectedErrorHandler(previous);
    check.Equal(1, unexpectedErrors, "HandleUnexpectedError calls");
    check.Expect(found == ToHandle(static_cast<IRegion*>(&five)), "region 5 found by the walk", "another");
}

void Lookup64BitIds(CheckContext& check) {
    auto lookup = RC_KIT_CALL(check, IRegionCatalog_GetRegion);
    // 4294967301, whose low 32 bits are 5. Both catalogs hold a region 5, so a comparison of 32
    // bits would find it on either path.
    const std::int64_t wide = (std::int64_t{1} << 32) + 5;
    Catalog catalog(check);
    catalog.Import("5(-1)");
    const RegionCatalogInterface face = ToInterface(catalog.Interface());
    check.Expect(lookup(face, wide) == nullptr, "2^32+5 null in a library catalog", "a region");
    check.Expect(lookup(face, -1) != nullptr, "-1 found in a library catalog", "null");
    KitCatalog foreign;
    KitRegion five(5, 0);
    foreign.iterator.elements = {&five};
    check.Expect(lookup(ToInterface(&foreign), wide) == nullptr, "2^32+5 null by the walk", "a region");
}

// ---- soundness ----

void CyclesFreed(CheckContext& check) {
    bool destroyed = false;
    {
        Catalog catalog(check);
        auto* held = new KitRegion(9, 1);
        held->destroyed = &destroyed;
        catalog.Writeable()->AddRegion(held);
        // Regions 1 and 3 bound each other, and 1 also bounds itself. Reference counts alone would
        // keep both alive for ever, and with them region 9, which 3 holds; the flag of 9 shows
        // whether the cycle was undone.
        catalog.Import("1(3(1 9) 1)");
    }
    check.Expect(destroyed, "a region bounded from inside a cycle released with the catalog", "leaked");
}

void DeepChain(CheckContext& check) {
    const int depth = 200000;
    CallLog log;
    // Owns all nodes side by side. The links between them are plain pointers, so destroying the
    // nodes does not itself run down the chain.
    std::vector<std::unique_ptr<TreeNode>> nodes;
    for (int id = 0; id < depth; ++id) nodes.push_back(std::make_unique<TreeNode>(id, 0, log));
    for (int id = 0; id + 1 < depth; ++id)
        nodes[static_cast<std::size_t>(id)]->subRegions.push_back(nodes[static_cast<std::size_t>(id) + 1].get());
    // Room for nine calls a node, 1800000 in all, so that the log does not grow by repeated
    // copying during the import.
    log.calls.reserve(static_cast<std::size_t>(depth) * 9);
    Catalog catalog(check);
    RC_KIT_CALL(check, CKRC_AddMeshRegion)(catalog.handle, ToHandle(nodes.front().get()));
    check.Equal(static_cast<std::size_t>(depth), catalog.Regions()->Count(), "regions of a chain");
    // Removes the head of the chain and then the next region, while 199998 others follow.
    // Releasing a region must not release its successor by a nested call for each link; the same
    // holds when the catalog is freed at the end of the check.
    catalog.Writeable()->RemoveRegion(0);
    catalog.Writeable()->RemoveRegion(1);
}

}  // namespace

const std::vector<Clause>& Clauses() {
    // Built on the first call and kept until the program ends, so references to it and the
    // pointers FindClause gives out stay valid. The ids must stay unique, because FindClause stops
    // at the first match.
    static const std::vector<Clause> clauses = {
        {"EX-1", "exports", Level::Contract, "All 22 functions are exported under their undecorated names."},
        {"EX-2", "exports", Level::Contract,
         "CKRC_ statuses: 0 on success, 1 on failure, 1 exactly when the pointer written is null."},
        {"EX-3", "exports", Level::Contract,
         "Either free function frees a catalog of either create function; the catalog's faces and iterator are the "
         "same through every export."},
        {"EX-4", "exports", Level::Contract,
         "IRegionInfo_GetDisplayName hands out the info's name, as IRegionInfo_GetName does."},
        {"NU-1", "nulls", Level::Contract,
         "CKRC_GetRegions and CKRC_GetRegion with a null catalog return 1 and write null."},
        {"NU-2", "nulls", Level::Contract,
         "CKRC_AddMeshRegion with a null catalog or root returns 1, calls nothing and changes nothing."},
        {"NU-3", "nulls", Level::Contract, "IRegion_GetRegionInfo and IRegion_GetResultCatalog answer null for null."},
        {"NU-4", "nulls", Level::Contract,
         "IRegionCatalog_GetRegion with a null catalog throws std::invalid_argument \"pRegionCatalog\"."},
        {"NU-5", "nulls", Level::Contract, "The two free functions do nothing for null."},
        {"ID-1", "identity", Level::Contract,
         "A catalog provides IRegionCatalog, IRegionCatalogAuxiliary and IRegionCatalogWriteable, and refuses every "
         "other identity with UnknownInterface of it."},
        {"ID-2", "identity", Level::Contract,
         "GetInterface answers the provided identity and the face ready to use: the catalog's own address, the "
         "auxiliary face at one of its own."},
        {"ID-3", "identity", Level::Contract,
         "A region provides IRegion and its info, the same on every call, and no result catalog."},
        {"ID-4", "identity", Level::Contract,
         "A region's mesh faces: the caller's mesh, its auxiliary face (supported in dimension 3 only), its bulk faces "
         "by cast."},
        {"SL-1", "slots", Level::Contract, "IRegion: Id at slot 3, Dimension at slot 4."},
        {"SL-2", "slots", Level::Contract, "IRegionInfo: GetBoundingRegions, GetName, GetDisplayName at slots 0 to 2."},
        {"SL-3", "slots", Level::Contract, "The region iterator: Next, Reset, Count, Current at slots 1 to 4."},
        {"SL-4", "slots", Level::Contract,
         "The catalog: GetRegions at slot 3, AddRegion and RemoveRegion at 4 and 5, GetRegion at slot 0 of the "
         "auxiliary face."},
        {"SL-5", "slots", Level::Contract,
         "The forwarders call their one slot on any implementation and return its result unchanged."},
        {"CA-1", "catalog", Level::Contract,
         "One region per id, walked in unsigned key order: non-negative ids ascending, then negative ids ascending."},
        {"CA-2", "catalog", Level::Contract,
         "AddRegion adopts a caller's region under its low 32 id bits; a taken id throws and the caller keeps the "
         "region."},
        {"CA-3", "catalog", Level::Contract, "RemoveRegion erases the region of an id; an absent id changes nothing."},
        {"CA-4", "catalog", Level::Contract, "A removed region that bounds another lives on as its bounding region."},
        {"CA-5", "catalog", Level::Contract,
         "Lookups match all 64 bits of the id; CKRC_GetRegion writes what the auxiliary face answers."},
        {"CA-6", "catalog", Level::Contract, "Freeing a catalog releases its regions."},
        {"RG-1", "regions", Level::Contract, "Names are handed out as a new BSTR on every call, of the text's length."},
        {"RG-2", "regions", Level::Contract,
         "A region of the import is named by its id in decimal, name and display name alike."},
        {"RG-3", "regions", Level::Contract, "Ids are sign-extended from 32 bits, dimensions carried as given."},
        {"RG-4", "regions", Level::Contract,
         "IRegion_GetBounds answers the info's iterator, neither reset nor moved; imported regions have no result "
         "catalog."},
        {"IT-1", "iterators", Level::Contract,
         "An info's iterator starts before its first element; a Next that fails leaves it where it stood."},
        {"IT-2", "iterators", Level::Contract,
         "The catalog's iterator stands at its end until its first Reset; after Reset it stands on the first region."},
        {"IT-3", "iterators", Level::Contract,
         "Each catalog and each info hands out one iterator, whose position all holders share."},
        {"IT-4", "iterators", Level::Contract, "Count answers the number of elements whatever the position."},
        {"IT-5", "iterators", Level::Contract,
         "The walk through the exports yields every element once, on both iterators."},
        {"IM-1", "import", Level::Contract,
         "The import makes its calls on the caller's tree in depth-first order, as the contract lists them."},
        {"IM-2", "import", Level::Contract, "A node whose id the catalog holds is asked only its id and dimension."},
        {"IM-3", "import", Level::Contract,
         "A region's bounding regions are its node's distinct sub-regions, in the order first met, shared between "
         "holders."},
        {"IM-4", "import", Level::Contract,
         "A region is registered before its node's sub-regions are read, so links back to it find it."},
        {"IM-5", "import", Level::Contract,
         "An exception of the caller's tree passes out unchanged; registered regions stay, without bounding regions."},
        {"LK-1", "lookup", Level::Contract,
         "IRegionCatalog_GetRegion on a library catalog uses its fast lookup and leaves its iterator alone."},
        {"LK-2", "lookup", Level::Contract,
         "IRegionCatalog_GetRegion walks a catalog without the fast lookup with its own iterator, stopping on the "
         "region found."},
        {"LK-3", "lookup", Level::Contract,
         "An exception inside the query is reported once through HandleUnexpectedError and read as no fast lookup."},
        {"LK-4", "lookup", Level::Contract, "IRegionCatalog_GetRegion matches all 64 bits on either path."},
        {"NU-S1", "soundness", Level::Sound,
         "Every other export answers a null argument with 0, false, null or nothing, or the exception of its kind."},
        {"NU-S2", "soundness", Level::Sound, "A null out-parameter is never written; the function then fails."},
        {"CA-S1", "soundness", Level::Sound, "Freeing a catalog frees regions that bound each other in a cycle."},
        {"IM-S1", "soundness", Level::Sound, "A chain of 200000 nodes imports and frees without exhausting the stack."},
    };
    return clauses;
}

const std::vector<Check>& Checks() {
    // Each row ties a check's name to the id of the clause it tests and to its function. The
    // functions have internal linkage, so one without a row here cannot be reached from outside.
    // An id has to be spelled as in Clauses(), since the two tables are joined only by that text.
    static const std::vector<Check> checks = {
        {"exports-all-present", "EX-1", ExportsAllPresent},
        {"status-codes", "EX-2", StatusCodes},
        {"create-free-pairs", "EX-3", CreateFreePairs},
        {"display-name-is-name", "EX-4", DisplayNameIsName},
        {"null-catalog-handle", "NU-1", NullCatalogHandle},
        {"add-mesh-region-null", "NU-2", AddMeshRegionNull},
        {"query-forwarders-null", "NU-3", QueryForwardersNull},
        {"lookup-null-catalog", "NU-4", LookupNullCatalog},
        {"free-null", "NU-5", FreeNull},
        {"catalog-identities", "ID-1", CatalogIdentities},
        {"catalog-interface-pointers", "ID-2", CatalogInterfacePointers},
        {"region-identities", "ID-3", RegionIdentities},
        {"region-mesh-faces", "ID-4", RegionMeshFaces},
        {"region-slots", "SL-1", RegionSlots},
        {"info-slots", "SL-2", InfoSlots},
        {"iterator-slots", "SL-3", IteratorSlots},
        {"catalog-slots", "SL-4", CatalogSlots},
        {"forwarders-foreign-objects", "SL-5", ForwardersOnForeignObjects},
        {"key-order", "CA-1", KeyOrder},
        {"writeable-add", "CA-2", WriteableAdd},
        {"writeable-remove", "CA-3", WriteableRemove},
        {"removed-bounding-region-lives", "CA-4", RemovedBoundingRegionLives},
        {"lookup-64-bits", "CA-5", Lookup64Bits},
        {"free-releases-regions", "CA-6", FreeReleasesRegions},
        {"name-bstr", "RG-1", NameBstr},
        {"names-are-ids", "RG-2", NamesAreIds},
        {"id-dimension-widths", "RG-3", IdDimensionWidths},
        {"bounds-forwarders", "RG-4", BoundsForwarders},
        {"info-iterator-states", "IT-1", InfoIteratorStates},
        {"catalog-iterator-states", "IT-2", CatalogIteratorStates},
        {"shared-positions", "IT-3", SharedPositions},
        {"count-any-position", "IT-4", CountAnyPosition},
        {"walk-exports", "IT-5", WalkExports},
        {"import-call-order", "IM-1", ImportCallOrder},
        {"import-skips-held", "IM-2", ImportSkipsHeld},
        {"import-bounding-lists", "IM-3", ImportBoundingLists},
        {"import-links-back", "IM-4", ImportLinksBack},
        {"import-exception-passes", "IM-5", ImportExceptionPasses},
        {"lookup-library-catalog", "LK-1", LookupLibraryCatalog},
        {"lookup-foreign-walk", "LK-2", LookupForeignWalk},
        {"lookup-query-throws", "LK-3", LookupQueryThrows},
        {"lookup-64-bit-ids", "LK-4", Lookup64BitIds},
        {"forwarders-null-answered", "NU-S1", ForwardersNullAnswered},
        {"null-out-parameters", "NU-S2", NullOutParameters},
        {"cycles-freed", "CA-S1", CyclesFreed},
        {"deep-chain", "IM-S1", DeepChain},
    };
    return checks;
}

const Clause* FindClause(const std::string& id) {
    // A linear search that compares the text of the ids. An id that no clause has gives null,
    // which callers must expect.
    for (const Clause& clause : Clauses())
        if (id == clause.id) return &clause;
    return nullptr;
}

}  // namespace Conformance
}  // namespace Kvr
