// The checks made before any model is read.
#include "InputChecks.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "SystemCalls.h"

int32_t ParseRegionId(const std::string& option, const std::string& text, int32_t lowest) {
    const std::string range = std::to_string(lowest) + " to " + std::to_string(std::numeric_limits<int32_t>::max());
    const bool negative = !text.empty() && text[0] == '-';
    const std::string::size_type start = negative ? 1 : 0;
    if (text.size() == start || text.find_first_not_of("0123456789", start) != std::string::npos) {
        throw UsageError(option + " " + text + ": not a region id (a whole number from " + range + ")");
    }
    // Leading zeros aside, a number of more than 10 digits is out of range however long: no clamping.
    std::string::size_type first = text.find_first_not_of('0', start);
    std::string digits = first == std::string::npos ? "0" : text.substr(first);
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
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) refuse("it is a folder");
    std::string::size_type slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &status) != 0) refuse(folder + ": " + std::strerror(errno));
    if (!S_ISDIR(status.st_mode)) refuse(folder + ": not a folder");
    if (!FolderIsWritable(folder)) refuse(folder + ": " + std::strerror(errno));
}

void CheckPictureSize(std::size_t regionCount, std::size_t maxNodes, const std::string& option) {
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
