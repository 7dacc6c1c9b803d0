/* The catalog seen from plain C: the unit cube split into six tetrahedra, built as a mesh-region
 * tree with the tree builder, imported into a catalog, walked, looked up by id and read back, down
 * to each region's own entity through the pointer attached to its node. 52 regions: the cube, its
 * 6 tetrahedra, 18 triangles, 19 edges and 8 vertices. Exits with 0 when every check holds. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <regioncatalog/regiontree.h>
#if defined(_WIN32)
#  include <windows.h> /* before oleauto.h, which needs its types */
#  include <oleauto.h>
#endif

/* One entity of the model: its region id and dimension, and the cube corners that span it. A corner
 * is numbered by its coordinates, bit 0 for x, bit 1 for y, bit 2 for z. */
struct Entity {
    int32_t id;
    uint16_t dimension;
    int cornerCount;
    int corners[8];
    RegionTreeNodeHandle node;
};

enum { kMaxEntities = 64 };
static struct Entity entities[kMaxEntities];
static int entityCount = 0;
static int failures = 0;

static void Check(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "tetrahedra_cube: %s\n", what);
        ++failures;
    }
}

/* The entity spanned by these corners (in ascending order), made on first use: a triangle shared by
 * two tetrahedra, or an edge shared by several triangles, is one entity. Ids are numbered by
 * dimension: vertices 1 to 8 (the corner number + 1), edges 101.., triangles 201.., tetrahedra
 * 301.., the cube 400. */
static struct Entity* EntityOf(int cornerCount, const int* corners) {
    static int32_t nextIdOfDimension[4] = {0, 101, 201, 301};
    const uint16_t dimension = (uint16_t)(cornerCount - 1);
    struct Entity* entity;
    int i, k;
    for (i = 0; i < entityCount; ++i) {
        int same = entities[i].cornerCount == cornerCount;
        for (k = 0; same && k < cornerCount; ++k) same = entities[i].corners[k] == corners[k];
        if (same) return &entities[i];
    }
    if (entityCount == kMaxEntities) {
        fprintf(stderr, "tetrahedra_cube: more than %d entities\n", kMaxEntities);
        exit(1);
    }
    entity = &entities[entityCount++];
    if (cornerCount == 8) {
        entity->id = 400;
    } else if (cornerCount == 1) {
        entity->id = corners[0] + 1;
    } else {
        entity->id = nextIdOfDimension[dimension]++;
    }
    entity->dimension = cornerCount == 8 ? 3 : dimension;
    entity->cornerCount = cornerCount;
    for (k = 0; k < cornerCount; ++k) entity->corners[k] = corners[k];
    entity->node = NULL;
    return entity;
}

/* Adds the entity's node to the tree, with the nodes of the entities one dimension down that bound
 * it (each corner set with one corner left out), linked in that order. */
static RegionTreeNodeHandle AddSimplex(RegionTreeHandle tree, int cornerCount, const int* corners) {
    struct Entity* entity = EntityOf(cornerCount, corners);
    int face[4];
    int left, k, n;
    if (entity->node != NULL) return entity->node;
    if (RCTB_AddNode(tree, entity->id, entity->dimension, &entity->node) != kRegionSuccess ||
        RCTB_SetNodeData(tree, entity->node, entity) != kRegionSuccess) {
        fprintf(stderr, "tetrahedra_cube: %s\n", RCTB_LastError(tree));
        exit(1);
    }
    for (left = 0; cornerCount > 1 && left < cornerCount; ++left) {
        for (k = 0, n = 0; k < cornerCount; ++k) {
            if (k != left) face[n++] = corners[k];
        }
        Check(RCTB_LinkNodes(tree, entity->node, AddSimplex(tree, cornerCount - 1, face)) == kRegionSuccess, "link");
    }
    return entity->node;
}

/* The cube's node: the six tetrahedra of the path 0 -> a -> a+b -> 7 for each order of the axes. */
static RegionTreeNodeHandle AddCube(RegionTreeHandle tree) {
    static const int axes[6][3] = {{1, 2, 4}, {1, 4, 2}, {2, 1, 4}, {2, 4, 1}, {4, 1, 2}, {4, 2, 1}};
    static const int allCorners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Entity* cube = EntityOf(8, allCorners);
    int t;
    Check(RCTB_AddNode(tree, cube->id, cube->dimension, &cube->node) == kRegionSuccess, "add the cube");
    Check(RCTB_SetNodeData(tree, cube->node, cube) == kRegionSuccess, "attach the cube");
    for (t = 0; t < 6; ++t) {
        int path[4];
        int first = axes[t][0], second = axes[t][0] | axes[t][1];
        /* Ascending corner numbers along the path: 0 < first < second < 7. */
        path[0] = 0;
        path[1] = first;
        path[2] = second;
        path[3] = 7;
        Check(RCTB_LinkNodes(tree, cube->node, AddSimplex(tree, 4, path)) == kRegionSuccess, "link a tetrahedron");
    }
    return cube->node;
}

/* The region's name as narrow text; the BSTR is the caller's, freed here. */
static void PrintName(RegionHandle region) {
    wchar_t* name = IRegionInfo_GetName(IRegion_GetRegionInfo(region));
    printf("%ls", name);
    SysFreeString(name);
}

int main(void) {
    RegionTreeHandle tree = NULL;
    RegionCatalogHandle catalog = NULL;
    RegionIteratorHandle regions = NULL;
    MeshRegionHandle root = NULL;
    RegionHandle found = NULL;
    size_t count = 0;
    size_t countOfDimension[4] = {0, 0, 0, 0};
    int i;

    if (RCTB_CreateTree(&tree) != kRegionSuccess || CKRC_CreateRegionCatalog(&catalog) != kRegionSuccess) {
        fprintf(stderr, "tetrahedra_cube: cannot make a tree or a catalog\n");
        return 1;
    }
    Check(RCTB_GetMeshRegion(tree, AddCube(tree), &root) == kRegionSuccess, "the cube as a root");
    Check(CKRC_AddMeshRegion(catalog, root) == kRegionSuccess, "import");

    /* Every region with its bounding regions, each read back to its entity. */
    Check(CKRC_GetRegions(catalog, &regions) == kRegionSuccess, "the catalog's iterator");
    IRegionIterator_Reset(regions);
    while (IRegionIterator_Next(regions)) {
        RegionHandle region = IRegionIterator_Current(regions);
        RegionIteratorHandle bounds = IRegion_GetBounds(region);
        void* data = NULL;
        const struct Entity* entity;
        Check(RCTB_GetRegionNodeData(region, &data) == kRegionSuccess, "the region's node data");
        entity = (const struct Entity*)data;
        Check(entity != NULL && entity->id == IRegion_Id(region) && entity->dimension == IRegion_Dimension(region),
              "the region's entity");
        printf("region ");
        PrintName(region);
        printf(", dimension %u, corners", (unsigned)IRegion_Dimension(region));
        for (i = 0; entity != NULL && i < entity->cornerCount; ++i) printf(" %d", entity->corners[i]);
        printf(", bounded by");
        IRegionIterator_Reset(bounds);
        while (IRegionIterator_Next(bounds)) printf(" %lld", (long long)IRegion_Id(IRegionIterator_Current(bounds)));
        printf("\n");
        ++count;
        if (IRegion_Dimension(region) < 4) ++countOfDimension[IRegion_Dimension(region)];
    }
    Check(count == (size_t)entityCount && count == IRegionIterator_Count(regions), "one region per entity");

    /* Lookups by id: every entity's region, and none for an id that no entity has. */
    for (i = 0; i < entityCount; ++i) {
        Check(CKRC_GetRegion(catalog, entities[i].id, &found) == kRegionSuccess && IRegion_Id(found) == entities[i].id,
              "lookup by id");
    }
    Check(CKRC_GetRegion(catalog, 999, &found) == kRegionFailure && found == NULL, "no region 999");
    Check(
        countOfDimension[0] == 8 && countOfDimension[1] == 19 && countOfDimension[2] == 18 && countOfDimension[3] == 7,
        "8 vertices, 19 edges, 18 triangles, 6 tetrahedra and the cube");

    /* The catalog first: it keeps the tree's meshes without owning them. */
    CKRC_FreeRegionCatalog(catalog);
    RCTB_FreeTree(tree);

    printf("%u regions\n", (unsigned)count);
    return failures == 0 ? 0 : 1;
}
