// The checks made before any model is read: option values as written, output paths, and the size
// limit of pictures. Every output of regioncat runs them, so that no bad input costs a model read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// The command line with each "--name=value" split into "--name" "value", so that an empty value
// stays a value of its option instead of taking the next word. Stops at "--", after which every
// word is a file. Throws UsageError, in our words, for a value given to one of `flags` and for one
// of `valueOptions` with nothing after it.
std::vector<std::string> SplitOptionValues(int argc, const char* const* argv, const std::vector<std::string>& flags,
                                           const std::vector<std::string>& valueOptions);

// The value of an option given at most once, or "" when it was not given. Throws UsageError when it
// was given more than once, naming the values.
std::string SingleValue(const std::string& option, const std::vector<std::string>& given);

// The whole number written after `option`, from `lowest` to `highest`. Throws UsageError naming
// `text` as written and the range for an empty value, a sign, a fraction, anything not a number, or
// a number out of range (however long: nothing wraps or is clamped).
uint64_t ParseWholeNumber(const std::string& option, const std::string& text, uint64_t lowest, uint64_t highest);

// A time limit in seconds written after `option`: a decimal number such as 30 or 0.5, above 0 and at
// most kLongestTimeLimit. Throws UsageError as ParseWholeNumber does.
double ParseSeconds(const std::string& option, const std::string& text);
constexpr double kLongestTimeLimit = 86400;  // a day: past it a limit is no limit

// The dimensions listed after each use of `option` (such as "1,2"), each once, in increasing order.
// Throws UsageError naming the list as written for an empty item or one that is not 0 to 3.
std::vector<int> ParseDimensions(const std::string& option, const std::vector<std::string>& lists);

// The region id written after `option`: a whole number from `lowest` to 2^31 - 1. Throws UsageError,
// naming `text` as written, for anything else.
int32_t ParseRegionId(const std::string& option, const std::string& text, int32_t lowest);

// Checks that a file can be made at `path` before the work: its folder exists and is writable, and
// `path` is not a folder. Throws OutputError.
void CheckOutputPath(const std::string& path);

// Refuses, before anything runs, an output that would replace an input or another output of the
// same run: paths that name the same file, through links and hard links too, or the same name in
// the same folder when the file does not exist yet. Each path comes with how it was given, such as
// "--svg" or "the model file". Throws UsageError naming both.
void CheckOutputsApart(const std::vector<std::pair<std::string, std::string>>& inputs,
                       const std::vector<std::pair<std::string, std::string>>& outputs);

// The picture limits: more than `maxNodes` regions in a picture, or more than kLargestPicture whatever
// `maxNodes`, is a usage error naming the count and the ways to draw less. `option` is how the picture
// was asked for, such as "--svg".
void CheckPictureSize(std::size_t regionCount, std::size_t maxNodes, const std::string& option);

// The most regions a picture draws: its edges run between the rows, so the SVG grows faster than the
// regions (9,261 regions: 76 MB in 8.8 s), and a larger one is neither drawn in seconds nor readable.
constexpr std::size_t kLargestPicture = 10000;

// The default of --max-nodes: dot lays out more regions, but no longer as a readable picture.
constexpr std::size_t kDefaultMaxNodes = 200;
