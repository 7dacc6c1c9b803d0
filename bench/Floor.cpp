// The floor's import and release.
#include "Floor.h"

#include <iterator>
#include <memory>
#include <unordered_set>

#include <boost/core/null_deleter.hpp>
#include <boost/make_shared.hpp>

#include <regioncatalog/Bedrock.h>

namespace rcbench {
namespace {

using Kvr::DataInterfaces::IIterator;
using Kvr::DataInterfaces::IMeshAuxiliary;
using Kvr::DataInterfaces::IMeshRegion;

// Imports a caller's tree depth first into the catalog's map, on a stack of frames instead of by
// recursion, so that depth costs heap and not call stack. Enter either answers the region already
// registered under an id or registers a new one and pushes its frame. Run steps the top frame's
// iterator and, when that ends, moves the gathered links into the region and links it to its
// parent. Free undoes the links before the map.
constexpr std::size_t kScannedLinks = 16;  // above this many links a node's seen set is hashed

struct Frame {
    IMeshRegion* node;
    boost::shared_ptr<FloorRegion> region;
    IIterator<IMeshRegion>* subRegions;
    IMeshRegion* subRegion;
    std::size_t firstLink;  // this node's links are links[firstLink..]
    std::unique_ptr<std::unordered_set<std::int32_t>> manyLinkedIds;
};

// Every node's links, and the ids they were linked under, on one stack: a node's links lie above
// those of its ancestors and are taken off when the node is done.
class FloorImport {
public:
    explicit FloorImport(FloorCatalog::Map& regions) : regions(regions) {}

    void Run(IMeshRegion* root) {
        if (Enter(root)) return;
        for (;;) {
            Frame& top = frames.back();
            if (top.subRegions->Next(1)) {
                top.subRegion = top.subRegions->Current();
                // A null answer means that Enter pushed a frame, which may move the frames and
                // leave top dangling; that child is linked when its own frame is done. A
                // registered region, even one still on the stack, is linked at once, so shared
                // nodes and cycles are not entered again.
                if (boost::shared_ptr<FloorRegion> registered = Enter(top.subRegion))
                    Link(frames.back(), std::move(registered));
                continue;
            }
            top.region->boundingRegions.assign(std::make_move_iterator(links.begin() + top.firstLink),
                                               std::make_move_iterator(links.end()));
            // Both stacks shrink together, since Link relies on equal indices in them.
            links.resize(top.firstLink);
            linkedIds.resize(top.firstLink);
            boost::shared_ptr<FloorRegion> done = std::move(top.region);
            frames.pop_back();
            if (frames.empty()) return;
            Link(frames.back(), std::move(done));
        }
    }

private:
    boost::shared_ptr<FloorRegion> Enter(IMeshRegion* node) {
        const std::int32_t id = node->Id();
        const std::uint16_t dimension = node->Dimension();
        // The sign is extended, so id -1 becomes the largest key and negative ids sort after the
        // others.
        const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::int64_t>(id));
        const auto place = regions.lower_bound(key);
        if (place != regions.end() && place->first == key) return place->second;

        auto region = boost::make_shared<FloorRegion>();
        region->dimension = dimension;
        region->id = id;
        // The mesh stays the caller's: the null deleter frees nothing.
        region->mesh.reset(node->GetMesh(), boost::null_deleter());
        if (auto* auxiliary = dynamic_cast<IMeshAuxiliary*>(node->GetMesh())) {
            region->meshAuxiliary.reset(auxiliary, boost::null_deleter());
        }
        // Room for the longest value, -2147483648, and its terminator.
        char text[12];
        Kvr::Bedrock::CRuntime::Kvritoa(id, text, 10);
        region->name = text;
        region->displayName = text;
        // Registered before its sub-regions are read, so that a descendant leading back here finds
        // it.
        regions.emplace_hint(place, key, region);
        IIterator<IMeshRegion>* subRegions = node->GetSubRegions();
        subRegions->Reset();
        frames.push_back(Frame{node, std::move(region), subRegions, nullptr, links.size(), nullptr});
        return nullptr;
    }

    void Link(Frame& parent, boost::shared_ptr<FloorRegion> subRegion) {
        const std::int32_t id = parent.subRegion->Id();
        if (parent.manyLinkedIds) {
            if (!parent.manyLinkedIds->insert(id).second) return;
        } else {
            for (std::size_t i = parent.firstLink; i < linkedIds.size(); ++i) {
                if (linkedIds[i] == id) return;
            }
            // The 17th distinct id builds the set from the 16 scanned ones; from then on only the
            // set is asked.
            if (linkedIds.size() - parent.firstLink == kScannedLinks) {
                parent.manyLinkedIds = std::make_unique<std::unordered_set<std::int32_t>>(
                    linkedIds.begin() + static_cast<std::ptrdiff_t>(parent.firstLink), linkedIds.end());
                parent.manyLinkedIds->insert(id);
            }
        }
        links.push_back(std::move(subRegion));
        linkedIds.push_back(id);
    }

    FloorCatalog::Map& regions;
    std::vector<Frame> frames;
    std::vector<boost::shared_ptr<FloorRegion>> links;
    std::vector<std::int32_t> linkedIds;
};

}  // namespace

void FloorCatalog::Import(IMeshRegion* root) { FloorImport(regions).Run(root); }

void FloorCatalog::Free() {
    for (auto& entry : regions) std::vector<boost::shared_ptr<FloorRegion>>().swap(entry.second->boundingRegions);
    regions.clear();
    // Clearing invalidates an iterator to an entry, so the walk is put at the end, where Next
    // answers false.
    regionsPosition.entry = regions.end();
}

}  // namespace rcbench
