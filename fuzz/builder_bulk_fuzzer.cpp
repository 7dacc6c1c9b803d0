// Differential fuzzing of the tree builder's bulk form. The input becomes a few batches of arrays for
// RCTB_AddNodes into one tree: valid ones (repeated ids, ids already in the tree, links to self and to
// earlier entries, null child indices without links, no `nodes` array), or ones broken in one place
// (an offset that decreases or does not start at 0, a child index out of range, an id given another
// dimension, a null array with a non-zero size). A plain model of the documented rules says what
// each call must answer and which entry a failure names; after every call the tree is read back
// through its nodes' IMeshRegion faces and compared with the model, and imported into a catalog.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/RegionIterator.h>
#include <regioncatalog/regiontree.h>

#include "fixtures/OutParameterMarker.h"

namespace rcfuzz {
namespace {

using Kvr::DataInterfaces::IIterator;
using Kvr::DataInterfaces::IMeshRegion;

// One call's arrays, as the caller hands them over.
struct Batch {
    // One batch holds n ids, n dimensions and n + 1 offsets. The children of entry e are
    // childIndices[childOffsets[e]] up to, but not including, childIndices[childOffsets[e + 1]].
    // Offsets {0, 2, 2, 3} give entry 0 two links, entry 1 none and entry 2 one.
    std::vector<std::int32_t> ids;
    std::vector<std::uint16_t> dimensions;
    std::vector<std::size_t> childOffsets;
    std::vector<std::size_t> childIndices;
    // The null flags leave the vectors filled: only the call gets a null pointer, so the model and
    // the trace can still read the arrays.
    bool nullIds = false;
    bool nullDimensions = false;
    bool nullOffsets = false;
    bool nullChildIndices = false;
    bool wantNodes = true;
    // Text for the trace only. Whether a call must fail is decided by TreeModel::Check, never by
    // this label.
    std::string broken = "valid";
};

// The tree as the documentation describes it: nodes by id, each with its dimension and its children's
// ids in the order they were linked.
class TreeModel {
public:
    struct Node {
        std::uint16_t dimension;
        std::vector<std::int32_t> children;
    };

    struct Refusal {
        std::optional<std::size_t> entry;  // the entry the message names, when it names one
        std::string why;
    };

    // Why the call must fail, checked before anything is made; nothing when it must succeed.
    std::optional<Refusal> Check(const Batch& batch) const {
        // The order of the checks is part of what is tested. A batch can break several rules, and
        // the entry returned here is the one the library's message must name.
        const std::size_t count = batch.ids.size();
        if (count > 0 && batch.nullIds) return Refusal{std::nullopt, "null ids"};
        if (count > 0 && batch.nullDimensions) return Refusal{std::nullopt, "null dimensions"};
        if (batch.nullOffsets) return Refusal{std::nullopt, "null offsets"};
        // Reached only with non-null offsets. MakeBatch pushes a first offset even for zero
        // entries, so index 0 exists.
        if (batch.childOffsets[0] != 0) return Refusal{0, "offsets not from 0"};
        // The entry named is the one whose range ends before it starts. Offsets {0, 2, 1} name
        // entry 1, since childOffsets[2] is below childOffsets[1].
        for (std::size_t entry = 0; entry < count; ++entry) {
            if (batch.childOffsets[entry + 1] < batch.childOffsets[entry]) return Refusal{entry, "offsets decrease"};
        }
        // From here the offsets start at 0 and never decrease, so the last one is the number of
        // links. A null index array is refused only when that number is not zero.
        if (batch.childOffsets[count] > 0 && batch.nullChildIndices) return Refusal{std::nullopt, "null child indices"};
        for (std::size_t entry = 0; entry < count; ++entry) {
            for (std::size_t link = batch.childOffsets[entry]; link < batch.childOffsets[entry + 1]; ++link) {
                if (batch.childIndices[link] >= count) return Refusal{entry, "child index out of range"};
            }
        }
        // Seeded with the nodes already in the tree, so a clash with an earlier call and a clash
        // inside the batch are found the same way.
        std::map<std::int32_t, std::uint16_t> dimensionOf;
        for (const auto& [id, node] : nodes) dimensionOf[id] = node.dimension;
        for (std::size_t entry = 0; entry < count; ++entry) {
            // emplace keeps the first dimension seen for an id, so the later entry is the one
            // refused. If a new id 5 comes with dimension 3 in entry 0 and 2 in entry 1, entry 1
            // is named; without entry 1 the batch is valid.
            const auto known = dimensionOf.emplace(batch.ids[entry], batch.dimensions[entry]);
            if (known.first->second != batch.dimensions[entry]) return Refusal{entry, "id with another dimension"};
        }
        return std::nullopt;
    }

    // Call only with a batch that Check let through: the indices are used here without a range
    // check.
    void Apply(const Batch& batch) {
        // emplace does nothing for an id already present, which keeps the children it gained from
        // earlier entries or calls.
        for (std::size_t entry = 0; entry < batch.ids.size(); ++entry)
            nodes.emplace(batch.ids[entry], Node{batch.dimensions[entry], {}});
        for (std::size_t entry = 0; entry < batch.ids.size(); ++entry) {
            std::vector<std::int32_t>& children = nodes.at(batch.ids[entry]).children;
            for (std::size_t link = batch.childOffsets[entry]; link < batch.childOffsets[entry + 1]; ++link) {
                // Links are appended, and repeats are kept. Ids {1, 2, 1} with offsets {0, 1, 1,
                // 2} and indices {1, 1} leave node 1 with the children 2, 2.
                children.push_back(batch.ids[batch.childIndices[link]]);
            }
        }
    }

    const std::map<std::int32_t, Node>& Nodes() const { return nodes; }

private:
    std::map<std::int32_t, Node> nodes;
};

// Plays one fuzzer input against one tree. Each batch goes to the library and to the model, and
// the first difference aborts the process.
class Run {
public:
    explicit Run(FuzzedDataProvider& data) : data(data) {
        // Each id of the pool gets one dimension for the run, so repeated ids agree and a batch is
        // valid unless Break changes it.
        for (std::uint16_t& dimension : dimensionOfId) dimension = data.ConsumeIntegralInRange<std::uint16_t>(0, 3);
        if (RCTB_CreateTree(&tree) != kRegionSuccess) Fail("RCTB_CreateTree failed");
    }
    ~Run() { RCTB_FreeTree(tree); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void Go() {
        // All the calls share one tree, so later batches meet ids and children that earlier ones
        // left. An empty input makes no call.
        for (int call = 0; call < 4 && data.remaining_bytes() > 0; ++call) {
            const Batch batch = MakeBatch();
            // Recorded before the call, so that a failure inside Add or Compare lists the batch
            // that caused it.
            trace.push_back(Describe(batch));
            Add(batch);
            Compare();
        }
        CheckNothingElse();
    }

private:
    // As small as the largest batch, so that ids often repeat within a batch and between calls.
    static constexpr std::size_t kIdPool = 12;

    [[noreturn]] void Fail(const std::string& difference) const {
        std::ostringstream report;
        report << "\nbuilder bulk fuzzer: the builder and the reference differ\n  " << difference << "\ncalls:\n";
        for (std::size_t c = 0; c < trace.size(); ++c) report << "  " << c << ": " << trace[c] << '\n';
        std::fputs(report.str().c_str(), stderr);
        // The abort is what makes libFuzzer report the input as a crash; no destructor runs.
        std::abort();
    }
    void Expect(bool holds, const std::string& difference) const {
        if (!holds) Fail(difference);
    }

    static std::int32_t IdOf(std::size_t pick) {
        // Covers zero, negative ids and both ends of the 32-bit range. The smallest is written as
        // a subtraction because 2147483648 does not fit an int literal.
        static const std::int32_t kIds[kIdPool] = {0, 1, 2, 3, 5, 8, 13, -1, -2, -7, 2147483647, -2147483647 - 1};
        return kIds[pick];
    }

    Batch MakeBatch() {
        Batch batch;
        const std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, 12);
        batch.childOffsets.push_back(0);
        for (std::size_t entry = 0; entry < count; ++entry) {
            const std::size_t pick = data.ConsumeIntegralInRange<std::size_t>(0, kIdPool - 1);
            batch.ids.push_back(IdOf(pick));
            batch.dimensions.push_back(dimensionOfId[pick]);
            const std::size_t children = data.ConsumeIntegralInRange<std::size_t>(0, 4);
            for (std::size_t child = 0; child < children; ++child) {
                // A link may point to any entry of the batch, whether earlier, later or the entry
                // itself, so the nodes can form cycles. The loop runs only when count is at least
                // 1, so count - 1 cannot wrap.
                batch.childIndices.push_back(data.ConsumeIntegralInRange<std::size_t>(0, count - 1));
            }
            batch.childOffsets.push_back(batch.childIndices.size());
        }
        batch.wantNodes = data.ConsumeBool();
        // These nulls keep the batch valid: a null array is allowed where there is nothing to read
        // from it.
        batch.nullChildIndices = batch.childIndices.empty() && data.ConsumeBool();
        batch.nullIds = count == 0 && data.ConsumeBool();
        batch.nullDimensions = count == 0 && data.ConsumeBool();
        if (data.ConsumeBool()) Break(batch);
        return batch;
    }

    // Breaks the batch in one place.
    void Break(Batch& batch) {
        const std::size_t count = batch.ids.size();
        // A case that finds nothing to break leaves the batch valid, for example null ids with
        // zero entries, which the rules accept.
        switch (data.ConsumeIntegralInRange(0, 6)) {
            case 0:
                if (count == 0) break;
                batch.nullIds = true;
                batch.broken = "null ids";
                break;
            case 1:
                if (count == 0) break;
                batch.nullDimensions = true;
                batch.broken = "null dimensions";
                break;
            case 2:
                batch.nullOffsets = true;
                batch.broken = "null offsets";
                break;
            case 3:
                if (batch.childIndices.empty()) break;
                batch.nullChildIndices = true;
                batch.broken = "null child indices";
                break;
            case 4: {
                // Position 0 is raised to between 1 and 3. A later position is set one below its
                // predecessor, turning {0, 2, 3} at 2 into {0, 2, 1}; a predecessor of 0 is
                // skipped because the subtraction would wrap.
                const std::size_t at = data.ConsumeIntegralInRange<std::size_t>(0, count);
                if (at == 0 && count > 0) {
                    batch.childOffsets[0] = 1 + data.ConsumeIntegralInRange<std::size_t>(0, 2);
                    batch.broken = "childOffsets[0] not 0";
                } else if (at > 0 && batch.childOffsets[at - 1] > 0) {
                    batch.childOffsets[at] = batch.childOffsets[at - 1] - 1;
                    batch.broken = "childOffsets[" + std::to_string(at) + "] decreases";
                }
                break;
            }
            case 5:
                if (batch.childIndices.empty()) break;
                // The smallest bad index is count itself, one past the last entry, which tests the
                // exact boundary.
                batch.childIndices[data.ConsumeIntegralInRange<std::size_t>(0, batch.childIndices.size() - 1)] =
                    count + data.ConsumeIntegralInRange<std::size_t>(0, 3);
                batch.broken = "a child index out of range";
                break;
            default: {
                if (count == 0) break;
                const std::size_t entry = data.ConsumeIntegralInRange<std::size_t>(0, count - 1);
                // Adds 1 to 3, so the value always differs from the id's own dimension. It is
                // still a valid batch when the id is new and no other entry repeats it.
                batch.dimensions[entry] =
                    static_cast<std::uint16_t>(batch.dimensions[entry] + 1 + data.ConsumeIntegralInRange(0, 2));
                batch.broken = "entry " + std::to_string(entry) + " given another dimension";
                break;
            }
        }
    }

    static std::string Describe(const Batch& batch) {
        std::ostringstream text;
        text << "RCTB_AddNodes, " << batch.broken << ":";
        for (std::size_t entry = 0; entry < batch.ids.size(); ++entry) {
            // Entry 0 with id 5, dimension 2 and links to entries 0 and 1 prints as "[0] 5:2(0
            // 1)".
            text << " [" << entry << "] " << batch.ids[entry] << ":" << batch.dimensions[entry] << "(";
            for (std::size_t link = batch.childOffsets[entry];
                 link < batch.childOffsets[entry + 1] && link < batch.childIndices.size(); ++link) {
                text << (link == batch.childOffsets[entry] ? "" : " ") << batch.childIndices[link];
            }
            text << ")";
        }
        text << " offsets";
        for (std::size_t offset : batch.childOffsets) text << ' ' << offset;
        if (!batch.wantNodes) text << ", no nodes array";
        return text.str();
    }

    void Add(const Batch& batch) {
        // The verdict is taken before the call, while the model still matches the tree as the call
        // will find it.
        const std::optional<TreeModel::Refusal> refusal = model.Check(batch);
        // A marker in every slot shows whether the call wrote the array.
        const auto unwritten = rctest::Marker<RegionTreeNodeHandle>();
        // One slot more than there are entries: the last must keep its marker, which reveals a
        // write past the end.
        std::vector<RegionTreeNodeHandle> nodes(batch.ids.size() + 1, unwritten);
        const RegionStatus status = RCTB_AddNodes(tree, batch.ids.size(), batch.nullIds ? nullptr : batch.ids.data(),
                                                  batch.nullDimensions ? nullptr : batch.dimensions.data(),
                                                  batch.nullOffsets ? nullptr : batch.childOffsets.data(),
                                                  batch.nullChildIndices ? nullptr : batch.childIndices.data(),
                                                  batch.wantNodes ? nodes.data() : nullptr);
        const std::string message = RCTB_LastError(tree);
        if (refusal) {
            Expect(status == kRegionFailure, "accepted a batch with " + refusal->why);
            Expect(!message.empty(), "a failure without a message");
            if (refusal->entry) {
                const std::string named = "entry " + std::to_string(*refusal->entry) + ":";
                // The colon belongs to the compared prefix, so a message about entry 11 does not
                // pass for entry 1.
                Expect(message.compare(0, named.size(), named) == 0,
                       "the message \"" + message + "\" does not name " + named);
            }
            for (RegionTreeNodeHandle node : nodes) Expect(node == unwritten, "a refused batch wrote the nodes array");
            return;
        }
        Expect(status == kRegionSuccess, "refused a valid batch: " + message);
        // The model changes only after an accepted batch. After a refused one, Compare still
        // expects the old tree.
        model.Apply(batch);
        // An entry broken to another dimension may have been the id's first: later batches keep to it.
        for (std::size_t pick = 0; pick < kIdPool; ++pick) {
            const auto node = model.Nodes().find(IdOf(pick));
            if (node != model.Nodes().end()) dimensionOfId[pick] = node->second.dimension;
        }
        Expect(nodes.back() == unwritten, "the nodes array was written past its end");
        if (!batch.wantNodes) return;
        for (std::size_t entry = 0; entry < batch.ids.size(); ++entry) {
            Expect(nodes[entry] != nullptr && nodes[entry] != unwritten,
                   "entry " + std::to_string(entry) + " got no node");
            // The first handle seen for an id is kept for the whole run, so a repeated id must
            // answer the same node within a batch and across calls.
            const auto known = nodeOfId.emplace(batch.ids[entry], nodes[entry]);
            Expect(known.first->second == nodes[entry], "id " + std::to_string(batch.ids[entry]) + " is two nodes");
        }
    }

    IMeshRegion* MeshRegionOf(std::int32_t id, std::uint16_t dimension) {
        RegionTreeNodeHandle node = nullptr;
        // Adding an id with the dimension it already has serves as the lookup, because a batch
        // without a nodes array gave no handle to keep.
        Expect(RCTB_AddNode(tree, id, dimension, &node) == kRegionSuccess,
               "node " + std::to_string(id) + " is not in the tree: " + RCTB_LastError(tree));
        const auto known = nodeOfId.emplace(id, node);
        Expect(known.first->second == node, "id " + std::to_string(id) + " answers another node");
        MeshRegionHandle root = nullptr;
        Expect(RCTB_GetMeshRegion(tree, node, &root) == kRegionSuccess,
               "no mesh region for node " + std::to_string(id));
        return reinterpret_cast<IMeshRegion*>(root);
    }

    // Reads every node of the model back through its IMeshRegion face, then imports them all.
    void Compare() {
        RegionCatalogHandle catalog = nullptr;
        CKRC_CreateRegionCatalog(&catalog);
        for (const auto& [id, expected] : model.Nodes()) {
            IMeshRegion* node = MeshRegionOf(id, expected.dimension);
            const std::string whose = "node " + std::to_string(id);
            Expect(node->Id() == id, whose + ": Id() answers " + std::to_string(node->Id()));
            Expect(node->Dimension() == expected.dimension,
                   whose + ": Dimension() answers " + std::to_string(node->Dimension()));
            std::vector<std::int32_t> children;
            IIterator<IMeshRegion>* subRegions = node->GetSubRegions();
            // The iterator must be reset first, since an earlier Compare may have left it at its
            // end.
            subRegions->Reset();
            while (subRegions->Next(1)) children.push_back(subRegions->Current()->Id());
            Expect(children == expected.children, whose + ": its sub-regions differ, " +
                                                      std::to_string(children.size()) + " of " +
                                                      std::to_string(expected.children.size()));
            CKRC_AddMeshRegion(catalog, reinterpret_cast<MeshRegionHandle>(node));
        }
        RegionIteratorHandle regions = nullptr;
        CKRC_GetRegions(catalog, &regions);
        // Every node is imported as a root and may be met again as a sub-region, yet each id must
        // count once.
        Expect(IRegionIterator_Count(regions) == model.Nodes().size(),
               "an import of every node made another number of regions");
        CKRC_FreeRegionCatalog(catalog);
    }

    // No id outside the model is in the tree: a node of a dimension no batch uses can be added only
    // where there is none. Run last: it adds nodes.
    void CheckNothingElse() {
        for (std::size_t pick = 0; pick < kIdPool; ++pick) {
            if (model.Nodes().count(IdOf(pick)) != 0) continue;
            RegionTreeNodeHandle node = nullptr;
            // Nodes have dimensions of at most 3 + 3 = 6, so 65535 clashes with any node already
            // there. This catches new ids that a refused batch left behind.
            Expect(RCTB_AddNode(tree, IdOf(pick), 65535, &node) == kRegionSuccess,
                   "id " + std::to_string(IdOf(pick)) + " is in the tree: " + RCTB_LastError(tree));
        }
    }

    FuzzedDataProvider& data;
    std::uint16_t dimensionOfId[kIdPool] = {};
    RegionTreeHandle tree = nullptr;
    TreeModel model;
    std::map<std::int32_t, RegionTreeNodeHandle> nodeOfId;
    std::vector<std::string> trace;
};

}  // namespace
}  // namespace rcfuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    // The Run is a temporary, destroyed at the end of this statement, so its tree is freed and no
    // state passes to the next input.
    rcfuzz::Run(data).Go();
    return 0;
}
