// The explorer page of --html as the build made it (explorer/embed-page.cmake): the page's text cut
// where regioncat puts the page's settings and the model's JSON document. A build without the graph
// library has no page: every part is empty (NoExplorerPage.cpp).
#pragma once

#include <string_view>

struct ExplorerPageTemplate {
    std::string_view beforeSettings;
    std::string_view beforeModel;
    std::string_view beforeDiff;
    std::string_view afterDiff;
};

extern const ExplorerPageTemplate kExplorerPage;
