/* The tree builder's C header on its own, as a C99 compiler sees it: every function taken at the
 * exact type of its declaration, so that a declaration a C compiler cannot read, or one whose C type
 * drifts, fails the build. */
#include <regioncatalog/regiontree.h>

struct RegionTreeCApi {
    RegionStatus (*createTree)(RegionTreeHandle*);
    void (*freeTree)(RegionTreeHandle);
    const char* (*lastError)(RegionTreeHandle);
    RegionStatus (*addNode)(RegionTreeHandle, int32_t, uint16_t, RegionTreeNodeHandle*);
    RegionStatus (*linkNodes)(RegionTreeHandle, RegionTreeNodeHandle, RegionTreeNodeHandle);
    RegionStatus (*setNodeData)(RegionTreeHandle, RegionTreeNodeHandle, void*);
    RegionStatus (*getNodeData)(RegionTreeHandle, RegionTreeNodeHandle, void**);
    RegionStatus (*getMeshRegion)(RegionTreeHandle, RegionTreeNodeHandle, MeshRegionHandle*);
    RegionStatus (*addNodes)(RegionTreeHandle, size_t, const int32_t*, const uint16_t*, const size_t*, const size_t*,
                             RegionTreeNodeHandle*);
    RegionStatus (*getRegionNodeData)(RegionHandle, void**);
    RegionFailureKind (*lastErrorKind)(RegionTreeHandle);
};

extern const struct RegionTreeCApi regionTreeCApi;

const struct RegionTreeCApi regionTreeCApi = {
    RCTB_CreateTree,  RCTB_FreeTree,      RCTB_LastError, RCTB_AddNode,           RCTB_LinkNodes,     RCTB_SetNodeData,
    RCTB_GetNodeData, RCTB_GetMeshRegion, RCTB_AddNodes,  RCTB_GetRegionNodeData, RCTB_LastErrorKind,
};
