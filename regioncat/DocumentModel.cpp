// Reading a catalog document: the JSON parsed whole, checked against the built-in schema with
// valijson, then its links resolved. Every refusal names the JSON pointer of the first bad value.
#include "DocumentModel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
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

#include "CompressedInput.h"
#include "Progress.h"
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
[[noreturn]] void Refuse(const std::string& path, const std::string& pointer, const std::string& why) {
    constexpr std::size_t kLongestReason = 300;
    throw ModelReadError(ShownText(path) + ": at " + QuotedPointer(pointer) + ": " + ShownExcerpt(why, kLongestReason));
}

std::string ReadText(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) throw ModelReadError(path + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) throw ModelReadError(path + ": not a regular file");
    if (status.st_size == 0) throw ModelReadError(path + ": empty file (0 bytes)");
    if (IsCompressed(path)) return DecompressedText(path);
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ModelReadError(path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw ModelReadError(path + ": cannot read it");
    return std::move(text).str();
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

json Parse(const std::string& path, const std::string& text) {
    try {
        return json::parse(text);
    } catch (const json::exception& error) {
        // Parsed again only to find where: a valid document pays nothing for the pointer.
        ParsePosition position;
        json::sax_parse(text, &position);
        Refuse(path, position.Pointer(), "not JSON: " + ParseMessage(error));
    }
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
std::string Shown(const json& value) {
    if (value.is_object() || value.is_array()) return KindOf(value);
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

void Validate(const std::string& path, const json& document) {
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
        Refuse(path, pointer,
               Shown(*value) + (scalar ? " (" + KindOf(*value) + ")" : "") + ": not a type the schema allows here");
    }
    Refuse(path, pointer, (scalar ? Shown(*value) + ": " : "") + Description(description));
}

std::string RegionPointer(std::size_t index) { return "/regions/" + std::to_string(index); }

// The document's regions as entities, every link resolved to an index. The schema has held, so
// every value read has its type and range.
CatalogSource Resolve(const std::string& path, const json& document) {
    const json& regions = document["regions"];
    CatalogSource source;
    source.ids.reserve(regions.size());
    source.entities.resize(regions.size());
    std::unordered_map<int32_t, std::size_t> indexOf;
    indexOf.reserve(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const json& region = regions[i];
        const std::string at = RegionPointer(i);
        const int32_t id = region["id"].get<int32_t>();
        const std::string idText = std::to_string(id);
        ModelEntity& entity = source.entities[i];
        entity.dimension = region["dimension"].get<int>();
        auto [listed, added] = indexOf.emplace(id, i);
        if (!added) {
            const int firstDimension = source.entities[listed->second].dimension;
            if (firstDimension != entity.dimension) {
                Refuse(path, at + "/dimension",
                       "region " + idText + " has dimension " + std::to_string(entity.dimension) + " here and " +
                           std::to_string(firstDimension) + " at " + RegionPointer(listed->second));
            }
            Refuse(path, at + "/id",
                   "region " + idText + " is listed twice, first at " + RegionPointer(listed->second));
        }
        if (auto name = region.find("name"); name != region.end() && name->get_ref<const std::string&>() != idText) {
            Refuse(path, at + "/name",
                   Shown(*name) + ": the catalog names region " + idText + " \"" + idText +
                       "\" (its id as text); a name of its own goes in entityName");
        }
        if (auto tag = region.find("tag"); tag != region.end()) entity.tag = tag->get<int>();
        if (auto name = region.find("entityName"); name != region.end()) entity.name = name->get<std::string>();
        if (auto groups = region.find("physicalGroups"); groups != region.end()) {
            for (std::size_t g = 0; g < groups->size(); ++g) {
                const json& group = (*groups)[g];
                if (auto dimension = group.find("dimension");
                    dimension != group.end() && dimension->get<int>() != entity.dimension) {
                    Refuse(path, at + "/physicalGroups/" + std::to_string(g) + "/dimension",
                           dimension->dump() + ": a group holds regions of its own dimension, and region " + idText +
                               " has dimension " + std::to_string(entity.dimension));
                }
                auto name = group.find("name");
                entity.physicalGroups.push_back(
                    {group["tag"].get<int>(), name != group.end() ? name->get<std::string>() : std::string()});
            }
        }
        source.ids.push_back(id);
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const json& bounding = regions[i]["boundingRegions"];
        std::vector<std::size_t>& boundary = source.entities[i].boundary;
        boundary.reserve(bounding.size());
        for (std::size_t b = 0; b < bounding.size(); ++b) {
            auto found = indexOf.find(bounding[b].get<int32_t>());
            if (found == indexOf.end()) {
                Refuse(path, RegionPointer(i) + "/boundingRegions/" + std::to_string(b),
                       bounding[b].dump() + " is no region of the document");
            }
            boundary.push_back(found->second);
        }
    }
    return source;
}

}  // namespace

bool IsCatalogDocument(const std::string& compressedOrNot) {
    const std::string path = InnerName(compressedOrNot);
    const std::string kExtension = ".json";
    if (path.size() < kExtension.size()) return false;
    return std::equal(
        kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
        [](char wanted, char given) { return std::tolower(static_cast<unsigned char>(given)) == wanted; });
}

CatalogSource ReadCatalogDocument(const std::string& path, Progress& progress) {
    progress.Begin("reading " + path);
    json document = Parse(path, ReadText(path));
    progress.End();
    progress.Begin("checking the document");
    Validate(path, document);
    CatalogSource source = Resolve(path, document);
    progress.End();
    return source;
}
