// The reference for the catalog fuzzer: the documented behaviour of a catalog, its regions, their
// iterators and the import, written plainly over std containers. It shares no code with the library:
// regions are entries of an arena, known by their index, and their references are counted by hand so
// that the model knows when the library must destroy a region of the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rcfuzz {

// A node of the caller's tree as the fuzzer made it. `mesh` indexes the fuzzer's mesh table, -1 for
// a node whose GetMesh() answers null.
struct ModelNode {
    std::int32_t id = 0;
    std::uint16_t dimension = 0;
    int mesh = -1;
    std::vector<std::size_t> subRegions;  // node indices, in the order the iterator yields them
};

// One call the import makes on the caller's objects: on node `node`, or on that node's sub-region
// iterator.
enum class ModelCall { Id, Dimension, GetMesh, GetSubRegions, Reset, Next, Current };
struct ModelCallRecord {
    std::size_t node;
    ModelCall call;
};

struct ModelRegion {
    std::int64_t id = 0;
    std::uint64_t dimension = 0;
    std::string name;                 // the display name too
    int mesh = -1;                    // as ModelNode::mesh; for a region of the import
    int callerRegion = -1;            // the fuzzer's index of a region added by AddRegion, else -1
    std::vector<std::size_t> bounds;  // region indices, in order
    std::int64_t boundsPosition = -1;
    int references = 0;
    bool destroyed = false;
};

class CatalogModel {
public:
    static std::uint64_t KeyOf(std::int32_t id) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(id)); }

    // The import of the tree under `root`. When call number `failAt` (from 0) is reached, that call
    // throws: Import then answers false after unwinding as the import does. `calls` receives every call
    // made, the failing one included.
    bool Import(const std::vector<ModelNode>& nodes, std::size_t root, std::size_t failAt,
                std::vector<ModelCallRecord>& calls);
    // False when the key of the low 32 bits of `id` is taken: nothing changes.
    bool AddRegion(std::int64_t id, std::uint64_t dimension, int callerRegion);
    void RemoveRegion(std::int32_t id);
    std::optional<std::size_t> GetRegion(std::int64_t id) const;
    // The catalog is freed, and with it every region it made or adopted: a new, empty catalog.
    void Free();

    // The catalog's iterator.
    void Reset();
    bool Next(std::uint64_t count);
    std::optional<std::size_t> Current() const;
    std::size_t Count() const { return entries.size(); }
    bool AtEnd() const { return atEnd; }
    // Where the iterator stands as a walk can bring it back there: -1 at the end, p on the p-th entry
    // (from 0) reached by Reset and p + 1 steps, or by Reset alone for p = 0 before its first step.
    // Empty where no Reset-and-Next sequence brings it back (ready on an entry other than the first).
    std::optional<std::int64_t> ReachablePosition() const;
    bool Started() const { return started; }

    // A region's bounding-region iterator.
    void BoundsReset(std::size_t region) { regions[region].boundsPosition = -1; }
    bool BoundsNext(std::size_t region, std::uint64_t count);
    std::optional<std::size_t> BoundsCurrent(std::size_t region) const;

    const std::map<std::uint64_t, std::size_t>& Entries() const { return entries; }
    const std::vector<ModelRegion>& Regions() const { return regions; }

private:
    struct Stop {};
    std::size_t ImportNode(const std::vector<ModelNode>& nodes, std::size_t node);
    void Record(std::size_t node, ModelCall call);
    void Release(std::size_t region);

    std::vector<ModelRegion> regions;
    std::map<std::uint64_t, std::size_t> entries;
    bool atEnd = true;
    std::uint64_t currentKey = 0;
    bool started = false;

    std::vector<ModelCallRecord>* importCalls = nullptr;
    std::size_t importFailAt = 0;
};

}  // namespace rcfuzz
