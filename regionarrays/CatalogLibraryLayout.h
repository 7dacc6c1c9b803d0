// Whether the catalog library loaded in this process was built with the model layout this library
// was compiled with (model/ModelLayout.h), read from the note in that library's image: no catalog is
// made or touched, and nothing of the library is called.
#pragma once

namespace Kvr {
namespace RegionArrays {

// True only when the loaded catalog library's image carries exactly this build's layout; false when
// it carries another one, none, or cannot be found.
bool CatalogLibraryHasThisLayout();

}  // namespace RegionArrays
}  // namespace Kvr
