// Differential fuzzing of the catalog. The input becomes a caller's tree of recording mesh regions
// (shared nodes, repeated ids of other dimensions, links to self and to ancestors, extreme ids, null
// meshes and meshes with and without their auxiliary faces) and a sequence of operations through the
// exported functions and the C++ faces: imports that may throw at a chosen call, regions of the
// caller's added and removed, lookups, walks, names, bounds, interface queries and null arguments.
// The same sequence runs on the reference model; after every step everything observable is
// compared, and the first difference stops the run with the steps that led to it. The catalog read
// as arrays in place must also give exactly the arrays of its read through the interfaces (behind a
// forwarding catalog), each on the road the catalog calls for, and both leave the catalog's iterator
// where it stood.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/regionarrays.h>
#include <regioncatalog/regioncatalog.h>

#include "CatalogModel.h"
#include "ReadRoad.h"
#include "fixtures/ForwardingCatalog.h"
#include "fixtures/InterfaceNames.h"
#include "fixtures/OutParameterMarker.h"
#include "fixtures/RecordingMeshRegion.h"

namespace rcfuzz {
namespace {

using namespace rctest;  // the fixtures, and the interface names of fixtures/InterfaceNames.h
using Kvr::RegionArrays::LastRoad;
using Kvr::RegionArrays::Road;

// Passed as the call number at which an import should fail, it means that no call fails: being the
// largest std::size_t, it is no number that a real sequence of calls reaches.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// The caller's meshes, one of each kind, with the faces each offers, taken by static conversion.
rctest::PlainMesh plainMesh;
rctest::AuxiliaryMesh auxiliaryMesh;
rctest::BulkNodeMesh bulkNodeMesh;
rctest::FullMesh fullMesh;

// The addresses a mesh has under each of its interfaces, null where it does not offer one. A mesh
// with several bases can have a different address for each, so CompareFace needs the converted
// pointer of the very interface it asks for.
struct MeshFaces {
    IMesh* mesh;
    IMeshAuxiliary* auxiliary;
    IMeshBulkNodeAuxiliary* bulkNode;
    IMeshBulkElementAuxiliary* bulkElement;
};
// The index of a row is the mesh number in ModelNode and ModelRegion. Number -1 stands for a null
// mesh and has no row, so code must test for it before indexing here.
const MeshFaces kMeshes[] = {
    {&plainMesh, nullptr, nullptr, nullptr},
    {&auxiliaryMesh, &auxiliaryMesh, nullptr, nullptr},
    {&bulkNodeMesh, nullptr, &bulkNodeMesh, nullptr},
    {&fullMesh, &fullMesh, &fullMesh, &fullMesh},
};
constexpr int kMeshKinds = static_cast<int>(sizeof(kMeshes) / sizeof(kMeshes[0]));
// One entry longer than kMeshes, because it is indexed by the mesh number plus one: -1 reads
// "null" and 3 reads "full". A new row in kMeshes needs a name at the same place here.
const char* const kMeshNames[] = {"null", "plain", "auxiliary", "bulk-node", "full"};

// A small pool, so that nodes, lookups and removals often meet the same id. The negative ids and
// the two limits make the difference between sign-extended and zero-extended 64-bit forms matter.
const std::int32_t kIds[] = {0,
                             1,
                             2,
                             3,
                             5,
                             7,
                             42,
                             -1,
                             -2,
                             -7,
                             std::numeric_limits<std::int32_t>::max(),
                             std::numeric_limits<std::int32_t>::min()};
constexpr std::size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);

// Translates the model's name for a call into that of the recording fixtures, so that CompareCalls
// can set the two logs side by side. An enumerator added to ModelCall needs a case here, or it
// ends in the abort.
Call CallOf(ModelCall call) {
    switch (call) {
        case ModelCall::Id:
            return Call::Id;
        case ModelCall::Dimension:
            return Call::Dimension;
        case ModelCall::GetMesh:
            return Call::GetMesh;
        case ModelCall::GetSubRegions:
            return Call::GetSubRegions;
        case ModelCall::Reset:
            return Call::Reset;
        case ModelCall::Next:
            return Call::Next;
        case ModelCall::Current:
            return Call::Current;
    }
    std::abort();
}

// A cast from void* adjusts no address, so the object must already point at its T face, as the
// answer to a GetInterface query for T's own id does.
template <class T>
T* As(void* object) {
    return static_cast<T*>(object);
}

// A region of the caller's, for AddRegion, and how often it was destroyed.
struct CallerSlot {
    // Owned by the catalog once adopted; a refused one is deleted in AddRegion. The pointer is not
    // cleared at either end, so after that it must not be dereferenced.
    CallerRegion* object = nullptr;
    // Raised by the region itself through the pointer its constructor receives, so it can still be
    // read when the object is gone.
    int destructions = 0;
    bool adopted = false;
    // An index into the regions of the model as they are while the adopting catalog lives.
    // CheckCallerRegions looks at catalogFreed before it uses this.
    std::size_t modelRegion = 0;  // when adopted
    bool catalogFreed = false;    // the catalog that adopted it was freed
};

// The run of one input. The caller's tree, the caller slots and the trace last for the whole run,
// while the catalog, its faces and its iterator are replaced whenever a step frees the catalog and
// makes another.
class Run {
public:
    // Keeps a reference, so the provider must outlive the run. The meaning of an input depends on
    // the order of the draws: one draw more or less in any method shifts the decoding of all that
    // follows.
    explicit Run(FuzzedDataProvider& data) : data(data) {}

    // The first comparison covers the catalog before any operation. The loop ends after 48 steps
    // or when the input is used up; a step that runs out of bytes midway still completes, since
    // the provider then answers with values inside the requested range.
    void Go() {
        MakeTree();
        MakeCatalog();
        CompareAll();
        for (int step = 0; step < 48 && data.remaining_bytes() > 0; ++step) {
            Operate();
            CompareAll();
        }
        // Needed on both ways out of the loop: it releases the last catalog and makes the final
        // check that each caller region was destroyed exactly once.
        FreeCatalog();
    }

private:
    // Ends the process instead of throwing, so a Fail or Expect inside a try block cannot be
    // swallowed by the catch that follows it.
    [[noreturn]] void Fail(const std::string& difference) {
        std::ostringstream report;
        report << "\ncatalog fuzzer: the library and the reference differ\n  " << difference << "\nnodes:\n";
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            report << "  [" << n << "] " << nodeObjects[n]->Label() << " dimension " << nodes[n].dimension << ", mesh "
                   << kMeshNames[nodes[n].mesh + 1] << ", sub-regions";
            for (std::size_t sub : nodes[n].subRegions) report << ' ' << nodeObjects[sub]->Label();
            report << '\n';
        }
        report << "steps:\n";
        // Operations add their line before they call the library, so the last line printed is the
        // step during or after which the difference showed.
        for (std::size_t s = 0; s < trace.size(); ++s) report << "  " << s << ": " << trace[s] << '\n';
        std::fputs(report.str().c_str(), stderr);
        std::abort();
    }
    // The text of the difference is built on every call, also when the condition holds. Whatever
    // the text reads must therefore be valid in both cases.
    void Expect(bool holds, const std::string& difference) {
        if (!holds) Fail(difference);
    }

    // ---- Decoding --------------------------------------------------------------------------

    std::int32_t PickId() {
        const std::uint8_t choice = data.ConsumeIntegral<std::uint8_t>();
        // 240 is 20 times the 12 entries of kIds, so the remainder favours none of them: choice 31
        // gives index 7, which is -1. The 16 choices from 240 up draw a free 32-bit id instead.
        if (choice < 240) return kIds[choice % kIdCount];
        return data.ConsumeIntegral<std::int32_t>();
    }
    // An id in the forms a caller may pass for 64 bits: sign-extended, zero-extended, with high bits
    // set, or anything.
    std::int64_t PickWideId() {
        const std::int32_t id = PickId();
        switch (data.ConsumeIntegralInRange(0, 3)) {
            case 0:
                return id;
            case 1:
                // The step through uint32_t keeps the upper half zero: -1 becomes 4294967295,
                // where case 0 gives -1.
                return static_cast<std::int64_t>(static_cast<std::uint32_t>(id));
            case 2:
                // Flips bit 32, bit 33 or both of the sign-extended id and leaves the low 32 bits
                // alone. Id 5 with a draw of 1 becomes 4294967301. For a negative id the same flip
                // clears bits, so the result differs from the sign-extended form either way.
                return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(id)) ^
                                                 (data.ConsumeIntegralInRange<std::uint64_t>(1, 3) << 32));
            default:
                return data.ConsumeIntegral<std::int64_t>();
        }
    }
    // Zero asks for a step that goes nowhere, and the largest value would wrap around if an
    // iterator simply added it to its position. The small counts stay near the ends of the short
    // lists these runs build.
    std::uint64_t PickCount() {
        switch (data.ConsumeIntegralInRange(0, 5)) {
            case 0:
                return 0;
            case 1:
                return 1;
            case 2:
                return 2;
            case 3:
                return 3;
            case 4:
                return std::numeric_limits<std::uint64_t>::max();
            default:
                return data.ConsumeIntegralInRange<std::uint64_t>(0, 8);
        }
    }
    std::uint16_t PickDimension() {
        const std::uint8_t choice = data.ConsumeIntegral<std::uint8_t>();
        // 200 of the 256 choices give a dimension from 0 to 3, evenly, 30 give the largest 16-bit
        // value and the other 26 draw any. Dimension 3 has to be frequent because CompareRegion
        // expects a different answer for the auxiliary face there.
        if (choice < 200) return static_cast<std::uint16_t>(choice % 4);
        if (choice < 230) return 65535;
        return data.ConsumeIntegral<std::uint16_t>();
    }

    // Builds the same graph twice, as ModelNode values for the model and as recording objects for
    // the library. Index n means the same node in nodes and nodeObjects, and CompareCalls and
    // Import rely on that.
    void MakeTree() {
        const std::size_t count = data.ConsumeIntegralInRange<std::size_t>(1, 10);
        for (std::size_t n = 0; n < count; ++n) {
            ModelNode node;
            node.id = PickId();
            node.dimension = PickDimension();
            // The range starts at -1 for a node without a mesh; the upper end is the last row of
            // kMeshes.
            node.mesh = data.ConsumeIntegralInRange(-1, kMeshKinds - 1);
            nodes.push_back(node);
            nodeObjects.push_back(
                &tree.Add(node.id, node.dimension, node.mesh < 0 ? nullptr : kMeshes[node.mesh].mesh));
        }
        // Links come in a second pass, when all nodes exist, because a node may link to a later
        // one. The same sub-region may also be drawn twice for one node, and it is then added
        // twice on both sides, in the same order.
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t subRegions = data.ConsumeIntegralInRange<std::size_t>(0, 4);
            for (std::size_t s = 0; s < subRegions; ++s) {
                const std::size_t sub = data.ConsumeIntegralInRange<std::size_t>(0, count - 1);
                nodes[n].subRegions.push_back(sub);
                nodeObjects[n]->AddSubRegion(nodeObjects[sub]);
            }
        }
    }

    // Sets every member that belongs to one catalog, by one of two makers. The old catalog must
    // have been freed first, since its handle is overwritten here.
    void MakeCatalog() {
        madeByGet = data.ConsumeBool();
        if (madeByGet) {
            catalog = reinterpret_cast<RegionCatalogHandle>(GET_IRegionCatalog());
        } else {
            Expect(CKRC_CreateRegionCatalog(&catalog) == kRegionSuccess, "CKRC_CreateRegionCatalog failed");
        }
        Expect(catalog != nullptr, "no catalog made");
        // The handle and the IRegionCatalog pointer are taken to be the same address, so the
        // exported functions and the C++ face work on one object.
        face = reinterpret_cast<IRegionCatalog*>(catalog);
        writeable = As<IRegionCatalogWriteable>(face->GetInterface(InterfaceIdOf<IRegionCatalogWriteable>()).object);
        auxiliary = As<IRegionCatalogAuxiliary>(face->GetInterface(InterfaceIdOf<IRegionCatalogAuxiliary>()).object);
        // Taken once and kept for the life of the catalog. Operations and comparisons share its
        // position, which is why each comparison that walks must bring it back.
        iterator = face->GetRegions();
    }

    void FreeCatalog() {
        // The release is crossed with the maker: a catalog from GET_IRegionCatalog goes to
        // CKRC_FreeRegionCatalog, and one from CKRC_CreateRegionCatalog goes to
        // FREE_IRegionCatalog. Either release must accept the product of either maker.
        if (madeByGet) {
            CKRC_FreeRegionCatalog(catalog);
        } else {
            FREE_IRegionCatalog(reinterpret_cast<RegionCatalogInterface>(catalog));
        }
        model.Free();
        // The marks must be set before the check below, which then expects one destruction for
        // each adopted region. Slots adopted by earlier catalogs are already marked, and marking
        // them again changes nothing.
        for (CallerSlot& slot : callerRegions) {
            if (slot.adopted) slot.catalogFreed = true;
        }
        CheckCallerRegions();
    }

    // ---- Operations --------------------------------------------------------------------------

    void Operate() {
        // Each operation draws its own arguments, applies itself to the library and to the model,
        // and compares the direct answer. What it changed beyond that is left to the CompareAll
        // that follows in Go.
        switch (data.ConsumeIntegralInRange(0, 12)) {
            case 0:
                Import();
                break;
            case 1:
                AddRegion();
                break;
            case 2:
                RemoveRegion();
                break;
            case 3:
                Lookup();
                break;
            case 4:
                CatalogReset();
                break;
            case 5:
                CatalogNext();
                break;
            case 6:
                CatalogCurrent();
                break;
            case 7:
                CatalogCount();
                break;
            case 8:
                BoundsOperations();
                break;
            case 9:
                ReadRegion();
                break;
            case 10:
                CatalogFaces();
                break;
            case 11:
                NullArgument();
                break;
            default:
                trace.push_back("free the catalog and make a new one");
                // Between these two calls the handle, the faces and the iterator dangle. The tree
                // and its nodes stay, so the new catalog can import from the same objects as the
                // old one.
                FreeCatalog();
                MakeCatalog();
                break;
        }
    }

    // Runs one import on the library and on the model with the same failing call, then compares
    // the calls made and the outcome. After a failed import the CompareAll in Go checks what the
    // catalog kept of it against the model.
    void Import() {
        const std::size_t root = data.ConsumeIntegralInRange<std::size_t>(0, nodes.size() - 1);
        // The chosen number may lie beyond the last call that the import makes. The import then
        // completes, and the model must say so too.
        const std::size_t failAt = data.ConsumeBool() ? data.ConsumeIntegralInRange<std::size_t>(0, 48) : kNever;
        trace.push_back("CKRC_AddMeshRegion(catalog, " + nodeObjects[root]->Label() + ")" +
                        (failAt == kNever ? std::string() : ", call " + std::to_string(failAt) + " throws"));
        // Clearing comes first, so that the log holds the calls of this import alone and can be
        // compared from its first entry.
        tree.Log().Clear();
        tree.Log().FailAt(failAt);
        bool threw = false;
        RegionStatus status = kRegionFailure;
        try {
            // The static_cast must come before the reinterpret_cast: it finds the IMeshRegion base
            // within the recording object, while reinterpret_cast would keep the address of the
            // whole object.
            status = CKRC_AddMeshRegion(
                catalog, reinterpret_cast<MeshRegionHandle>(static_cast<IMeshRegion*>(nodeObjects[root])));
        } catch (const InjectedFailure&) {
            // Just the injected exception is expected here; one of another type is not caught and
            // leaves Import.
            threw = true;
        }
        // Disarms the log, so that a failure point this import did not reach cannot fire in a
        // later call on the tree.
        tree.Log().FailNever();
        std::vector<ModelCallRecord> expected;
        // The model fills in the calls it expects up to the failure, or all of them, and returns
        // whether the import ran to its end.
        const bool completed = model.Import(nodes, root, failAt, expected);
        CompareCalls(expected, tree.Log().Calls());
        Expect(threw == !completed,
               completed ? "the import threw though no call failed" : "the injected exception did not pass out");
        if (completed) Expect(status == kRegionSuccess, "CKRC_AddMeshRegion answered failure");
    }

    // Finds the length of the common beginning of both logs and reports from there. If 5 calls are
    // expected and 7 are made with the first 5 alike, the report starts at call 5, with nothing
    // more expected and two calls made.
    void CompareCalls(const std::vector<ModelCallRecord>& expected, const std::vector<rctest::CallRecord>& made) {
        const std::size_t common = std::min(expected.size(), made.size());
        std::size_t first = 0;
        // Nodes are compared as objects and not by id, because different nodes may carry the same
        // id.
        while (first < common && made[first].node == nodeObjects[expected[first].node] &&
               made[first].call == CallOf(expected[first].call)) {
            ++first;
        }
        // Both lengths must be reached: a log that merely begins like the other is a difference
        // too.
        if (first == expected.size() && first == made.size()) return;
        std::ostringstream difference;
        difference << "the import's calls on the caller's tree differ from call " << first << " on: expected";
        // At most six calls of each side are printed, to keep the report readable after a long
        // import.
        for (std::size_t c = first; c < expected.size() && c < first + 6; ++c) {
            difference << ' ' << nodeObjects[expected[c].node]->Label() << '.'
                       << rctest::NameOf(CallOf(expected[c].call));
        }
        if (first >= expected.size()) difference << " (no more)";
        difference << ", made";
        for (std::size_t c = first; c < made.size() && c < first + 6; ++c) difference << ' ' << made[c];
        if (first >= made.size()) difference << " (no more)";
        Fail(difference.str());
    }

    // Offers the catalog a new region and follows its ownership: the catalog has it once it
    // accepts, and the fuzzer keeps it when AddRegion throws.
    void AddRegion() {
        const std::int64_t id = PickWideId();
        const std::uint64_t dimension = data.ConsumeIntegralInRange<std::uint64_t>(0, 3);
        trace.push_back("AddRegion(caller region of id " + std::to_string(id) + ")");
        // The slot must exist before the region, whose constructor gets the address of the slot's
        // counter. Its place in the deque is also the number by which the model refers to this
        // region.
        callerRegions.emplace_back();
        CallerSlot& slot = callerRegions.back();
        slot.object = new CallerRegion(id, dimension, &slot.destructions);
        bool rejected = false;
        try {
            writeable->AddRegion(slot.object);
        } catch (const std::exception& error) {
            rejected = true;
            // A refusal must carry exactly this text; an exception with another one counts as a
            // difference even when the key is taken.
            Expect(std::string(error.what()) == "Unknown exception", std::string("AddRegion threw ") + error.what());
        }
        const bool accepted = model.AddRegion(id, dimension, static_cast<int>(callerRegions.size() - 1));
        Expect(accepted == !rejected, accepted ? "AddRegion refused a free key" : "AddRegion took a taken key");
        if (accepted) {
            slot.adopted = true;
            // The region just accepted is the last one in the model's list, so its index has to be
            // taken now, before a later import or addition appends more.
            slot.modelRegion = model.Regions().size() - 1;
        } else {
            // Checked before the delete below, which itself raises the counter to 1, the value
            // CheckCallerRegions expects for a refused region from then on.
            Expect(slot.destructions == 0, "AddRegion destroyed the region it refused");
            delete slot.object;
        }
    }

    // The call gives no answer to compare, and the id may well be absent. Its effect shows in the
    // next CompareAll, through the count, the entries and the destructions of caller regions.
    void RemoveRegion() {
        const std::int32_t id = PickId();
        trace.push_back("RemoveRegion(" + std::to_string(id) + ")");
        writeable->RemoveRegion(id);
        model.RemoveRegion(id);
    }

    // Reads the map that the last CompareAll built, so it holds for regions met there. For an
    // unmapped region at() throws instead of passing off a null as the expected answer.
    IRegion* RealOf(std::optional<std::size_t> region) const { return region ? realOf.at(*region) : nullptr; }

    void Lookup() {
        std::int64_t id = PickWideId();
        // A drawn id often misses, so half of the lookups in a filled catalog start from an
        // existing key. The test for emptiness comes first because size() - 1 would wrap around on
        // an empty map.
        if (!model.Entries().empty() && data.ConsumeBool()) {
            // A key that is there, in its own form or in the zero-extended form of its low 32 bits.
            auto entry = model.Entries().begin();
            std::advance(entry, data.ConsumeIntegralInRange<std::size_t>(0, model.Entries().size() - 1));
            id = static_cast<std::int64_t>(entry->first);
            if (data.ConsumeBool()) id = static_cast<std::int64_t>(static_cast<std::uint32_t>(id));
        }
        trace.push_back("look up " + std::to_string(id));
        IRegion* expected = RealOf(model.GetRegion(id));
        // Starts with a marker and not with null, so that a miss that leaves the out-parameter
        // untouched differs from one that writes null, which is what the comparison asks for.
        RegionHandle found = Marker<RegionHandle>();
        const RegionStatus status = CKRC_GetRegion(catalog, id, &found);
        Expect(reinterpret_cast<IRegion*>(found) == expected, "CKRC_GetRegion wrote another region");
        Expect(status == (expected ? kRegionSuccess : kRegionFailure), "CKRC_GetRegion answered the wrong status");
        // The same id goes through three entries: the C function with a status, the C function
        // that returns the region, and the auxiliary face. All must agree with the one answer of
        // the model.
        Expect(reinterpret_cast<IRegion*>(
                   IRegionCatalog_GetRegion(reinterpret_cast<RegionCatalogInterface>(face), id)) == expected,
               "IRegionCatalog_GetRegion answered another region");
        Expect(auxiliary->GetRegion(id) == expected, "GetRegion of the auxiliary face answered another region");
    }

    void CatalogReset() {
        trace.push_back("Reset() the catalog's iterator");
        // Either entry must have the same effect on the one iterator, so the model is reset once,
        // whichever was taken.
        if (data.ConsumeBool()) {
            IRegionIterator_Reset(reinterpret_cast<RegionIteratorHandle>(iterator));
        } else {
            iterator->Reset();
        }
        model.Reset();
    }

    void CatalogNext() {
        const std::uint64_t count = PickCount();
        // The exported function takes no count and steps by one, so it can replace Next just for a
        // count of 1. The extra draw happens in that case alone.
        const bool exported = count == 1 && data.ConsumeBool();
        trace.push_back((exported ? "IRegionIterator_Next" : "Next(" + std::to_string(count) + ")") +
                        std::string(" on the catalog's iterator"));
        const bool stands = exported ? IRegionIterator_Next(reinterpret_cast<RegionIteratorHandle>(iterator))
                                     : iterator->Next(static_cast<std::size_t>(count));
        // The comparison also moves the model's iterator. It has to run exactly once for each step
        // of the library, or the two positions drift apart.
        Expect(stands == model.Next(count), "Next answered " + std::string(stands ? "true" : "false"));
    }

    // Current() of `real` against the model's answer; a region the model expects must be mapped.
    void CompareCurrent(IIterator<IRegion>* real, std::optional<std::size_t> expected, const std::string& which) {
        try {
            IRegion* current =
                reinterpret_cast<IRegion*>(IRegionIterator_Current(reinterpret_cast<RegionIteratorHandle>(real)));
            // Must stand before the use of *expected, which is not allowed on an empty optional.
            Expect(expected.has_value(), which + ": Current() answered a region where it stands on none");
            const auto mapped = realOf.find(*expected);
            if (mapped != realOf.end()) {
                Expect(current == mapped->second, which + ": Current() answered another region");
            } else {
                // The iterator can stand on a region that no catalog entry has led to. Pair then
                // records it and puts it in the list that CompareAll goes on to work through, so
                // it is compared like the others.
                Pair(*expected, current);
            }
        } catch (const badRegionException& error) {
            // The exception is the right answer when the model stands on no region; its text is
            // then checked as well.
            Expect(!expected.has_value(), which + ": Current() threw where it stands on a region");
            Expect(std::string(error.what()) == "badregion", which + ": badRegionException says " + error.what());
        }
    }

    void CatalogCurrent() {
        trace.push_back("IRegionIterator_Current on the catalog's iterator");
        CompareCurrent(iterator, model.Current(), "the catalog's iterator");
    }

    void CatalogCount() {
        trace.push_back("CKRC_GetRegions and IRegionIterator_Count");
        RegionIteratorHandle regions = nullptr;
        Expect(CKRC_GetRegions(catalog, &regions) == kRegionSuccess, "CKRC_GetRegions failed");
        // Asking again must give the iterator that MakeCatalog took, not a second one with a
        // position of its own.
        Expect(reinterpret_cast<IIterator<IRegion>*>(regions) == iterator, "CKRC_GetRegions wrote another iterator");
        Expect(IRegionCatalog_GetRegions(reinterpret_cast<RegionCatalogInterface>(face)) == regions,
               "IRegionCatalog_GetRegions answered another iterator");
        Expect(IRegionIterator_Count(regions) == model.Count(), "IRegionIterator_Count answered another count");
    }

    // Needs at least one reachable region, since size() - 1 wraps around on an empty list. The
    // callers return early in that case.
    std::size_t PickReachable() { return reachable[data.ConsumeIntegralInRange<std::size_t>(0, reachable.size() - 1)]; }
    std::string Describe(std::size_t region) const { return "region " + std::to_string(model.Regions()[region].id); }

    // A few steps on the bounds of one region, so that positions past the first are reached.
    void BoundsOperations() {
        if (reachable.empty()) return;
        const std::size_t region = PickReachable();
        // CompareAll does not run between these steps, so each is judged by its own answer. The
        // position they leave is checked afterwards in CompareRegion.
        for (int steps = data.ConsumeIntegralInRange(1, 4); steps > 0; --steps) BoundsOperation(region);
    }

    void BoundsOperation(std::size_t region) {
        const RegionHandle handle = reinterpret_cast<RegionHandle>(realOf.at(region));
        const int operation = data.ConsumeIntegralInRange(0, 3);
        // A count is drawn for Next alone; the other operations use no input bytes for it.
        const std::uint64_t count = operation == 1 ? PickCount() : 0;
        static const char* const kNames[] = {"Reset", "Next", "Current", "Count"};
        trace.push_back(std::string(kNames[operation]) + (operation == 1 ? "(" + std::to_string(count) + ")" : "") +
                        " on the bounds of " + Describe(region));
        // A region of the caller's has no info and therefore no bounds. Its info must read null,
        // and the request for its bounds must throw UnknownInterface.
        if (model.Regions()[region].callerRegion >= 0) {
            Expect(IRegion_GetRegionInfo(handle) == nullptr, "a caller's region has an info");
            try {
                IRegion_GetBounds(handle);
                Fail("IRegion_GetBounds answered for a region without info");
            } catch (const UnknownInterface&) {}
            return;
        }
        const RegionIteratorHandle bounds = IRegion_GetBounds(handle);
        // Both ways must lead to the same iterator object, because a step made through one has to
        // be seen through the other.
        Expect(bounds == IRegionInfo_GetBoundingRegions(IRegion_GetRegionInfo(handle)),
               "IRegion_GetBounds and the info's iterator differ");
        switch (operation) {
            case 0:
                IRegionIterator_Reset(bounds);
                model.BoundsReset(region);
                break;
            case 1: {
                // A single step goes through the exported function and all other counts through
                // the C++ face, as the exported one cannot take a count.
                const bool stands =
                    count == 1 ? IRegionIterator_Next(bounds)
                               : reinterpret_cast<IIterator<IRegion>*>(bounds)->Next(static_cast<std::size_t>(count));
                // As with the catalog's iterator, asking the model also steps it, so this must run
                // once for each step.
                Expect(stands == model.BoundsNext(region, count),
                       "Next on the bounds answered " + std::string(stands ? "true" : "false"));
                break;
            }
            case 2:
                CompareCurrent(reinterpret_cast<IIterator<IRegion>*>(bounds), model.BoundsCurrent(region),
                               "the bounds of " + Describe(region));
                break;
            default:
                Expect(IRegionIterator_Count(bounds) == model.Regions()[region].bounds.size(),
                       "the bounds' Count differs");
                break;
        }
    }

    // Needs a non-null, terminated text and leaves its ownership with the caller. Each character
    // is cut to a char, which is enough to compare names made of plain ASCII.
    static std::string Narrow(wchar_t* text) {
        std::string narrow;
        for (const wchar_t* c = text; *c != L'\0'; ++c) narrow.push_back(static_cast<char>(*c));
        return narrow;
    }

    void ReadRegion() {
        if (reachable.empty()) return;
        const std::size_t region = PickReachable();
        const ModelRegion& expected = model.Regions()[region];
        const RegionHandle handle = reinterpret_cast<RegionHandle>(realOf.at(region));
        trace.push_back("read id, dimension, names and result catalog of " + Describe(region));
        Expect(IRegion_Id(handle) == expected.id, "IRegion_Id differs");
        Expect(IRegion_Dimension(handle) == expected.dimension, "IRegion_Dimension differs");
        Expect(IRegion_GetResultCatalog(handle) == nullptr, "a region has a result catalog");
        // The rest reads the info, which a caller's region does not have.
        if (expected.callerRegion >= 0) return;
        const RegionInfoHandle info = IRegion_GetRegionInfo(handle);
        Expect(info != nullptr, "a region of the import has no info");
        // Runs the same check on both name functions, since the model holds one name that serves
        // for both.
        for (wchar_t* (*read)(RegionInfoHandle) : {IRegionInfo_GetName, IRegionInfo_GetDisplayName}) {
            wchar_t* name = read(info);
            // The copy must be made before SysFreeString, as the text belongs to the reader and is
            // gone afterwards.
            const std::string text = Narrow(name);
            SysFreeString(name);
            Expect(text == expected.name, "the name reads " + text);
        }
    }

    void CatalogFaces() {
        trace.push_back("interface queries on the catalog");
        struct Face {
            const char* name;
            const InterfaceID& id;
            void* object;
        };
        // A null object marks an interface the catalog must refuse. For the others the query has
        // to give again the very pointers obtained in MakeCatalog.
        const Face faces[] = {
            {"IRegionCatalog", InterfaceIdOf<IRegionCatalog>(), face},
            {"IRegionCatalogAuxiliary", InterfaceIdOf<IRegionCatalogAuxiliary>(), auxiliary},
            {"IRegionCatalogWriteable", InterfaceIdOf<IRegionCatalogWriteable>(), writeable},
            {"IRegion", InterfaceIdOf<IRegion>(), nullptr},
            {"IRegionInfo", InterfaceIdOf<IRegionInfo>(), nullptr},
            {"IMesh", InterfaceIdOf<IMesh>(), nullptr},
        };
        for (const Face& asked : faces)
            CompareFace(face, asked.name, asked.id, asked.object != nullptr, asked.object, "the catalog");
    }

    // Takes what Supports must say and what GetInterface must give as separate arguments, because
    // the two need not agree: see the auxiliary mesh face in CompareRegion. A null expected
    // pointer means that GetInterface must throw UnknownInterface.
    void CompareFace(ISupportedInterface* object, const char* name, const InterfaceID& id, bool supported,
                     void* expected, const std::string& whose) {
        Expect(object->Supports(id) == supported, whose + ": Supports(" + name + ") differs");
        try {
            const InterfacePointer provided = object->GetInterface(id);
            Expect(expected != nullptr, whose + ": GetInterface(" + name + ") answered where it must throw");
            Expect(provided.object == expected, whose + ": GetInterface(" + name + ") answered another face");
            // The ids are compared by value, so the answer may point to another copy of the same
            // id, but not to null.
            Expect(provided.id != nullptr && *provided.id == id,
                   whose + ": GetInterface(" + name + ") answered another identity");
        } catch (const UnknownInterface&) {
            Expect(expected == nullptr, whose + ": GetInterface(" + name + ") threw");
        }
    }

    void NullArgument() {
        const int which = data.ConsumeIntegralInRange(0, 7);
        static const char* const kCalls[] = {
            "CKRC_GetRegions(catalog, NULL)",        "CKRC_GetRegion(catalog, 5, NULL)",
            "CKRC_GetIRegionCatalog(catalog, NULL)", "CKRC_GetRegions(NULL, &out)",
            "CKRC_AddMeshRegion(catalog, NULL)",     "CKRC_AddMeshRegion(NULL, root)",
            "IRegionCatalog_GetRegion(NULL, 5)",     "CKRC_CreateRegionCatalog(NULL) and CKRC_FreeRegionCatalog(NULL)"};
        trace.push_back(kCalls[which]);
        // Needed by the case of a null catalog below, which tests that its import left the log
        // empty.
        tree.Log().Clear();
        switch (which) {
            case 0:
                Expect(CKRC_GetRegions(catalog, nullptr) == kRegionFailure, "a null out-pointer did not fail");
                break;
            case 1:
                Expect(CKRC_GetRegion(catalog, 5, nullptr) == kRegionFailure, "a null out-pointer did not fail");
                break;
            case 2:
                // There is no answer to compare; the call just has to return.
                CKRC_GetIRegionCatalog(catalog, nullptr);
                break;
            case 3: {
                // The marker shows whether the failing call also set the out-parameter to null, as
                // it must.
                RegionIteratorHandle out = Marker<RegionIteratorHandle>();
                Expect(CKRC_GetRegions(nullptr, &out) == kRegionFailure && out == nullptr,
                       "a null catalog gave an iterator");
                break;
            }
            case 4:
                Expect(CKRC_AddMeshRegion(catalog, nullptr) == kRegionFailure, "a null root did not fail");
                break;
            case 5:
                // The root is a valid one here, so the failure must come from the null catalog
                // alone, and before any call on the tree.
                Expect(CKRC_AddMeshRegion(nullptr, reinterpret_cast<MeshRegionHandle>(
                                                       static_cast<IMeshRegion*>(nodeObjects[0]))) == kRegionFailure,
                       "a null catalog did not fail");
                Expect(tree.Log().Calls().empty(), "a null catalog's import called the tree");
                break;
            case 6:
                try {
                    IRegionCatalog_GetRegion(nullptr, 5);
                    Fail("IRegionCatalog_GetRegion(NULL) did not throw");
                } catch (const std::invalid_argument& error) {
                    Expect(std::string(error.what()) == "pRegionCatalog", std::string("it threw ") + error.what());
                }
                break;
            default:
                Expect(CKRC_CreateRegionCatalog(nullptr) == kRegionFailure,
                       "CKRC_CreateRegionCatalog(NULL) did not fail");
                // Both releases must accept null and return; whether the current catalog is
                // unharmed shows in the next CompareAll.
                CKRC_FreeRegionCatalog(nullptr);
                FREE_IRegionCatalog(nullptr);
                break;
        }
    }

    // ---- Comparison --------------------------------------------------------------------------

    // Records that model region `region` is the library's object `real`, one to one.
    void Pair(std::size_t region, IRegion* real) {
        Expect(real != nullptr, "a null region where " + Describe(region) + " belongs");
        // Meeting a region again, for instance as a bound of two others, must lead to the same
        // object. It is then not queued a second time.
        const auto known = realOf.find(region);
        if (known != realOf.end()) {
            Expect(known->second == real, Describe(region) + " is two objects");
            return;
        }
        // The reverse map catches what realOf cannot: emplace inserts nothing and answers false
        // when the object already stands for another model region.
        Expect(modelOf.emplace(real, region).second,
               "one object stands for two regions, one of them " + Describe(region));
        realOf.emplace(region, real);
        reachable.push_back(region);
    }

    // Maps the catalog's entries to the library's objects first, since the later checks look them
    // up in realOf. It then follows the bounds from region to region until no new one turns up,
    // and ends with the destruction counts.
    void CompareAll() {
        // Rebuilt for each comparison, because the last step may have destroyed regions, and a new
        // object may have the address of an old one.
        realOf.clear();
        modelOf.clear();
        reachable.clear();
        Expect(iterator->Count() == model.Count(), "the catalog holds " + std::to_string(iterator->Count()) +
                                                       " regions, not " + std::to_string(model.Count()));
        for (const auto& [key, region] : model.Entries()) {
            IRegion* real = auxiliary->GetRegion(static_cast<std::int64_t>(key));
            Expect(real != nullptr, "no region under the key of " + Describe(region));
            Pair(region, real);
        }
        CompareCurrent(iterator, model.Current(), "the catalog's iterator");
        CompareArrayRoads();
        CompareCatalogOrder();
        // CompareRegion appends the bounds it meets to this same list, so the loop goes by index
        // and reads the size anew each time. It ends because Pair adds a model region at most
        // once: entries A and B, with C bounding A, give A, B, C.
        for (std::size_t next = 0; next < reachable.size(); ++next) CompareRegion(reachable[next]);
        CheckCallerRegions();
    }

    // The arrays of the read in place against those of the read through the interfaces. The call
    // needs an iterator with a position, as a walk that brings it back does.
    void CompareArrayRoads() {
        if (!model.ReachablePosition()) return;
        ForwardingCatalog forwarding(reinterpret_cast<RegionCatalogInterface>(face));
        const std::vector<std::int64_t> inPlace = ArraysOf(reinterpret_cast<RegionCatalogInterface>(face));
        // Must be read before the second ArraysOf, whose read replaces the road that LastRoad
        // reports.
        Expect(LastRoad() == InPlaceRoad(), "the read in place took another road than its catalog calls for");
        CompareCurrent(iterator, model.Current(), "the catalog's iterator after the read in place");
        Expect(inPlace == ArraysOf(forwarding.Interface()),
               "the arrays read in place differ from those read "
               "through the interfaces");
        Expect(LastRoad() == Road::kThroughInterfaces, "the read of a forwarding catalog took a road in place");
        CompareCurrent(iterator, model.Current(), "the catalog's iterator after the read through the interfaces");
    }

    // Without a table of positions when the keys run without a gap and every region is the library's.
    Road InPlaceRoad() const {
        // Relies on the order of the keys in the map: without a gap, the last minus the first is
        // the count less one. Keys 5, 6, 7 give 2 for three entries, while 5 and 7 give 2 for two.
        // The empty map is tested first, as it has no first or last entry.
        const auto& entries = model.Entries();
        if (entries.empty() || entries.rbegin()->first - entries.begin()->first != entries.size() - 1)
            return Road::kInPlaceByPositions;
        for (const auto& entry : entries) {
            // A single region of the caller's is enough to rule out the dense road, however the
            // keys run.
            if (model.Regions()[entry.second].callerRegion >= 0) return Road::kInPlaceByPositions;
        }
        return Road::kDenseInPlace;
    }

    // Every array of one read, one after another, each behind its length.
    std::vector<std::int64_t> ArraysOf(RegionCatalogInterface catalog) {
        RegionCatalogArrays* arrays = nullptr;
        Expect(RCCA_ReadCatalog(catalog, &arrays) == kRegionSuccess,
               std::string("RCCA_ReadCatalog: ") + RCCA_LastError());
        std::vector<std::int64_t> all;
        // The length in front keeps the borders between arrays visible. Without it, {1} followed
        // by {2, 3} and {1, 2} followed by {3} would flatten to the same numbers.
        const auto append = [&all](const auto* values, std::size_t length) {
            all.push_back(static_cast<std::int64_t>(length));
            for (std::size_t i = 0; i < length; ++i) all.push_back(static_cast<std::int64_t>(values[i]));
        };
        append(arrays->ids, arrays->count);
        append(arrays->dimensions, arrays->count);
        // Offset arrays have one element more than there are regions, so that the last region's
        // range has an end too.
        append(arrays->boundOffsets, arrays->count + 1);
        append(arrays->boundIds, arrays->boundCount);
        append(arrays->boundIndices, arrays->boundCount);
        append(arrays->boundedOffsets, arrays->count + 1);
        append(arrays->boundedIndices, arrays->boundedCount);
        std::vector<std::intptr_t> regions(arrays->count);
        // The addresses are compared as numbers, so both reads must name the same objects and not
        // just regions with equal contents.
        for (std::size_t i = 0; i < arrays->count; ++i)
            regions[i] = reinterpret_cast<std::intptr_t>(arrays->regions[i]);
        append(regions.data(), regions.size());
        // All values have been copied by now; the arrays must not be read after this.
        RCCA_FreeArrays(arrays);
        return all;
    }

    // Walks the catalog in order and brings its iterator back to where it stood, when a walk can.
    void CompareCatalogOrder() {
        const std::optional<std::int64_t> position = model.ReachablePosition();
        // Without a position that a walk can restore, the walk is left out, since it would leave
        // the library's iterator somewhere the model's is not.
        if (!position) return;
        std::vector<IRegion*> walked;
        iterator->Reset();
        while (iterator->Next(1)) walked.push_back(iterator->Current());
        // Also guards the loop below, which indexes the walked regions by the number of model
        // entries.
        Expect(walked.size() == model.Count(),
               "a walk of the catalog met " + std::to_string(walked.size()) + " regions");
        std::size_t at = 0;
        for (const auto& entry : model.Entries()) {
            Expect(walked[at++] == realOf.at(entry.second),
                   "the walk meets " + Describe(entry.second) + " out of key order");
        }
        iterator->Reset();
        // Restores the position from a fresh reset. For -1 it steps once more than there are
        // regions, to get past the end. Otherwise the first step lands on position 0, so position
        // 2 takes Next(3). An iterator that had not started needs the reset alone.
        if (*position == -1) {
            iterator->Next(model.Count() + 1);
        } else if (model.Started()) {
            iterator->Next(static_cast<std::size_t>(*position) + 1);
        }
        CompareCurrent(iterator, model.Current(), "the catalog's iterator after a walk brought it back");
    }

    // Compares one region in full and pairs its bounds, which queues those not met before for
    // CompareAll. It leaves the bounds' iterator where it found it.
    void CompareRegion(std::size_t region) {
        const ModelRegion& expected = model.Regions()[region];
        IRegion* real = realOf.at(region);
        const std::string whose = Describe(region);
        Expect(real->Id() == expected.id, whose + ": Id() answers " + std::to_string(real->Id()));
        Expect(real->Dimension() == expected.dimension,
               whose + ": Dimension() answers " + std::to_string(real->Dimension()));
        // For a caller's region the id, the dimension and the identity of the object are all there
        // is to compare; it has no info to read.
        if (expected.callerRegion >= 0) {
            Expect(real == callerRegions[static_cast<std::size_t>(expected.callerRegion)].object,
                   whose + ": not the caller's object");
            return;
        }
        const MeshFaces none{nullptr, nullptr, nullptr, nullptr};
        const MeshFaces& mesh = expected.mesh < 0 ? none : kMeshes[expected.mesh];
        CompareFace(real, "IRegion", InterfaceIdOf<IRegion>(), true, real, whose);
        CompareFace(real, "IMesh", InterfaceIdOf<IMesh>(), mesh.mesh != nullptr, mesh.mesh, whose);
        // Supports must say yes at dimension 3 alone, while GetInterface must give the mesh's
        // auxiliary face at any dimension. For an auxiliary mesh on a region of dimension 2, that
        // means false from the one and a valid pointer from the other.
        CompareFace(real, "IMeshAuxiliary", InterfaceIdOf<IMeshAuxiliary>(),
                    mesh.auxiliary != nullptr && expected.dimension == 3, mesh.auxiliary, whose);
        CompareFace(real, "IMeshBulkNodeAuxiliary", InterfaceIdOf<IMeshBulkNodeAuxiliary>(), mesh.bulkNode != nullptr,
                    mesh.bulkNode, whose);
        CompareFace(real, "IMeshBulkElementAuxiliary", InterfaceIdOf<IMeshBulkElementAuxiliary>(),
                    mesh.bulkElement != nullptr, mesh.bulkElement, whose);
        CompareFace(real, "IResultCatalog", InterfaceIdOf<IResultCatalog>(), false, nullptr, whose);
        CompareFace(real, "IRegionCatalog", InterfaceIdOf<IRegionCatalog>(), false, nullptr, whose);
        Expect(real->Supports(InterfaceIdOf<IRegionInfo>()), whose + ": no IRegionInfo");
        auto* info = As<IRegionInfo>(real->GetInterface(InterfaceIdOf<IRegionInfo>()).object);
        Expect(info->GetName() == expected.name, whose + ": GetName() answers " + info->GetName());
        Expect(info->GetDisplayName() == expected.name, whose + ": GetDisplayName() answers " + info->GetDisplayName());

        IIterator<IRegion>* bounds = info->GetBoundingRegions();
        Expect(bounds->Count() == expected.bounds.size(), whose + ": " + std::to_string(bounds->Count()) +
                                                              " bounding regions, not " +
                                                              std::to_string(expected.bounds.size()));
        // The region under the iterator has to be noted before the walk below, which loses the
        // position. It can be checked only after the walk, when the regions are known by their
        // place.
        IRegion* standing = nullptr;
        try {
            standing = bounds->Current();
            Expect(expected.boundsPosition >= 0,
                   whose + ": the bounds' iterator stands on a region before its first step");
        } catch (const badRegionException&) {
            // An exception fits one state alone, position -1, where the iterator stands before its
            // first region.
            Expect(expected.boundsPosition == -1, whose + ": the bounds' iterator stands before the first region");
        }
        std::vector<IRegion*> walked;
        bounds->Reset();
        while (bounds->Next(1)) walked.push_back(bounds->Current());
        Expect(walked.size() == expected.bounds.size(),
               whose + ": a walk of the bounds met " + std::to_string(walked.size()));
        for (std::size_t b = 0; b < walked.size(); ++b) {
            // The ids are compared before Pair, so that a wrong bound is reported with its place
            // and both ids; Pair then checks that it is the right object.
            const std::int64_t boundId = model.Regions()[expected.bounds[b]].id;
            Expect(walked[b]->Id() == boundId, whose + ": bounding region " + std::to_string(b) + " is region " +
                                                   std::to_string(walked[b]->Id()) + ", not " +
                                                   std::to_string(boundId));
            Pair(expected.bounds[b], walked[b]);
        }
        if (expected.boundsPosition >= 0) {
            Expect(standing == walked[static_cast<std::size_t>(expected.boundsPosition)],
                   whose + ": the bounds' iterator stands elsewhere");
        }
        bounds->Reset();
        // Position 0 is one step from the reset, hence the added one. At -1 the reset has already
        // restored it.
        if (expected.boundsPosition >= 0) bounds->Next(static_cast<std::size_t>(expected.boundsPosition) + 1);
    }

    // Finds both leaks and double destruction. A refused region, or one whose catalog was freed,
    // must count exactly one destruction; one adopted by the living catalog counts none until the
    // model says it was destroyed.
    void CheckCallerRegions() {
        for (std::size_t c = 0; c < callerRegions.size(); ++c) {
            const CallerSlot& slot = callerRegions[c];
            int expected = 1;  // refused ones the fuzzer deletes itself
            if (slot.adopted && !slot.catalogFreed) expected = model.Regions()[slot.modelRegion].destroyed ? 1 : 0;
            Expect(slot.destructions == expected, "the caller's region number " + std::to_string(c) +
                                                      " was destroyed " + std::to_string(slot.destructions) +
                                                      " times, not " + std::to_string(expected));
        }
    }

    FuzzedDataProvider& data;
    rctest::RecordingTree tree;
    std::vector<ModelNode> nodes;
    // Pointers to the objects that tree.Add returned by reference, in the order of nodes; nothing
    // here deletes them.
    std::vector<RecordingMeshRegion*> nodeObjects;
    CatalogModel model;
    std::deque<CallerSlot> callerRegions;  // never moves: regions count their destructions in it
    std::vector<std::string> trace;

    // Remembers the maker, because FreeCatalog picks the release by it.
    bool madeByGet = false;
    RegionCatalogHandle catalog = nullptr;
    IRegionCatalog* face = nullptr;
    IRegionCatalogWriteable* writeable = nullptr;
    IRegionCatalogAuxiliary* auxiliary = nullptr;
    IIterator<IRegion>* iterator = nullptr;

    // Valid from one CompareAll to the next. Operations use it to turn the model's answer into the
    // object they expect from the library.
    std::map<std::size_t, IRegion*> realOf;
    std::map<const IRegion*, std::size_t> modelOf;
    std::vector<std::size_t> reachable;  // regions met by the last comparison, catalog entries first
};

}  // namespace
}  // namespace rcfuzz

// Each input gets a new Run, so a saved input can be replayed alone. A difference aborts inside
// the run, and the return value 0 is what libFuzzer expects of an input that was processed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    rcfuzz::Run(data).Go();
    return 0;
}
