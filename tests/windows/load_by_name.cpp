// A Windows caller that knows the library only by its DLL name and its exported names: it loads
// regioncatalog.dll at run time, finds every export with GetProcAddress, imports a mesh-region tree
// of its own and reads it back through the flat functions, with BSTRs from OLEAUT32.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "fixtures/RecordingMeshRegion.h"
#include "regioncatalog.h"

namespace {

// The exports, typed by their declarations in the C header; nothing here links against them.
struct Exports {
    // The leading :: picks the global declaration over the member of the same name. decltype never
    // evaluates its operand, so taking the address here creates no reference for the linker to
    // resolve.
    decltype(&::CKRC_CreateRegionCatalog) CKRC_CreateRegionCatalog;
    decltype(&::CKRC_FreeRegionCatalog) CKRC_FreeRegionCatalog;
    decltype(&::FREE_IRegionCatalog) FREE_IRegionCatalog;
    decltype(&::GET_IRegionCatalog) GET_IRegionCatalog;
    decltype(&::CKRC_GetIRegionCatalog) CKRC_GetIRegionCatalog;
    decltype(&::CKRC_GetRegions) CKRC_GetRegions;
    decltype(&::CKRC_GetRegion) CKRC_GetRegion;
    decltype(&::IRegionCatalog_GetRegions) IRegionCatalog_GetRegions;
    decltype(&::IRegion_Id) IRegion_Id;
    decltype(&::IRegion_Dimension) IRegion_Dimension;
    decltype(&::IRegion_GetRegionInfo) IRegion_GetRegionInfo;
    decltype(&::IRegion_GetResultCatalog) IRegion_GetResultCatalog;
    decltype(&::IRegion_GetBounds) IRegion_GetBounds;
    decltype(&::IRegionInfo_GetBoundingRegions) IRegionInfo_GetBoundingRegions;
    decltype(&::IRegionInfo_GetName) IRegionInfo_GetName;
    decltype(&::IRegionInfo_GetDisplayName) IRegionInfo_GetDisplayName;
    decltype(&::IRegionIterator_Next) IRegionIterator_Next;
    decltype(&::IRegionIterator_Reset) IRegionIterator_Reset;
    decltype(&::IRegionIterator_Count) IRegionIterator_Count;
    decltype(&::IRegionIterator_Current) IRegionIterator_Current;
    decltype(&::CKRC_AddMeshRegion) CKRC_AddMeshRegion;
    decltype(&::IRegionCatalog_GetRegion) IRegionCatalog_GetRegion;
};

// Shared by every check in the program: FindAll tests it to decide whether to go on, and main
// turns a nonzero count into exit code 1.
int failures = 0;

// Records a failure and returns normally, so a caller that goes on to use a pointer it has just
// checked needs its own null test.
void Check(bool passed, const std::string& what) {
    if (!passed) {
        std::cerr << "FAILED: " << what << '\n';
        ++failures;
    }
}

// Function is deduced from the field passed as out, so the address is cast to the signature in the
// header. GetProcAddress matches the name alone; the signature itself is not compared with the
// DLL's.
template <class Function>
void Find(HMODULE library, const char* name, Function*& out) {
    // void(*)() is the generic function pointer type that converts to any other without a warning.
    out = reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    // A missing export leaves a null pointer and the search goes on, so one run reports all the
    // missing names.
    Check(out != nullptr, std::string("GetProcAddress finds ") + name);
}

// The result comes from the global failure count, not from a count of its own, so it means
// "everything was found" only while no earlier check has failed. main therefore calls it before
// any other check.
bool FindAll(HMODULE library, Exports& e) {
    // Name and field must be kept in step by hand: a name paired with another field still
    // compiles, because Find casts to whatever type the field has.
    Find(library, "CKRC_CreateRegionCatalog", e.CKRC_CreateRegionCatalog);
    Find(library, "CKRC_FreeRegionCatalog", e.CKRC_FreeRegionCatalog);
    Find(library, "FREE_IRegionCatalog", e.FREE_IRegionCatalog);
    Find(library, "GET_IRegionCatalog", e.GET_IRegionCatalog);
    Find(library, "CKRC_GetIRegionCatalog", e.CKRC_GetIRegionCatalog);
    Find(library, "CKRC_GetRegions", e.CKRC_GetRegions);
    Find(library, "CKRC_GetRegion", e.CKRC_GetRegion);
    Find(library, "IRegionCatalog_GetRegions", e.IRegionCatalog_GetRegions);
    Find(library, "IRegion_Id", e.IRegion_Id);
    Find(library, "IRegion_Dimension", e.IRegion_Dimension);
    Find(library, "IRegion_GetRegionInfo", e.IRegion_GetRegionInfo);
    Find(library, "IRegion_GetResultCatalog", e.IRegion_GetResultCatalog);
    Find(library, "IRegion_GetBounds", e.IRegion_GetBounds);
    Find(library, "IRegionInfo_GetBoundingRegions", e.IRegionInfo_GetBoundingRegions);
    Find(library, "IRegionInfo_GetName", e.IRegionInfo_GetName);
    Find(library, "IRegionInfo_GetDisplayName", e.IRegionInfo_GetDisplayName);
    Find(library, "IRegionIterator_Next", e.IRegionIterator_Next);
    Find(library, "IRegionIterator_Reset", e.IRegionIterator_Reset);
    Find(library, "IRegionIterator_Count", e.IRegionIterator_Count);
    Find(library, "IRegionIterator_Current", e.IRegionIterator_Current);
    Find(library, "CKRC_AddMeshRegion", e.CKRC_AddMeshRegion);
    Find(library, "IRegionCatalog_GetRegion", e.IRegionCatalog_GetRegion);
    return failures == 0;
}

// Takes a name handed out by the library, checks its length and text, and frees it.
void CheckName(wchar_t* name, const std::wstring& expected, const std::string& what) {
    Check(name != nullptr, what + " is a BSTR");
    if (name == nullptr) return;
    // SysStringLen reads the length stored in front of a BSTR, in characters without the
    // terminator, so this also tells a real BSTR from a plain wide string.
    Check(SysStringLen(name) == expected.size(), what + ": SysStringLen");
    Check(std::wstring(name, SysStringLen(name)) == expected, what + ": text");
    // Reached even when the length or text is wrong, since Check does not return early. The caller
    // must not use the name afterwards.
    SysFreeString(name);
}

// The ids that an iterator yields from Reset to its end.
std::vector<std::int64_t> Walk(const Exports& e, RegionIteratorHandle iterator) {
    std::vector<std::int64_t> ids;
    // Rewinding first makes the result independent of earlier use. Next is called before each
    // Current, so a reset iterator stands before its first element, and the walk leaves it at its
    // end.
    e.IRegionIterator_Reset(iterator);
    while (e.IRegionIterator_Next(iterator)) ids.push_back(e.IRegion_Id(e.IRegionIterator_Current(iterator)));
    return ids;
}

struct ExpectedRegion {
    std::int64_t id;
    std::uint64_t dimension;
    std::vector<std::int64_t> bounds;  // in order of first appearance among the node's sub-regions
};

void ReadBack(const Exports& e, RegionCatalogHandle catalog) {
    // Keys order unsigned: the negative id comes after every non-negative one.
    const std::vector<ExpectedRegion> expected = {
        {1, 1, {2, -7}}, {2, 1, {4, 5}}, {4, 1, {}}, {5, 1, {}}, {-7, 3, {}}};

    RegionIteratorHandle regions = nullptr;
    Check(e.CKRC_GetRegions(catalog, &regions) == kRegionSuccess && regions != nullptr, "CKRC_GetRegions");
    RegionCatalogInterface face = nullptr;
    e.CKRC_GetIRegionCatalog(catalog, &face);
    Check(e.IRegionCatalog_GetRegions(face) == regions, "IRegionCatalog_GetRegions is the catalog's iterator");
    // The tree text writes six nodes, but id 2 appears twice, so five regions are expected.
    Check(e.IRegionIterator_Count(regions) == expected.size(), "IRegionIterator_Count of the catalog");

    std::vector<std::int64_t> expectedIds;
    for (const ExpectedRegion& region : expected) expectedIds.push_back(region.id);
    // As an unsigned 64-bit key, -7 is 18446744073709551609, which puts it after 5.
    Check(Walk(e, regions) == expectedIds, "the catalog yields every region once, in key order");

    for (const ExpectedRegion& want : expected) {
        const std::string row = "region " + std::to_string(want.id);
        RegionHandle region = nullptr;
        Check(e.CKRC_GetRegion(catalog, want.id, &region) == kRegionSuccess && region != nullptr, row + ": CKRC_GetRegion");
        // The calls below need a region, so only this row is abandoned and the remaining ones are
        // still read.
        if (region == nullptr) continue;
        Check(e.IRegionCatalog_GetRegion(face, want.id) == region, row + ": IRegionCatalog_GetRegion");
        Check(e.IRegion_Id(region) == want.id, row + ": IRegion_Id");
        Check(e.IRegion_Dimension(region) == want.dimension, row + ": IRegion_Dimension");
        Check(e.IRegion_GetResultCatalog(region) == nullptr, row + ": no result catalog");
        RegionInfoHandle info = e.IRegion_GetRegionInfo(region);
        Check(info != nullptr, row + ": IRegion_GetRegionInfo");
        if (info == nullptr) continue;
        // The expected name is the id in decimal: -7 gives "-7", two characters long.
        const std::wstring text = std::to_wstring(want.id);
        // CheckName frees what it is given, so each of these two calls has to hand out a string of
        // its own, even though the texts are equal.
        CheckName(e.IRegionInfo_GetName(info), text, row + ": IRegionInfo_GetName");
        CheckName(e.IRegionInfo_GetDisplayName(info), text, row + ": IRegionInfo_GetDisplayName");
        RegionIteratorHandle bounds = e.IRegionInfo_GetBoundingRegions(info);
        Check(e.IRegion_GetBounds(region) == bounds, row + ": IRegion_GetBounds is the info's iterator");
        Check(Walk(e, bounds) == want.bounds, row + ": bounding regions");
    }

    // 3 occurs in the tree only as the dimension of -7, not as an id. The handle starts null and
    // must still be null after the failed lookup.
    RegionHandle missing = nullptr;
    Check(e.CKRC_GetRegion(catalog, 3, &missing) == kRegionFailure && missing == nullptr, "CKRC_GetRegion of an absent id");
    // The 32-bit pattern of -7, zero-extended, is another key.
    Check(e.CKRC_GetRegion(catalog, INT64_C(0xFFFFFFF9), &missing) == kRegionFailure, "ids pass sign-extended");

    // The walk above left the iterator at its end; the exception crosses from the DLL by type.
    bool caught = false;
    // Depends on nothing resetting the regions iterator since its walk. Catching by type across
    // the module boundary also needs the program and the DLL to share a compatible C++ runtime.
    try {
        e.IRegionIterator_Current(regions);
    } catch (const std::exception& error) {
        caught = std::string(error.what()) == "badregion";
    }
    Check(caught, "IRegionIterator_Current at the end throws badregion");
}

}  // namespace

int main() {
    HMODULE library = LoadLibraryW(L"regioncatalog.dll");
    if (library == nullptr) {
        std::cerr << "FAILED: LoadLibraryW(regioncatalog.dll), error " << GetLastError() << '\n';
        return 1;
    }
    Exports e{};
    // Everything below calls through these pointers without testing them, so a single missing
    // export ends the run.
    if (!FindAll(library, e)) return 1;

    // Node 1 lists 2, -7 and 2 again, which exercises the merging of repeats: its expected bounds
    // are 2, -7. The table in ReadBack mirrors this text and must change with it.
    rctest::MeshRegionTree tree("1(2(4 5) -7:3 2)");
    RegionCatalogHandle catalog = nullptr;
    Check(e.CKRC_CreateRegionCatalog(&catalog) == kRegionSuccess && catalog != nullptr, "CKRC_CreateRegionCatalog");
    // The conversion to IMeshRegion* happens here, by the language's rules, because the
    // reinterpret_cast to the handle type would not adjust the address to a base class.
    Kvr::DataInterfaces::IMeshRegion* root = &tree.Root();
    Check(e.CKRC_AddMeshRegion(catalog, reinterpret_cast<MeshRegionHandle>(root)) == kRegionSuccess, "CKRC_AddMeshRegion");
    ReadBack(e, catalog);
    // Must come before FreeLibrary, since the function called lives in the DLL.
    e.CKRC_FreeRegionCatalog(catalog);

    RegionCatalogInterface other = e.GET_IRegionCatalog();
    Check(other != nullptr, "GET_IRegionCatalog");
    // The first catalog received five regions, so a count of zero shows that this one does not
    // share its contents.
    Check(e.IRegionIterator_Count(e.IRegionCatalog_GetRegions(other)) == 0, "a new catalog is empty");
    e.FREE_IRegionCatalog(other);

    // From here on the pointers in e are dangling; only the failure count is still used.
    FreeLibrary(library);
    if (failures != 0) return 1;
    // The number is a literal matching the fields of Exports; a new export needs a field, a line
    // in FindAll and a change here.
    std::cout << "regioncatalog.dll: 22 exports found by name, tree imported and read back\n";
    return 0;
}
