// The kit's own objects, as a foreign module would write them: mesh-region trees that record every
// call the import makes on them, meshes with the auxiliary faces, and regions, infos, iterators and a
// catalog of the kit's own for the checks that hand foreign objects to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/RegionExceptions.h>
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/RegionIterator.h>

namespace Kvr {
namespace Conformance {

using DataInterfaces::IIterator;
using DataInterfaces::IMesh;
using DataInterfaces::IMeshAuxiliary;
using DataInterfaces::IMeshBulkElementAuxiliary;
using DataInterfaces::IMeshBulkNodeAuxiliary;
using DataInterfaces::IMeshRegion;
using DataInterfaces::IRegion;
using DataInterfaces::IRegionCatalog;
using DataInterfaces::IRegionInfo;
using SupportedInterface::InterfaceID;
using SupportedInterface::InterfaceIdOf;
using SupportedInterface::InterfacePointer;
using SupportedInterface::UnknownInterface;

/// The exception the kit's trees throw where a check asks them to; it must reach the kit unchanged.
struct TreeFault {
    int node;
    std::string call;
};

/// Every call made on a tree's nodes and iterators, as "id.Call", in order.
class CallLog {
public:
    void Record(int node, const std::string& call) {
        calls.push_back(std::to_string(node) + "." + call);
        if (node == faultNode && call == faultCall) throw TreeFault{node, call};
    }
    void FailAt(int node, const std::string& call) {
        faultNode = node;
        faultCall = call;
    }
    std::vector<std::string> calls;

private:
    int faultNode = 0;
    std::string faultCall;
};

class PlainMesh : public IMesh {};
class AuxiliaryMesh : public IMesh, public IMeshAuxiliary {};
class BulkNodeMesh : public IMesh, public IMeshBulkNodeAuxiliary {};

class TreeNode;

class SubRegionIterator : public IIterator<IMeshRegion> {
public:
    SubRegionIterator(TreeNode& owner, CallLog& log) : owner(owner), log(log) {}
    bool Next(std::size_t count) override;
    void Reset() override;
    std::size_t Count() const override;
    IMeshRegion* Current() override;

private:
    TreeNode& owner;
    CallLog& log;
    std::ptrdiff_t position = -1;
};

/// A node of a kit tree: id, dimension, mesh, sub-regions, every call logged.
class TreeNode : public IMeshRegion {
public:
    TreeNode(int id, std::uint16_t dimension, CallLog& log)
        : id(id), dimension(dimension), log(log), iterator(*this, log) {}
    IIterator<IMeshRegion>* GetSubRegions() override {
        log.Record(id, "GetSubRegions");
        return &iterator;
    }
    std::uint16_t Dimension() const override {
        log.Record(id, "Dimension");
        return dimension;
    }
    IMesh* GetMesh() override {
        log.Record(id, "GetMesh");
        return mesh;
    }
    std::int32_t Id() const override {
        log.Record(id, "Id");
        return id;
    }

    int id;
    std::uint16_t dimension;
    IMesh* mesh = nullptr;
    std::vector<TreeNode*> subRegions;

private:
    CallLog& log;
    SubRegionIterator iterator;
};

/// A tree written as text: "1(2 3(4) 2)" is node 1 with sub-regions 2, 3 and 2, node 3 with 4; "7:3"
/// gives node 7 dimension 3. Every occurrence is a node object of its own.
class Tree {
public:
    explicit Tree(const std::string& text);
    TreeNode& Root() { return *nodes.front(); }
    /// The first node made with this id.
    TreeNode& Node(int id);
    std::vector<std::unique_ptr<TreeNode>> nodes;
    CallLog log;

private:
    TreeNode* Parse(const std::string& text, std::size_t& at);
};

/// The calls the import makes on a tree, depth first, given the ids the catalog holds before it; also
/// answers each new id's bounding ids, in the order they were first met.
struct ExpectedImport {
    std::vector<std::string> calls;
    std::vector<std::pair<int, std::vector<int>>> regions;  // in the order they were registered
};
ExpectedImport ExpectImport(const TreeNode& root, std::vector<int> heldIds);

class KitIterator : public IIterator<IRegion> {
public:
    bool Next(std::size_t count) override {
        ++nextCalls;
        position += static_cast<std::ptrdiff_t>(count);
        return position >= 0 && position < static_cast<std::ptrdiff_t>(elements.size());
    }
    void Reset() override {
        ++resetCalls;
        position = -1;
    }
    std::size_t Count() const override { return elements.size(); }
    IRegion* Current() override {
        if (position < 0 || position >= static_cast<std::ptrdiff_t>(elements.size()))
            throw DataInterfaces::badRegionException();
        return elements[static_cast<std::size_t>(position)];
    }
    std::vector<IRegion*> elements;
    std::ptrdiff_t position = -1;
    int nextCalls = 0;
    int resetCalls = 0;
};

class KitInfo : public IRegionInfo {
public:
    IIterator<IRegion>* GetBoundingRegions() override { return &bounds; }
    std::string GetName() const override { return name; }
    std::string GetDisplayName() const override { return displayName; }
    std::string name = "kit name";
    std::string displayName = "kit display name";
    KitIterator bounds;
};

/// A region of the kit's own. It counts the calls of its query and of Id(), and marks its
/// destruction in `destroyed` when given one.
class KitRegion : public IRegion {
public:
    KitRegion(std::int64_t id, std::uint64_t dimension) : id(id), dimension(dimension) {}
    ~KitRegion() override {
        if (destroyed) *destroyed = true;
    }
    bool Supports(const InterfaceID& asked) const override {
        ++supportsCalls;
        if (supportsThrows) throw std::runtime_error("kit region query");
        return asked == InterfaceIdOf<IRegion>() || (hasInfo && asked == InterfaceIdOf<IRegionInfo>());
    }
    InterfacePointer GetInterface(const InterfaceID& asked) override {
        ++getInterfaceCalls;
        if (asked == InterfaceIdOf<IRegion>()) return {&InterfaceIdOf<IRegion>(), static_cast<IRegion*>(this)};
        if (hasInfo && asked == InterfaceIdOf<IRegionInfo>())
            return {&InterfaceIdOf<IRegionInfo>(), static_cast<IRegionInfo*>(&info)};
        throw UnknownInterface(asked);
    }
    std::int64_t Id() const override {
        ++idCalls;
        return id;
    }
    std::uint64_t Dimension() const override { return dimension; }

    std::int64_t id;
    std::uint64_t dimension;
    bool hasInfo = true;
    bool supportsThrows = false;
    bool* destroyed = nullptr;
    KitInfo info;
    mutable int supportsCalls = 0;
    mutable int getInterfaceCalls = 0;
    mutable int idCalls = 0;
};

/// A catalog of another module: no auxiliary face, so lookups walk its one iterator.
class KitCatalog : public IRegionCatalog {
public:
    bool Supports(const InterfaceID& asked) const override {
        ++supportsCalls;
        if (supportsThrows) throw std::runtime_error("kit catalog query");
        return asked == InterfaceIdOf<IRegionCatalog>();
    }
    InterfacePointer GetInterface(const InterfaceID& asked) override {
        if (asked == InterfaceIdOf<IRegionCatalog>())
            return {&InterfaceIdOf<IRegionCatalog>(), static_cast<IRegionCatalog*>(this)};
        throw UnknownInterface(asked);
    }
    IIterator<IRegion>* GetRegions() override { return &iterator; }
    KitIterator iterator;
    bool supportsThrows = false;
    mutable int supportsCalls = 0;
};

}  // namespace Conformance
}  // namespace Kvr
