// The explorer page of a build that had no graph library to embed: every part empty, so that --html
// is refused before any model is read.
#include "ExplorerPage.h"

const ExplorerPageTemplate kExplorerPage{};
