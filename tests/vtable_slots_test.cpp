// The interfaces called the way another module calls them: by position in the object's virtual
// table alone, each answer compared with the call by name. A declaration moved in an interface
// header moves its operation to another position, and the slot tables here then fail.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/regioncatalog.h>

#include "Region.h"
#include "fixtures/ImportedCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"

namespace rctest {
namespace {

// Under the Itanium C++ ABI, which g++ follows on Linux and MinGW-w64 on Windows, a virtual
// destructor fills two entries of the table, the complete-object destructor and then the deleting
// destructor; every other slot fills one. kNoDestructor lies beyond every slot.
constexpr std::size_t kNoDestructor = SIZE_MAX;
constexpr std::size_t EntryOf(std::size_t slot, std::size_t destructorSlot) {
    return slot > destructorSlot ? slot + 1 : slot;
}

// Entry `entry` of the virtual table of `face`, as a plain function taking the face as its first
// parameter. For g++ on both targets that is how a virtual function is called, also when its
// result comes back through a hidden pointer (a std::string everywhere, InterfacePointer on
// Windows x64): the hidden pointer goes before the face, just as it goes before a plain function's
// first parameter.
template <class Function>
Function EntryAt(const void* face, std::size_t entry) {
    static_assert(sizeof(Function) == sizeof(void*), "a table entry is one code address");
    const unsigned char* table = nullptr;
    std::memcpy(&table, face, sizeof table);
    Function function = nullptr;
    std::memcpy(&function, table + entry * sizeof(void*), sizeof function);
    return function;
}

template <class Function>
Function SlotOf(const void* face, std::size_t slot, std::size_t destructorSlot) {
    return EntryAt<Function>(face, EntryOf(slot, destructorSlot));
}

// A catalog of the library holding -7:3(2 3 4): region -7 of dimension 3, bounded by 2, 3 and 4.
class LibrarySlots : public ImportedCatalog {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Import(tree.Root(), -7));
        info = QueryInterface<IRegionInfo>(region);
    }

    IRegionCatalog* Catalog() { return AsCatalog(catalog); }
    template <class Face>
    Face* FaceOfCatalog() {
        return static_cast<Face*>(Catalog()->GetInterface(InterfaceIdOf<Face>()).object);
    }

    RecordingTree tree{"-7:3(2 3 4)"};
    IRegionInfo* info = nullptr;
};

namespace supported_slots {
constexpr std::size_t kDestructor = 0, kSupports = 1, kGetInterface = 2;
using Supports = bool (*)(const ISupportedInterface*, const InterfaceID&);
using GetInterface = InterfacePointer (*)(ISupportedInterface*, const InterfaceID&);
}  // namespace supported_slots

TEST_F(LibrarySlots, SupportedInterfaceAnswersThroughSlotsOneAndTwo) {
    struct Case {
        const char* name;
        ISupportedInterface* object;
        const InterfaceID& id;
    };
    const Case cases[] = {
        {"catalog, IRegionCatalogAuxiliary", Catalog(), InterfaceIdOf<IRegionCatalogAuxiliary>()},
        {"catalog, IRegion", Catalog(), InterfaceIdOf<IRegion>()},
        {"region, IRegionInfo", region, InterfaceIdOf<IRegionInfo>()},
        {"region, IMesh (no mesh)", region, InterfaceIdOf<IMesh>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        using namespace supported_slots;
        const auto supports = SlotOf<Supports>(c.object, kSupports, kDestructor);
        const auto getInterface = SlotOf<GetInterface>(c.object, kGetInterface, kDestructor);
        const bool provided = c.object->Supports(c.id);
        EXPECT_EQ(supports(c.object, c.id), provided);
        if (provided) {
            const InterfacePointer byName = c.object->GetInterface(c.id);
            const InterfacePointer bySlot = getInterface(c.object, c.id);
            EXPECT_EQ(bySlot.id, byName.id);
            EXPECT_EQ(bySlot.object, byName.object);
            continue;
        }
        try {
            getInterface(c.object, c.id);
            ADD_FAILURE() << "GetInterface provided a refused identity";
        } catch (const UnknownInterface& error) {
            EXPECT_EQ(error.InterfaceKey(), c.id.Key());
        }
    }
}

TEST(SupportedInterfaceSlots, SlotZeroDeletesTheWholeCatalog) {
    int destructions = 0;
    auto* catalog = AsRegionCatalog(GET_IRegionCatalog());
    auto* writeable = QueryInterface<IRegionCatalogWriteable>(catalog);
    auto adopted = std::make_unique<CallerRegion>(5, 1, &destructions);
    writeable->AddRegion(adopted.get());
    adopted.release();

    // The second entry of the destructor slot is the deleting destructor, which `delete` calls.
    const auto deleteObject = EntryAt<void (*)(ISupportedInterface*)>(catalog, supported_slots::kDestructor + 1);
    deleteObject(catalog);
    EXPECT_EQ(destructions, 1) << "the catalog released what it held";
}

TEST_F(LibrarySlots, RegionAnswersIdAndDimensionThroughSlotsThreeAndFour) {
    constexpr std::size_t kId = 3, kDimension = 4;
    const auto id = SlotOf<std::int64_t (*)(const IRegion*)>(region, kId, supported_slots::kDestructor);
    const auto dimension = SlotOf<std::uint64_t (*)(const IRegion*)>(region, kDimension, supported_slots::kDestructor);
    EXPECT_EQ(id(region), region->Id());
    EXPECT_EQ(id(region), -7);
    EXPECT_EQ(dimension(region), region->Dimension());
    EXPECT_EQ(dimension(region), 3u);
}

namespace info_slots {
constexpr std::size_t kGetBoundingRegions = 0, kGetName = 1, kGetDisplayName = 2, kDestructor = 3;
using GetBoundingRegions = IIterator<IRegion>* (*)(IRegionInfo*);
using GetText = std::string (*)(const IRegionInfo*);
}  // namespace info_slots

TEST_F(LibrarySlots, InfoAnswersThroughSlotsZeroToTwo) {
    // The library's infos carry one text as both names; this one tells the two name slots apart.
    CKORVANRegionInfo named("the name", "the display name");
    struct Case {
        const char* name;
        IRegionInfo* info;
    };
    const Case cases[] = {{"the library's info of region -7", info}, {"an info with two names", &named}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bounds =
            SlotOf<info_slots::GetBoundingRegions>(c.info, info_slots::kGetBoundingRegions, info_slots::kDestructor);
        const auto name = SlotOf<info_slots::GetText>(c.info, info_slots::kGetName, info_slots::kDestructor);
        const auto displayName =
            SlotOf<info_slots::GetText>(c.info, info_slots::kGetDisplayName, info_slots::kDestructor);
        EXPECT_EQ(bounds(c.info), c.info->GetBoundingRegions());
        EXPECT_EQ(name(c.info), c.info->GetName());
        EXPECT_EQ(displayName(c.info), c.info->GetDisplayName());
    }
    EXPECT_EQ(info->GetName(), "-7");
    EXPECT_NE(named.GetName(), named.GetDisplayName());
}

TEST(RegionInfoSlots, LastSlotDestroysTheInfo) {
    alignas(CKORVANRegionInfo) unsigned char storage[sizeof(CKORVANRegionInfo)];
    auto* info = new (storage) CKORVANRegionInfo("name", "display name");
    const RegionPtr bound = boost::make_shared<CKORVANRegion>(1, 2);
    info->ReplaceBoundingRegions({bound});
    const boost::weak_ptr<IRegion> watched = bound;
    ASSERT_EQ(bound.use_count(), 2);

    // The first entry of the destructor slot destroys without freeing: the storage stays ours.
    const auto destroy = EntryAt<void (*)(IRegionInfo*)>(static_cast<IRegionInfo*>(info), info_slots::kDestructor);
    destroy(info);
    EXPECT_EQ(bound.use_count(), 1) << "the info released its bounding region";
    EXPECT_FALSE(watched.expired());
}

namespace iterator_slots {
constexpr std::size_t kDestructor = 0, kNext = 1, kReset = 2, kCount = 3, kCurrent = 4;
}  // namespace iterator_slots

// Calls an iterator's operations by name, or by slot.
template <class T>
class IteratorCalls {
public:
    IteratorCalls(IIterator<T>& iterator, bool bySlot) : iterator(&iterator), bySlot(bySlot) {}

    bool Next(std::size_t count) {
        using namespace iterator_slots;
        return bySlot ? Slot<bool (*)(IIterator<T>*, std::size_t)>(kNext)(iterator, count) : iterator->Next(count);
    }
    void Reset() {
        using namespace iterator_slots;
        bySlot ? Slot<void (*)(IIterator<T>*)>(kReset)(iterator) : iterator->Reset();
    }
    std::size_t Count() {
        using namespace iterator_slots;
        return bySlot ? Slot<std::size_t (*)(const IIterator<T>*)>(kCount)(iterator) : iterator->Count();
    }
    T* Current() {
        using namespace iterator_slots;
        return bySlot ? Slot<T* (*)(IIterator<T>*)>(kCurrent)(iterator) : iterator->Current();
    }

private:
    template <class Function>
    Function Slot(std::size_t slot) const {
        return SlotOf<Function>(iterator, slot, iterator_slots::kDestructor);
    }

    IIterator<T>* iterator;
    bool bySlot;
};

// What a fixed sequence of calls answers. The counts are chosen so that every operation answers
// something the others cannot.
template <class T>
std::vector<std::string> Transcript(IteratorCalls<T> calls) {
    std::vector<std::string> lines;
    const auto current = [&calls]() -> std::string {
        try {
            return "Current " + std::to_string(calls.Current()->Id());
        } catch (const std::exception& error) {
            return std::string("Current throws ") + error.what();
        }
    };
    lines.push_back("Count " + std::to_string(calls.Count()));
    calls.Reset();
    lines.push_back("Reset, " + current());
    for (const std::size_t count : {1, 0, 2, 1, 5}) {
        const bool answer = calls.Next(count);
        lines.push_back("Next(" + std::to_string(count) + ") " + (answer ? "true, " : "false, ") + current());
    }
    calls.Reset();
    lines.push_back("Reset, " + current());
    return lines;
}

template <class T>
void ExpectSlotsAnswerAsNames(IIterator<T>& iterator, const std::string& firstLine) {
    const std::vector<std::string> byName = Transcript(IteratorCalls<T>(iterator, false));
    ASSERT_EQ(byName.front(), firstLine);
    EXPECT_EQ(Transcript(IteratorCalls<T>(iterator, true)), byName);
}

TEST_F(LibrarySlots, IteratorsAnswerThroughSlotsOneToFour) {
    {
        SCOPED_TRACE("the catalog's iterator");
        ExpectSlotsAnswerAsNames(*Catalog()->GetRegions(), "Count 4");
    }
    {
        SCOPED_TRACE("an info's iterator");
        ExpectSlotsAnswerAsNames(*info->GetBoundingRegions(), "Count 3");
    }
}

TEST_F(LibrarySlots, CatalogFacesAnswerThroughTheirSlots) {
    constexpr std::size_t kGetRegions = 3, kAddRegion = 4, kRemoveRegion = 5, kGetRegion = 0;
    IRegionCatalogWriteable* writeable = FaceOfCatalog<IRegionCatalogWriteable>();
    const IRegionCatalogAuxiliary* lookup = FaceOfCatalog<IRegionCatalogAuxiliary>();
    constexpr std::size_t kDestructor = supported_slots::kDestructor;
    const auto getRegions = SlotOf<IIterator<IRegion>* (*)(IRegionCatalog*)>(Catalog(), kGetRegions, kDestructor);
    const auto addRegion = SlotOf<void (*)(IRegionCatalogWriteable*, IRegion*)>(writeable, kAddRegion, kDestructor);
    const auto removeRegion =
        SlotOf<void (*)(IRegionCatalogWriteable*, std::int32_t)>(writeable, kRemoveRegion, kDestructor);
    // The auxiliary face is a base of its own, at its own address, with a table of its own.
    const auto getRegion =
        SlotOf<IRegion* (*)(const IRegionCatalogAuxiliary*, std::int64_t)>(lookup, kGetRegion, kNoDestructor);

    EXPECT_EQ(getRegions(Catalog()), Catalog()->GetRegions());
    EXPECT_EQ(getRegion(lookup, -7), lookup->GetRegion(-7));
    EXPECT_EQ(getRegion(lookup, -7), region);
    EXPECT_EQ(getRegion(lookup, 11), nullptr);

    int destructions = 0;
    auto added = std::make_unique<CallerRegion>(11, 1, &destructions);
    addRegion(writeable, added.get());
    IRegion* adopted = added.release();
    EXPECT_EQ(lookup->GetRegion(11), adopted);
    EXPECT_EQ(getRegion(lookup, 11), adopted);

    removeRegion(writeable, 11);
    EXPECT_EQ(lookup->GetRegion(11), nullptr);
    EXPECT_EQ(destructions, 1);
}

// The caller's side: the library calls these slots on the caller's mesh-region objects.
TEST(MeshRegionSlots, CallerObjectsAnswerThroughSlotsOneToFour) {
    constexpr std::size_t kDestructor = 0, kGetSubRegions = 1, kDimension = 2, kGetMesh = 3, kId = 4;
    PlainMesh mesh;
    RecordingTree tree("5:2(6 7)");
    tree.Root().SetMesh(&mesh);
    IMeshRegion* node = &tree.Root();
    CallLog& log = tree.Log();
    const auto only = [&](Call call) { return std::vector<CallRecord>{{&tree.Root(), call}}; };

    log.Clear();
    IIterator<IMeshRegion>* subRegions =
        SlotOf<IIterator<IMeshRegion>* (*)(IMeshRegion*)>(node, kGetSubRegions, kDestructor)(node);
    EXPECT_EQ(log.Calls(), only(Call::GetSubRegions));
    EXPECT_EQ(subRegions, node->GetSubRegions());

    log.Clear();
    const std::uint16_t dimension = SlotOf<std::uint16_t (*)(const IMeshRegion*)>(node, kDimension, kDestructor)(node);
    EXPECT_EQ(log.Calls(), only(Call::Dimension));
    EXPECT_EQ(dimension, 2);

    log.Clear();
    IMesh* const found = SlotOf<IMesh* (*)(IMeshRegion*)>(node, kGetMesh, kDestructor)(node);
    EXPECT_EQ(log.Calls(), only(Call::GetMesh));
    EXPECT_EQ(found, static_cast<IMesh*>(&mesh));

    log.Clear();
    const std::int32_t id = SlotOf<std::int32_t (*)(const IMeshRegion*)>(node, kId, kDestructor)(node);
    EXPECT_EQ(log.Calls(), only(Call::Id));
    EXPECT_EQ(id, 5);

    SCOPED_TRACE("the caller's sub-region iterator");
    ExpectSlotsAnswerAsNames(*subRegions, "Count 2");
}

}  // namespace
}  // namespace rctest
