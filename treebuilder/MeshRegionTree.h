// The tree builder's model: a caller-side mesh-region tree whose nodes implement the import's caller
// interfaces themselves. Each node is its own sub-region iterator and its own mesh, so a node is one
// object and a link one small cell; both live in pools of the tree and are freed with it, in a loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // on MinGW, __MINGW_PRINTF_FORMAT
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <regioncatalog/MeshInterfaces.h>

namespace Kvr {
namespace TreeBuilder {

class TreeNode;

// One entry of a node's sub-region list.
struct SubRegionLink {
    TreeNode* child;
    SubRegionLink* next;
};

// A node of a tree. Its sub-region iterator is the node itself: the import reads a node's
// sub-regions at most once per catalog, and never while it reads them already.
class TreeNode final : public DataInterfaces::IMeshRegion,
                       public DataInterfaces::IIterator<DataInterfaces::IMeshRegion>,
                       public DataInterfaces::IMesh,
                       public DataInterfaces::IMeshAuxiliary {
public:
    TreeNode(std::int32_t id, std::uint16_t dimension) noexcept : id(id), dimension(dimension) {}
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    DataInterfaces::IIterator<DataInterfaces::IMeshRegion>* GetSubRegions() override { return this; }
    std::uint16_t Dimension() const override { return dimension; }
    DataInterfaces::IMesh* GetMesh() override { return this; }
    std::int32_t Id() const override { return id; }

    bool Next(std::size_t count) override;
    void Reset() override;
    std::size_t Count() const override { return linkCount; }
    // Null when the iterator stands on no sub-region.
    DataInterfaces::IMeshRegion* Current() override;

    // `link` is fresh storage of the tree; it becomes the last sub-region.
    void AppendLink(SubRegionLink* link, TreeNode* child) noexcept;
    void* Data() const { return data; }
    void SetData(void* callerData) { data = callerData; }

private:
    SubRegionLink* firstLink = nullptr;
    SubRegionLink* lastLink = nullptr;
    SubRegionLink* position = nullptr;  // the link stood on; null before the first and after the last
    void* data = nullptr;
    std::size_t linkCount = 0;
    std::int32_t id;
    std::uint16_t dimension;
    bool beforeFirst = true;
};

// Storage that never moves what it holds. Reserve is the only step that allocates, so a caller
// reserves everything first and then constructs without any chance of failure.
template <class T>
class StablePool {
public:
    StablePool() = default;
    StablePool(const StablePool&) = delete;
    StablePool& operator=(const StablePool&) = delete;
    ~StablePool();

    // Makes room for `extra` more elements; throws std::bad_alloc, changing nothing.
    void Reserve(std::size_t extra);
    // Constructs the next element in room made by Reserve.
    template <class... Arguments>
    T* Emplace(Arguments... arguments) noexcept;

private:
    struct Chunk {
        T* storage;
        std::size_t capacity;
        std::size_t used;
    };
    static constexpr std::size_t kFirstChunk = 64;
    static constexpr std::size_t kLargestGrowth = std::size_t(1) << 16;
    std::vector<Chunk> chunks;
    std::size_t current = 0;  // the chunk being filled; every later one is empty
};

// Values found by a 32-bit id, each id at most once: open addressing with linear probing over the
// values themselves, `KeyOf` reading a value's id. Nothing is ever erased.
template <class Value, class KeyOf>
class IdTable {
public:
    IdTable(Value empty, KeyOf keyOf) : empty(empty), keyOf(keyOf) {}

    // The value of `id`, or the empty value.
    Value Find(std::int32_t id) const noexcept {
        if (slots.empty()) return empty;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t slot = SlotOf(id, mask);; slot = (slot + 1) & mask) {
            if (slots[slot] == empty || keyOf(slots[slot]) == id) return slots[slot];
        }
    }
    // Makes room for `total` values in all; throws std::bad_alloc, changing nothing.
    void Reserve(std::size_t total) {
        std::size_t length = slots.empty() ? 16 : slots.size();
        while (Crowded(total, length)) {
            if (length > std::numeric_limits<std::size_t>::max() / 2 / sizeof(Value)) throw std::bad_alloc();
            length *= 2;
        }
        if (length == slots.size()) return;
        std::vector<Value> grown(length, empty);
        for (const Value& value : slots) {
            if (value != empty) Place(grown, value);
        }
        slots.swap(grown);
    }
    // Inserts a value whose id is not present yet, in room made by Reserve.
    void Insert(Value value) noexcept {
        Place(slots, value);
        ++size;
    }
    std::size_t Size() const { return size; }

private:
    // Fibonacci hashing: consecutive ids, the common case, spread over the whole table.
    static std::size_t SlotOf(std::int32_t id, std::size_t mask) {
        const std::uint64_t spread = std::uint64_t(std::uint32_t(id)) * UINT64_C(0x9E3779B97F4A7C15);
        return std::size_t(spread >> 32) & mask;
    }
    // Linear probing stays short up to three quarters full.
    static bool Crowded(std::size_t size, std::size_t length) { return size > length / 4 * 3; }
    void Place(std::vector<Value>& table, Value value) const noexcept {
        const std::size_t mask = table.size() - 1;
        std::size_t slot = SlotOf(keyOf(value), mask);
        while (table[slot] != empty) slot = (slot + 1) & mask;
        table[slot] = value;
    }

    std::vector<Value> slots;  // a power of two in length, or empty
    std::size_t size = 0;
    Value empty;
    KeyOf keyOf;
};

struct NodeIdOf {
    std::int32_t operator()(const TreeNode* node) const { return node->Id(); }
};
using NodeIndex = IdTable<TreeNode*, NodeIdOf>;

// Messages are formatted by the C99 printf family (%zu); MinGW gives it with __USE_MINGW_ANSI_STDIO,
// which the build defines.
#if defined(__MINGW32__)
#define RCTB_PRINTF_FORMAT(format_index, first_argument) __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_argument)))
#else
#define RCTB_PRINTF_FORMAT(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#endif

// The longest message a call records, with its terminating NUL.
constexpr std::size_t kMessageCapacity = 256;

class MeshRegionTree {
public:
    MeshRegionTree() = default;
    MeshRegionTree(const MeshRegionTree&) = delete;
    MeshRegionTree& operator=(const MeshRegionTree&) = delete;

    // Each operation answers false after recording why; then nothing has changed.
    bool AddNode(std::int32_t id, std::uint16_t dimension, TreeNode** node);
    bool LinkNodes(TreeNode* parent, TreeNode* child);
    bool AddNodes(std::size_t count, const std::int32_t* ids, const std::uint16_t* dimensions,
                  const std::size_t* childOffsets, const std::size_t* childIndices, TreeNode** nodes);
    // True when `node` is one of this tree's nodes; otherwise records why `role` is refused.
    bool Owns(const TreeNode* node, const char* role);

    // Records a failure; printf-style. Always answers false.
    bool Fail(const char* format, ...) RCTB_PRINTF_FORMAT(2, 3);
    const char* LastError() const { return lastError; }

private:
    bool CheckEntries(std::size_t count, const std::int32_t* ids, const std::uint16_t* dimensions,
                      const std::size_t* childOffsets, const std::size_t* childIndices);

    StablePool<TreeNode> nodes;
    StablePool<SubRegionLink> links;
    NodeIndex index{nullptr, NodeIdOf{}};
    char lastError[kMessageCapacity] = "";
};

}  // namespace TreeBuilder
}  // namespace Kvr
