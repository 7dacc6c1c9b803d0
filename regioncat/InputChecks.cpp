// The checks made before any model is read.
#include "InputChecks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include "SystemCalls.h"

namespace {

bool IsOneOf(const std::string& word, const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), word) != names.end();
}

// An empty text is no number here, so callers need no test of their own for it; a sign, a space or
// a point fails as well.
bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Builds the one message form shared by the parsers below, such as "--depth x: not allowed (...)".
// It is marked noreturn because callers go straight on to use the text as if it had passed.
[[noreturn]] void RefuseValue(const std::string& option, const std::string& text, const std::string& allowed) {
    const std::string why = text.empty() ? "no value given" : "not allowed";
    throw UsageError(option + " " + text + ": " + why + " (" + allowed + ")");
}

}  // namespace

std::vector<std::string> SplitOptionValues(int argc, const char* const* argv, const std::vector<std::string>& flags,
                                           const std::vector<std::string>& valueOptions) {
    // The program name stays first, so the result has the same shape as argv and the loop can
    // start at 1.
    std::vector<std::string> split{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            // Copies "--" itself along with the rest, so whoever parses the result still sees
            // where the options end. A file named "--depth=3" after it stays whole.
            split.insert(split.end(), argv + i, argv + argc);
            break;
        }
        std::string::size_type equals = word.find('=');
        // Only words starting with "--" are cut at "=", so "a=b.stp" keeps its full text as its
        // name and is not taken for an option.
        const std::string name = word.rfind("--", 0) == 0 ? word.substr(0, equals) : word;
        if (equals != std::string::npos && IsOneOf(name, flags))
            throw UsageError(name + " takes no value: given " + word);
        if (equals != std::string::npos && IsOneOf(name, valueOptions)) {
            split.push_back(name);
            // Cuts at the first "=" only: "--svg=a=b" gives "--svg" and "a=b", and "--svg=" gives
            // "--svg" and an empty word.
            split.push_back(word.substr(equals + 1));
            continue;
        }
        // Words that match neither list, with or without "=", pass through unchanged; this
        // function does not judge them.
        split.push_back(word);
        if (!IsOneOf(word, valueOptions)) continue;
        if (i + 1 == argc) throw UsageError(word + " needs a value after it");
        // Advancing i here keeps the value from being read as an option in the next round, so even
        // "--" in this place is a value and does not end the options.
        split.push_back(argv[++i]);  // its value, whatever it looks like, as getopt takes it
    }
    return split;
}

std::string SingleValue(const std::string& option, const std::vector<std::string>& given) {
    // An option given once with an empty value also returns "", so a caller that must tell this
    // from an absent option has to look at `given` itself.
    if (given.size() <= 1) return given.empty() ? "" : given.front();
    std::string values;
    for (const std::string& value : given) values += (values.empty() ? "" : ", ") + value;
    throw UsageError(option + " given " + std::to_string(given.size()) + " times (" + values + "): give it once");
}

uint64_t ParseWholeNumber(const std::string& option, const std::string& text, uint64_t lowest, uint64_t highest) {
    const std::string allowed = "a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
    if (!AllDigits(text)) RefuseValue(option, text, allowed);
    // Leading zeros aside, more digits than the highest has is out of range however many.
    std::string::size_type first = text.find_first_not_of('0');
    std::string digits = first == std::string::npos ? "0" : text.substr(first);
    // Comparing lengths before converting keeps very long input away from std::stoull. With a
    // highest of 500, "0007" becomes "7" and passes, while "1234" is refused for its four digits.
    if (digits.size() > std::to_string(highest).size()) RefuseValue(option, text, allowed);
    uint64_t value = std::stoull(digits);
    if (value < lowest || value > highest) RefuseValue(option, text, allowed);
    return value;
}

double ParseSeconds(const std::string& option, const std::string& text) {
    const std::string allowed = "seconds above 0, at most 86400, such as 30 or 0.5";
    std::string::size_type point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // Accepts "30", "0.5" and ".5", but not "5.", "." or "1.2.3". Checking the form first matters
    // because strtod would also take signs, exponents, "inf" and trailing text.
    const bool wellFormed = (AllDigits(whole) && (point == std::string::npos || AllDigits(fraction))) ||
                            (whole.empty() && AllDigits(fraction));
    if (!wellFormed) RefuseValue(option, text, allowed);
    double seconds = std::strtod(text.c_str(), nullptr);
    // Written as !(seconds > 0) to refuse zero, including a fraction so small that it converts to
    // 0.
    if (!(seconds > 0) || seconds > kLongestTimeLimit) RefuseValue(option, text, allowed);
    return seconds;
}

std::vector<int> ParseDimensions(const std::string& option, const std::vector<std::string>& lists) {
    std::vector<int> dimensions;
    for (const std::string& list : lists) {
        std::string::size_type start = 0;
        for (;;) {
            std::string::size_type comma = list.find(',', start);
            std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // An empty list, a doubled comma and a trailing comma each yield an empty item, which
            // is refused here: "1,,2" fails at its second item.
            if (item.size() != 1 || item[0] < '0' || item[0] > '3') {
                RefuseValue(option, list, "dimensions 0 to 3, several as 1,2");
            }
            dimensions.push_back(item[0] - '0');
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    std::sort(dimensions.begin(), dimensions.end());
    // std::unique drops only neighbouring repeats, so the sort must come first: "2,1" and "1"
    // together give 1, 2.
    dimensions.erase(std::unique(dimensions.begin(), dimensions.end()), dimensions.end());
    return dimensions;
}

void CheckOutputsApart(const std::vector<std::pair<std::string, std::string>>& inputs,
                       const std::vector<std::pair<std::string, std::string>>& outputs) {
    std::map<std::string, std::string> taken;  // file key -> how that file was given, as a message says it
    // Inputs go in first, and the result of emplace is ignored, so the same input may be given
    // twice. Only outputs are refused for a key already taken.
    for (const auto& [given, path] : inputs) taken.emplace(FileKey(path), given + " " + path);
    for (const auto& [given, path] : outputs) {
        // A new output stays in the map, so later outputs are compared with it too; on a clash
        // emplace keeps the earlier entry, which the message then names.
        auto [earlier, isNew] = taken.emplace(FileKey(path), given + " " + path);
        if (!isNew) {
            throw UsageError(given + " " + path + " would replace " + earlier->second +
                             ": they are the same file; write the output elsewhere");
        }
    }
}

int32_t ParseRegionId(const std::string& option, const std::string& text, int32_t lowest) {
    const std::string range = std::to_string(lowest) + " to " + std::to_string(std::numeric_limits<int32_t>::max());
    const bool negative = !text.empty() && text[0] == '-';
    const std::string::size_type start = negative ? 1 : 0;
    // Catches the empty text and a lone "-", where nothing follows the sign.
    if (text.size() == start || text.find_first_not_of("0123456789", start) != std::string::npos) {
        throw UsageError(option + " " + text + ": not a region id (a whole number from " + range + ")");
    }
    // Leading zeros aside, a number of more than 10 digits is out of range however long: no clamping.
    std::string::size_type first = text.find_first_not_of('0', start);
    std::string digits = first == std::string::npos ? "0" : text.substr(first);
    // Ten digits always fit a long long, so the conversion cannot overflow; 2147483648 has ten
    // digits and is refused by the range test below. The 0 for longer input is a placeholder that
    // the length test discards.
    long long value = digits.size() <= 10 ? std::stoll(digits) * (negative ? -1 : 1) : 0;
    if (digits.size() > 10 || value < lowest || value > std::numeric_limits<int32_t>::max()) {
        throw UsageError(option + " " + text + ": out of range (region ids are " + range + ")");
    }
    return static_cast<int32_t>(value);
}

void CheckOutputPath(const std::string& path) {
    auto refuse = [&](const std::string& reason) { throw OutputError("cannot write " + path + ": " + reason); };
    if (path.empty()) refuse("no file name");
    struct stat status;
    // A failing stat is no error at this point, since the output file need not exist yet.
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) refuse("it is a folder");
    std::string::size_type slash = path.find_last_of('/');
    // "out.svg" is checked in ".", "/out.svg" in "/" and "a/out.svg" in "a".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &status) != 0) refuse(folder + ": " + std::strerror(errno));
    if (!S_ISDIR(status.st_mode)) refuse(folder + ": not a folder");
    if (!FolderIsWritable(folder)) refuse(folder + ": " + std::strerror(errno));
}

void CheckPictureSize(std::size_t regionCount, std::size_t maxNodes, const std::string& option) {
    // Tested before maxNodes because raising --max-nodes cannot lift this limit, so its message
    // does not suggest it. Exactly kLargestPicture regions still pass.
    if (regionCount > kLargestPicture) {
        throw UsageError(option + ": the picture would have " + std::to_string(regionCount) +
                         " regions, more than the " + std::to_string(kLargestPicture) +
                         " that a picture can hold; draw a part with --region ID [--depth K] or --dimension D[,D...]");
    }
    if (regionCount <= maxNodes) return;
    throw UsageError(option + ": the picture would have " + std::to_string(regionCount) +
                     " regions, more than --max-nodes " + std::to_string(maxNodes) +
                     "; draw a part with --region ID [--depth K] or --dimension D[,D...], or raise --max-nodes");
}
