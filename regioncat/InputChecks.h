// The checks made before any model is read: option values as written, output paths, and the size
// limit of pictures. Every output of regioncat runs them, so that no bad input costs a model read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// A usage error (exit status 2); what() is the whole message, naming the input as written.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An output that this build of regioncat cannot make (exit status 2, as a usage error); what() is the
// whole message and says how to get a build that makes it.
class UnavailableOutput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An output that cannot be written (exit status 1); what() names the path and the reason.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The region id written after `option`: a whole number from `lowest` to 2^31 - 1. Throws UsageError,
// naming `text` as written, for anything else.
int32_t ParseRegionId(const std::string& option, const std::string& text, int32_t lowest);

// Checks that a file can be made at `path` before the work: its folder exists and is writable, and
// `path` is not a folder. Throws OutputError.
void CheckOutputPath(const std::string& path);

// The picture limits: more than `maxNodes` regions in a picture, or more than kLargestPicture whatever
// `maxNodes`, is a usage error naming the count and the ways to draw less. `option` is how the picture
// was asked for, such as "--svg".
void CheckPictureSize(std::size_t regionCount, std::size_t maxNodes, const std::string& option);

// The most regions a picture draws: its edges run between the rows, so the SVG grows faster than the
// regions (9,261 regions: 72 MB in 8.5 s), and a larger one is neither drawn in seconds nor readable.
constexpr std::size_t kLargestPicture = 10000;

// The default of --max-nodes: dot lays out more regions, but no longer as a readable picture.
constexpr std::size_t kDefaultMaxNodes = 200;
