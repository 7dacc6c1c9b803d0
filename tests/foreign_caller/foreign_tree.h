/* A caller-side mesh-region tree for a program written in C: the nodes are C++ objects behind the
 * library's IMeshRegion interface, reached from C only as an opaque root. */
#ifndef FOREIGN_TREE_H
#define FOREIGN_TREE_H

#include <regioncatalog/regioncatalog.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ForeignTree ForeignTree;

/* Builds a tree from text such as "1(2(4 5) 3 2)": node 1 with sub-regions 2, 3 and a second node
 * of id 2, the first 2 bounded by 4 and 5; ":<dimension>" may follow an id. Null on bad text. */
ForeignTree* ForeignTree_Create(const char* text);
MeshRegionHandle ForeignTree_Root(ForeignTree* tree);
void ForeignTree_Free(ForeignTree* tree);

#ifdef __cplusplus
}
#endif

#endif /* FOREIGN_TREE_H */
