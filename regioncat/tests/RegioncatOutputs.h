// regioncat's outputs read back, as the sections of its tests compare them, and the round trip of a
// catalog document that two sections check.
#pragma once

#include <set>
#include <string>
#include <vector>

// The titles of an SVG's node groups, as Graphviz writes them: <g class="node"><title>name</title>.
std::set<std::string> ParseSvgNodeTitles(const std::string& svg);

// The edges between regions, each as written; the invisible chain that holds the rows is no link.
std::vector<std::string> DotEdges(const std::string& dot);

// `text` with its first "file" member's value replaced, so that two documents compare but for it.
std::string WithFile(std::string text, const std::string& file, const std::string& replacement);

// --json of the model, then --json of that document: the same text but for "file"; the same table;
// --html of both: the same page model but for "file". `name` names the scratch files.
void ExpectTheDocumentShowsAsTheModel(const std::string& model, const std::string& name);
