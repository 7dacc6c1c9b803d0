// The layout of the model as this build compiled it, carried in the library's image for the arrays
// library to compare with its own (ModelLayout.h): an ELF note, or in the DLL a section of its own.
// It is no export, and no interface answers for it.
#include "ModelLayout.h"

namespace {

using Kvr::DataInterfaces::ModelLayout;
using Kvr::DataInterfaces::ModelLayoutNote;

#ifdef _WIN32
__attribute__((section(".rclayt"), used)) constexpr ModelLayoutNote kLayoutNote = ModelLayout::Note();
#else
__attribute__((section(".note.regioncatalog.layout"), used, aligned(4))) constexpr ModelLayoutNote kLayoutNote =
    ModelLayout::Note();
#endif

}  // namespace
