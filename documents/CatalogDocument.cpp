// Reading a catalog document: the JSON parsed whole, its numbers made exact for valijson, checked
// against the built-in schema, then its links resolved. Every refusal names the JSON pointer of the
// first bad value.
#include "CatalogDocument.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "OnePassReader.h"
#include "ShownText.h"

namespace {

using nlohmann::json;

// One reference token of a JSON pointer (RFC 6901): "~" as "~0", "/" as "~1".
std::string PointerToken(const std::string& key) {
    std::string token;
    for (char c : key) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

// The message quotes the document (a key, a value, the parser's last token): escaped and cut, so
// that it stays one line that a terminal shows as it is.
[[noreturn]] void Refuse(const std::string& source, const std::string& pointer, const std::string& why) {
    constexpr std::size_t kLongestReason = 300;
    throw DocumentError(ShownText(source) + ": at " + QuotedPointer(pointer) + ": " + ShownExcerpt(why, kLongestReason),
                        false, 0);
}

[[noreturn]] void RefuseFile(const std::string& path, const std::string& why, int error) {
    throw DocumentError(ShownText(path) + ": " + why, true, error);
}

// The file's size, as it stands before it is read.
std::size_t CheckFile(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) RefuseFile(path, std::strerror(errno), errno);
    // Before it is opened: opening a FIFO would wait for a writer.
    if (!S_ISREG(status.st_mode)) RefuseFile(path, "not a regular file", 0);
    if (status.st_size == 0) throw DocumentError(ShownText(path) + ": empty file (0 bytes)", false, 0);
    return static_cast<std::size_t>(status.st_size);
}

// Read into one buffer of the file's size: a stream's copy would hold the text twice at its peak.
std::string ReadText(const std::string& path) {
    const std::size_t size = CheckFile(path);
    std::ifstream file(path, std::ios::binary);
    if (!file) RefuseFile(path, std::strerror(errno), errno);
    std::string text(size, '\0');
    file.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(file.gcount()));
    // A file that grew since: the rest after it.
    if (file) {
        std::ostringstream rest;
        rest << file.rdbuf();
        text += std::move(rest).str();
    }
    if (file.bad()) RefuseFile(path, "cannot read it", 0);
    return text;
}

// nlohmann's message without its "[json.exception.parse_error.101] " prefix.
std::string ParseMessage(const json::exception& error) {
    std::string message = error.what();
    std::string::size_type end = message.rfind("] ", message.find(' '));
    return end == std::string::npos ? message : message.substr(end + 2);
}

// Follows where a parse stands, so that a parse error can name the pointer of the value it is in:
// the element or member being read, or the array or object when it fails between them.
class ParsePosition : public nlohmann::json_sax<json> {
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        levels.push_back({false, 0, "", false});
        return true;
    }
    bool key(string_t& key) override {
        levels.back().key = key;
        levels.back().keyed = true;
        return true;
    }
    bool end_object() override {
        levels.pop_back();
        return Value();
    }
    bool start_array(std::size_t) override {
        levels.push_back({true, 0, "", false});
        return true;
    }
    bool end_array() override {
        levels.pop_back();
        return Value();
    }
    bool parse_error(std::size_t, const std::string&, const json::exception&) override { return false; }

    std::string Pointer() const {
        std::string pointer;
        for (const Level& level : levels) {
            if (level.array) {
                pointer += "/" + std::to_string(level.next);
            } else if (level.keyed) {
                pointer += "/" + PointerToken(level.key);
            } else {
                break;
            }
        }
        return pointer;
    }

private:
    struct Level {
        bool array;
        std::size_t next;  // in an array: the index of the element being read
        std::string key;   // in an object: the member being read, when keyed
        bool keyed;
    };

    bool Value() {
        if (!levels.empty()) {
            if (levels.back().array) {
                ++levels.back().next;
            } else {
                levels.back().keyed = false;
            }
        }
        return true;
    }

    std::vector<Level> levels;
};

json Parse(const std::string& source, std::string_view text) {
    try {
        return json::parse(text);
    } catch (const json::exception& error) {
        // Parsed again only to find where: a valid document pays nothing for the pointer.
        ParsePosition position;
        json::sax_parse(text, &position);
        if (error.id == 406) {
            // A number beyond a double's range: no reader holds it, wherever it stands.
            Refuse(source, position.Pointer(),
                   "a number beyond the range of a double (about -1.8e308 to 1.8e308): " + ParseMessage(error));
        }
        Refuse(source, position.Pointer(), "not JSON: " + ParseMessage(error));
    }
}

// Deeper than this, a document is refused: what reads it further (the schema's checks, a region's
// data handed on as text) recurses once a level.
constexpr int kDeepestNesting = 512;

// The values as found, shown in messages, where the document holds a stand-in for valijson.
using FoundNumbers = std::unordered_map<const json*, std::string>;
// The strings that hold a NUL, as they are: valijson measures a string's length up to its first NUL
// (an entityName "\u0000" would be empty to it), so it sees each NUL as a space until it is done.
using NulStrings = std::vector<std::pair<json*, std::string>>;

// Every number that JSON Schema counts as an integer made one for valijson, whose nlohmann adapter
// reads an integer type alone as an integer, and unsigned values as signed (2^64 - 1 as -1). An
// integral number (1.0, 1e2, 1e-400 as 0) within 64 bits becomes that integer; one beyond them is
// clamped to the nearest 64-bit signed value, which keeps its verdict against every bound within 64
// bits (all of the schema's), and its text is kept in `found` for messages. A region's data is left as
// it is. Strings with a NUL go to `nulStrings`. False, with `pointer` set, when nested deeper than
// kDeepestNesting.
bool PrepareForValijson(json& value, int depth, bool inData, FoundNumbers& found, NulStrings& nulStrings,
                        std::string& pointer) {
    if (depth > kDeepestNesting) return false;
    if (value.is_object()) {
        for (auto member = value.begin(); member != value.end(); ++member) {
            const bool data = inData || (depth == 3 && member.key() == "data");
            if (!PrepareForValijson(member.value(), depth + 1, data, found, nulStrings, pointer)) {
                pointer = "/" + PointerToken(member.key()) + pointer;
                return false;
            }
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!PrepareForValijson(value[i], depth + 1, inData, found, nulStrings, pointer)) {
                pointer = "/" + std::to_string(i) + pointer;
                return false;
            }
        }
    } else if (value.is_string() && !inData) {
        std::string& text = value.get_ref<std::string&>();
        if (text.find('\0') != std::string::npos) {
            found[&value] = value.dump(-1, ' ', false, json::error_handler_t::replace);
            nulStrings.emplace_back(&value, text);
            std::replace(text.begin(), text.end(), '\0', ' ');
        }
    } else if (!inData) {
        constexpr double kTwoTo63 = 9223372036854775808.0;
        if (value.is_number_float()) {
            const double number = value.get<double>();
            if (number != std::floor(number)) return true;
            if (number >= -kTwoTo63 && number < kTwoTo63) {
                value = static_cast<int64_t>(number);
            } else {
                found[&value] = value.dump();
                value = number < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
            }
        } else if (value.is_number_unsigned() &&
                   value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            found[&value] = value.dump();
            value = std::numeric_limits<int64_t>::max();
        }
    }
    return true;
}

const valijson::Schema& CatalogSchema() {
    struct Parsed {
        valijson::Schema schema;
        Parsed() {
            json document = json::parse(kCatalogSchema);
            valijson::adapters::NlohmannJsonAdapter adapter(document);
            valijson::SchemaParser().populateSchema(adapter, schema);
        }
    };
    static const Parsed parsed;
    return parsed.schema;
}

std::string KindOf(const json& value) {
    switch (value.type()) {
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "an array";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::null:
            return "null";
        case json::value_t::number_float:
            return "a number with a fraction or an exponent";
        default:
            return "an integer";
    }
}

// A value for a message: a scalar as JSON text (a long string shortened), a container by its kind,
// never dumped whole (it may be nested too deep to dump).
std::string Shown(const json& value, const FoundNumbers& found) {
    if (value.is_object() || value.is_array()) return KindOf(value);
    if (auto number = found.find(&value); number != found.end()) return number->second;
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return text.size() <= 40 ? text : text.substr(0, 36) + "...\"";
}

// valijson's description as the rest of one line: its numbers' ".000000" dropped, lower case first.
std::string Description(std::string text) {
    for (std::string::size_type zeros = text.find(".000000"); zeros != std::string::npos; zeros = text.find(".000000"))
        text.erase(zeros, 7);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

void Validate(const std::string& path, const json& document, const FoundNumbers& found) {
    valijson::Validator validator;
    valijson::adapters::NlohmannJsonAdapter adapter(document);
    // Without results valijson stops at the first violation; the second pass tells where.
    if (validator.validate(CatalogSchema(), adapter, nullptr)) return;
    valijson::ValidationResults results;
    validator.validate(CatalogSchema(), adapter, &results);
    valijson::ValidationResults::Error first;
    if (!results.popError(first)) Refuse(path, "", "does not match the catalog document schema");
    // The context names each step as "[key]" or "[index]" after "<root>"; the document tells which.
    std::string pointer;
    const json* value = &document;
    for (std::size_t step = 1; step < first.context.size(); ++step) {
        const std::string& part = first.context[step];
        std::string token = part.size() >= 2 ? part.substr(1, part.size() - 2) : part;
        pointer += "/" + PointerToken(token);
        if (value == nullptr) continue;
        if (value->is_array() && !token.empty() && token.find_first_not_of("0123456789") == std::string::npos &&
            std::stoull(token) < value->size()) {
            value = &(*value)[std::stoull(token)];
        } else if (value->is_object() && value->contains(token)) {
            value = &(*value)[token];
        } else {
            value = nullptr;
        }
    }
    std::string description = first.description;
    if (!description.empty() && description.back() == '.') description.pop_back();
    const bool scalar = value != nullptr && !value->is_object() && !value->is_array();
    const std::string unknownProperty = "Object contains a property that could not be validated";
    std::string::size_type named = description.rfind(": '");
    if (description.rfind(unknownProperty, 0) == 0 && named != std::string::npos && description.back() == '\'') {
        // "...: 'name'": the pointer goes to the property itself.
        Refuse(path, pointer + "/" + PointerToken(description.substr(named + 3, description.size() - named - 4)),
               "no such property here in a catalog document");
    }
    if (value != nullptr && description.rfind("Value type not permitted", 0) == 0) {
        Refuse(
            path, pointer,
            Shown(*value, found) + (scalar ? " (" + KindOf(*value) + ")" : "") + ": not a type the schema allows here");
    }
    Refuse(path, pointer, (scalar ? Shown(*value, found) + ": " : "") + Description(description));
}

std::string RegionPointer(std::size_t index) { return "/regions/" + std::to_string(index); }

// The document's regions, every link resolved to a position. The schema has held, so every value
// read has its type and range.
CatalogDocument Resolve(const std::string& source, const json& document) {
    const json& regions = document["regions"];
    const std::size_t count = regions.size();
    CatalogDocument read;
    read.ids.reserve(count);
    read.dimensions.reserve(count);
    read.tags.resize(count);
    read.entityNames.resize(count);
    read.groups.resize(count);
    std::unordered_map<int32_t, std::size_t> indexOf;
    indexOf.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const json& region = regions[i];
        const std::string at = RegionPointer(i);
        const int32_t id = region["id"].get<int32_t>();
        const std::string idText = std::to_string(id);
        const int dimension = region["dimension"].get<int>();
        auto [listed, added] = indexOf.emplace(id, i);
        if (!added) {
            const int firstDimension = read.dimensions[listed->second];
            if (firstDimension != dimension) {
                Refuse(source, at + "/dimension",
                       "region " + idText + " has dimension " + std::to_string(dimension) + " here and " +
                           std::to_string(firstDimension) + " at " + RegionPointer(listed->second));
            }
            Refuse(source, at + "/id",
                   "region " + idText + " is listed twice, first at " + RegionPointer(listed->second));
        }
        if (auto name = region.find("name"); name != region.end() && name->get_ref<const std::string&>() != idText) {
            Refuse(source, at + "/name",
                   Shown(*name, {}) + ": the catalog names region " + idText + " \"" + idText +
                       "\" (its id as text); a name of its own goes in entityName");
        }
        if (auto tag = region.find("tag"); tag != region.end()) read.tags[i] = tag->get<int32_t>();
        if (auto name = region.find("entityName"); name != region.end()) read.entityNames[i] = name->get<std::string>();
        if (auto groups = region.find("physicalGroups"); groups != region.end()) {
            for (std::size_t g = 0; g < groups->size(); ++g) {
                const json& group = (*groups)[g];
                if (auto groupDimension = group.find("dimension");
                    groupDimension != group.end() && groupDimension->get<int>() != dimension) {
                    Refuse(source, at + "/physicalGroups/" + std::to_string(g) + "/dimension",
                           groupDimension->dump() + ": a group holds regions of its own dimension, and region " +
                               idText + " has dimension " + std::to_string(dimension));
                }
                auto name = group.find("name");
                read.groups[i].push_back(
                    {group["tag"].get<int32_t>(), name != group.end() ? name->get<std::string>() : std::string()});
            }
        }
        if (auto data = region.find("data"); data != region.end() && !data->is_null()) read.withData.push_back(i);
        read.ids.push_back(id);
        read.dimensions.push_back(dimension);
    }
    read.boundOffsets.reserve(count + 1);
    read.boundOffsets.push_back(0);
    for (std::size_t i = 0; i < count; ++i) {
        const json& bounding = regions[i]["boundingRegions"];
        for (std::size_t b = 0; b < bounding.size(); ++b) {
            auto found = indexOf.find(bounding[b].get<int32_t>());
            if (found == indexOf.end()) {
                Refuse(source, RegionPointer(i) + "/boundingRegions/" + std::to_string(b),
                       bounding[b].dump() + " is no region of the document");
            }
            read.boundIndices.push_back(found->second);
        }
        read.boundOffsets.push_back(read.boundIndices.size());
    }
    return read;
}

}  // namespace

CatalogDocument ReadCatalogDocumentText(std::string_view text, const std::string& source) {
    if (const OnePassSchema* schema = BuiltInOnePassSchema()) {
        if (std::optional<CatalogDocument> read = ReadInOnePass(*schema, text)) return std::move(*read);
    }
    return ReadCatalogDocumentTextWithDom(text, source);
}

CatalogDocument ReadCatalogDocumentTextWithDom(std::string_view text, const std::string& source) {
    json document = Parse(source, text);
    FoundNumbers found;
    NulStrings nulStrings;
    std::string pointer;
    if (!PrepareForValijson(document, 1, false, found, nulStrings, pointer)) {
        Refuse(source, pointer, "nested deeper than " + std::to_string(kDeepestNesting) + " levels");
    }
    Validate(source, document, found);
    for (auto& [value, text] : nulStrings) *value = std::move(text);
    return Resolve(source, document);
}

void CheckCatalogDocumentFile(const std::string& path) { CheckFile(path); }

CatalogDocument ReadCatalogDocumentFile(const std::string& path) {
    return ReadCatalogDocumentText(ReadText(path), path);
}
