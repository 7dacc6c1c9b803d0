/*
 * Puts a recording tree in a heap object that C code holds by pointer; a std::exception thrown
 * while building it becomes null.
 */
#include "foreign_tree.h"

#include <exception>

#include "fixtures/RecordingMeshRegion.h"

struct ForeignTree {
    explicit ForeignTree(const char* text) : tree(text) {}
    rctest::RecordingTree tree;
};

ForeignTree* ForeignTree_Create(const char* text) {
    try {
        return new ForeignTree(text);
    } catch (const std::exception&) {
        return nullptr;
    }
}

MeshRegionHandle ForeignTree_Root(ForeignTree* tree) {
    // This conversion can adjust the address; reinterpret_cast alone would not.
    Kvr::DataInterfaces::IMeshRegion* root = &tree->tree.Root();
    return reinterpret_cast<MeshRegionHandle>(root);
}

void ForeignTree_Free(ForeignTree* tree) { delete tree; }
