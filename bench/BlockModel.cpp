// The block model's numbering and its node objects.
#include "BlockModel.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace rcbench {

// Builds the tree of a block as one array of nodes indexed by id, each with its own cursor over
// its sub-regions. The constructor first gathers every list as ids, then turns the ids into node
// pointers in one shared vector, and last gives each node its slice of that vector through Set.
// Nodes copy no list, so the vector must not change afterwards. A node has a single cursor, so
// walks over the same node share its position and need a Reset before they start.
void BlockNode::Set(std::int32_t newId, std::uint16_t newDimension, IMesh* newMesh, IMeshRegion* const* newSubRegions,
                    std::size_t newSubRegionCount) {
    id = newId;
    dimension = newDimension;
    mesh = newMesh;
    subRegions = newSubRegions;
    subRegionCount = newSubRegionCount;
}

bool BlockNode::SubRegionIterator::Next(std::size_t count) {
    // Stopping at subRegionCount + 1 gives the end a position of its own: with 6 sub-regions, a
    // step from 6 lands on 7, answers false and stays there. An empty list goes from 0 to 1 and
    // answers false at once.
    position = std::min(position + count, owner.subRegionCount + 1);
    return position >= 1 && position <= owner.subRegionCount;
}

IMeshRegion* BlockNode::SubRegionIterator::Current() {
    if (position < 1 || position > owner.subRegionCount) throw std::out_of_range("no sub-region here");
    return owner.subRegions[position - 1];
}

namespace {

// Ids by kind, in this order: the root, cells, x-, y- and z-normal faces, x-, y- and z-directed
// edges, vertices. Vertex (i, j, k) stands at x = i, y = j, z = k, each in 0..n.
class BlockNumbering {
public:
    // Each kind starts where the previous one ends. For n = 2 the starts are cells 1, faces 9, 21
    // and 33, edges 45, 63 and 81, vertices 99, and the total is 126.
    explicit BlockNumbering(std::int64_t n) : n(n), m(n + 1) {
        cells = 1;
        xFaces = cells + n * n * n;
        yFaces = xFaces + m * n * n;
        zFaces = yFaces + m * n * n;
        xEdges = zFaces + m * n * n;
        yEdges = xEdges + n * m * m;
        zEdges = yEdges + n * m * m;
        vertices = zEdges + n * m * m;
        total = vertices + m * m * m;
    }

    std::int64_t Total() const { return total; }
    std::int64_t FirstFace() const { return xFaces; }
    std::int64_t FirstEdge() const { return xEdges; }
    std::int64_t FirstVertex() const { return vertices; }

    // In each formula i runs fastest, then j, then k, and the stride is m along an axis with n + 1
    // places, otherwise n. For n = 2, XFace(2, 1, 1) is 9 + 2 + 3 * (1 + 2 * 1) = 20, the last id
    // before the y-normal faces. Indices must be in range, or the result is another node's id.
    std::int64_t Cell(std::int64_t i, std::int64_t j, std::int64_t k) const { return cells + i + n * (j + n * k); }
    std::int64_t XFace(std::int64_t i, std::int64_t j, std::int64_t k) const { return xFaces + i + m * (j + n * k); }
    std::int64_t YFace(std::int64_t i, std::int64_t j, std::int64_t k) const { return yFaces + i + n * (j + m * k); }
    std::int64_t ZFace(std::int64_t i, std::int64_t j, std::int64_t k) const { return zFaces + i + n * (j + n * k); }
    std::int64_t XEdge(std::int64_t i, std::int64_t j, std::int64_t k) const { return xEdges + i + n * (j + m * k); }
    std::int64_t YEdge(std::int64_t i, std::int64_t j, std::int64_t k) const { return yEdges + i + m * (j + n * k); }
    std::int64_t ZEdge(std::int64_t i, std::int64_t j, std::int64_t k) const { return zEdges + i + m * (j + m * k); }
    std::int64_t Vertex(std::int64_t i, std::int64_t j, std::int64_t k) const { return vertices + i + m * (j + m * k); }

private:
    std::int64_t n, m;
    std::int64_t cells, xFaces, yFaces, zFaces, xEdges, yEdges, zEdges, vertices, total;
};

}  // namespace

BlockModel::BlockModel(int cellsPerSide) {
    if (cellsPerSide < 1) throw std::invalid_argument("a block has at least one cell per side");
    // Widened first, so that the products of the numbering are computed in 64 bits.
    const std::int64_t n = cellsPerSide;
    const BlockNumbering ids(n);
    regionCount = static_cast<std::size_t>(ids.Total());
    nodes.reset(new BlockNode[regionCount]);

    // Every node's sub-regions, as ids, one list after another; the root's list comes last.
    std::vector<std::int64_t> lists;
    // Vertices are never passed to list, so they keep the count 0 set here.
    std::vector<std::size_t> firstOf(regionCount, 0), countOf(regionCount, 0);
    const auto list = [&](std::int64_t id, std::initializer_list<std::int64_t> subRegions) {
        // An offset, not a pointer, because lists may still reallocate as it grows.
        firstOf[id] = lists.size();
        countOf[id] = subRegions.size();
        lists.insert(lists.end(), subRegions);
    };
    // Neighbours name a shared face by the same id: for n = 2, cells (0, 0, 0) and (1, 0, 0) both
    // list XFace(1, 0, 0), id 10.
    for (std::int64_t k = 0; k < n; ++k)
        for (std::int64_t j = 0; j < n; ++j)
            for (std::int64_t i = 0; i < n; ++i)
                list(ids.Cell(i, j, k), {ids.XFace(i, j, k), ids.XFace(i + 1, j, k), ids.YFace(i, j, k),
                                         ids.YFace(i, j + 1, k), ids.ZFace(i, j, k), ids.ZFace(i, j, k + 1)});
    // Each face lists its four edges once round.
    for (std::int64_t k = 0; k < n; ++k)
        for (std::int64_t j = 0; j < n; ++j)
            for (std::int64_t i = 0; i <= n; ++i)
                list(ids.XFace(i, j, k),
                     {ids.YEdge(i, j, k), ids.ZEdge(i, j + 1, k), ids.YEdge(i, j, k + 1), ids.ZEdge(i, j, k)});
    for (std::int64_t k = 0; k < n; ++k)
        for (std::int64_t j = 0; j <= n; ++j)
            for (std::int64_t i = 0; i < n; ++i)
                list(ids.YFace(i, j, k),
                     {ids.XEdge(i, j, k), ids.ZEdge(i + 1, j, k), ids.XEdge(i, j, k + 1), ids.ZEdge(i, j, k)});
    for (std::int64_t k = 0; k <= n; ++k)
        for (std::int64_t j = 0; j < n; ++j)
            for (std::int64_t i = 0; i < n; ++i)
                list(ids.ZFace(i, j, k),
                     {ids.XEdge(i, j, k), ids.YEdge(i + 1, j, k), ids.XEdge(i, j + 1, k), ids.YEdge(i, j, k)});
    // Edges run to n - 1 along their own direction and to n across it, so each edge id gets its
    // list exactly once.
    for (std::int64_t k = 0; k <= n; ++k)
        for (std::int64_t j = 0; j <= n; ++j)
            for (std::int64_t i = 0; i < n; ++i)
                list(ids.XEdge(i, j, k), {ids.Vertex(i, j, k), ids.Vertex(i + 1, j, k)});
    for (std::int64_t k = 0; k <= n; ++k)
        for (std::int64_t j = 0; j < n; ++j)
            for (std::int64_t i = 0; i <= n; ++i)
                list(ids.YEdge(i, j, k), {ids.Vertex(i, j, k), ids.Vertex(i, j + 1, k)});
    for (std::int64_t k = 0; k < n; ++k)
        for (std::int64_t j = 0; j <= n; ++j)
            for (std::int64_t i = 0; i <= n; ++i)
                list(ids.ZEdge(i, j, k), {ids.Vertex(i, j, k), ids.Vertex(i, j, k + 1)});

    // Cell ids are contiguous, so the root's list is simply the run from 1 to n * n * n.
    firstOf[0] = lists.size();
    countOf[0] = static_cast<std::size_t>(n * n * n);
    for (std::int64_t cell = ids.Cell(0, 0, 0); cell < ids.FirstFace(); ++cell) lists.push_back(cell);

    subRegionLists.reserve(lists.size());
    for (std::int64_t id : lists) subRegionLists.push_back(&nodes[id]);
    for (std::int64_t id = 0; id < ids.Total(); ++id) {
        // The kinds are numbered by falling dimension, so three bounds decide it. For n = 2, ids 0
        // to 8 get 3, 9 to 44 get 2, 45 to 98 get 1 and the rest 0; the root counts as 3 like its
        // cells.
        const std::uint16_t dimension = id < ids.FirstFace()     ? 3
                                        : id < ids.FirstEdge()   ? 2
                                        : id < ids.FirstVertex() ? 1
                                                                 : 0;
        // Taken only now that subRegionLists is full, since a later push_back could move its
        // storage.
        nodes[id].Set(static_cast<std::int32_t>(id), dimension, &mesh, subRegionLists.data() + firstOf[id],
                      countOf[id]);
    }
}

}  // namespace rcbench
