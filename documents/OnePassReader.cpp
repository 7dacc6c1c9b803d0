// The one-pass reading: a scanner over the text that checks each value against its compiled schema
// node as it reads it, and gives up (answers false all the way up) at the first doubt.
#include "OnePassReader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Utf8.h"

namespace {

// What a value's place in a document stands for, where the reader keeps it.
enum class Role : uint8_t {
    None,
    // Makes Object clear `region` at the opening brace and call KeepRegion at the closing one.
    Region,
    Id,
    Dimension,
    Tag,
    // Compared with the id in KeepRegion and then dropped: CatalogDocument has no field for it.
    Name,
    EntityName,
    BoundingList,
    // Appended to boundIndices as an id, which Resolve later replaces by a position.
    BoundingId,
    Group,
    GroupDimension,
    GroupTag,
    GroupName,
    // Of the value itself only whether it is null is recorded.
    Data,
};

// One bit a JSON type, so that a schema's list of types is a mask and the check of a value a
// single AND. kAnyType is the sum of the seven bits.
enum TypeBit : unsigned {
    kObject = 1,
    kArray = 2,
    kString = 4,
    kInteger = 8,
    kNumber = 16,
    kBoolean = 32,
    kNull = 64,
    kAnyType = 127,
};

constexpr int kNoNode = -1;  // the empty schema: anything

// An edge of the schema graph: `node` is an index into OnePassSchema::nodes, or kNoNode. The role
// sits on the edge because several properties may lead to one shared definition, while each means
// something else to the reader.
struct Property {
    std::string name;
    int node;
    Role role;
};

struct SchemaNode {
    unsigned types = kAnyType;
    std::vector<Property> properties;  // at most 64: each is one bit of a mask
    // Object gathers the same bits as it meets keys and compares the two masks at the closing
    // brace.
    uint64_t required = 0;             // bits of `properties`
    bool otherProperties = true;
    int otherNode = kNoNode;
    int items = kNoNode;
    // Given to each element of an array read against this node; GiveRoles sets it after
    // compilation.
    Role itemRole = Role::None;
    int64_t minimum = std::numeric_limits<int64_t>::min();
    int64_t maximum = std::numeric_limits<int64_t>::max();
    // Counted in code points, not bytes.
    std::size_t minLength = 0;
    int references = 0;  // the edges that lead here
};

}  // namespace

// Nodes refer to one another by index, since the vector moves its elements as it grows during
// compilation. Once GiveRoles is done the schema is only read, so one instance serves any number
// of passes.
struct OnePassSchema {
    std::vector<SchemaNode> nodes;
    int root = kNoNode;
};

namespace {

using nlohmann::json;

// Compiles a JSON Schema's nodes; false on anything the pass does not check.
class SchemaCompiler {
public:
    // Keeps a reference: the parsed schema has to outlive the compiler, though not the compiled
    // nodes, which hold copies of the names.
    explicit SchemaCompiler(const json& document) : document(document) {}

    bool Compile(OnePassSchema& schema) {
        out = &schema;
        if (!document.is_object()) return false;
        if (auto defs = document.find("$defs"); defs != document.end() && !defs->is_object()) return false;
        schema.root = Node(document, true);
        return schema.root != kInvalid;
    }

private:
    // Told apart from kNoNode, which accepts any value: mixing up the two would turn a keyword the
    // pass cannot check into no check at all.
    static constexpr int kInvalid = -2;

    static bool Annotation(const std::string& keyword) {
        return keyword == "$schema" || keyword == "$id" || keyword == "title" || keyword == "description";
    }

    static bool Integer(const json& value, int64_t& number) {
        if (!value.is_number_integer()) return false;
        // A larger unsigned value would change its sign in the conversion to int64_t below.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
        number = value.get<int64_t>();
        return true;
    }

    static bool Types(const json& value, unsigned& types) {
        const auto bit = [](const json& name) -> unsigned {
            if (!name.is_string()) return 0;
            static const std::pair<const char*, unsigned> kNames[] = {
                {"object", kObject}, {"array", kArray},     {"string", kString}, {"integer", kInteger},
                {"number", kNumber}, {"boolean", kBoolean}, {"null", kNull}};
            for (const auto& [text, type] : kNames)
                if (name == text) return type;
            return 0;
        };
        // An unknown type name gives 0 and refuses the schema. The list ["integer", "null"] gives
        // 8 | 64 = 72.
        types = 0;
        if (value.is_string()) {
            types = bit(value);
            return types != 0;
        }
        if (!value.is_array() || value.empty()) return false;
        for (const json& name : value) {
            const unsigned type = bit(name);
            if (type == 0) return false;
            types |= type;
        }
        return true;
    }

    // A schema's node: the empty schema is kNoNode, a $ref the node of its definition.
    int Node(const json& schema, bool root = false) {
        // A schema written as true or false stops here too; the one boolean that is understood is
        // that of additionalProperties, which is handled at its keyword.
        if (!schema.is_object()) return kInvalid;
        if (auto reference = schema.find("$ref"); reference != schema.end()) {
            // A constraint beside $ref would have to hold together with the definition's own, and
            // a node shared by all references cannot carry it. Annotations restrict nothing and
            // may stay.
            for (auto& [keyword, value] : schema.items())
                if (keyword != "$ref" && !Annotation(keyword)) return kInvalid;
            return Definition(*reference);
        }
        bool constrained = false;
        for (auto& [keyword, value] : schema.items())
            if (!Annotation(keyword) && !(root && keyword == "$defs")) constrained = true;
        if (!constrained) return kNoNode;
        // The slot is taken before the children are compiled, but the node is built in a local
        // variable: each child may grow `nodes`, which would leave a reference into the vector
        // dangling.
        const int index = static_cast<int>(out->nodes.size());
        out->nodes.emplace_back();
        SchemaNode node;
        // Names are collected first and turned into bits after the loop, so that the result does
        // not depend on whether "required" or "properties" comes first.
        std::vector<std::string> required;
        for (auto& [keyword, value] : schema.items()) {
            if (Annotation(keyword) || (root && keyword == "$defs")) continue;
            if (keyword == "type") {
                if (!Types(value, node.types)) return kInvalid;
                // An integer is a number: a number allowed allows them all.
                if (node.types & kNumber) node.types |= kInteger;
            } else if (keyword == "properties") {
                // More than 64 properties would not fit the uint64_t masks `required` and `seen`.
                if (!value.is_object() || value.size() > 64) return kInvalid;
                for (auto& [name, property] : value.items()) {
                    const int child = Edge(property);
                    if (child == kInvalid) return kInvalid;
                    node.properties.push_back({name, child, Role::None});
                }
            } else if (keyword == "required") {
                if (!value.is_array()) return kInvalid;
                for (const json& name : value) {
                    if (!name.is_string()) return kInvalid;
                    required.push_back(name.get<std::string>());
                }
            } else if (keyword == "additionalProperties") {
                if (value.is_boolean()) {
                    node.otherProperties = value.get<bool>();
                } else {
                    node.otherNode = Edge(value);
                    if (node.otherNode == kInvalid) return kInvalid;
                }
            } else if (keyword == "items") {
                node.items = Edge(value);
                if (node.items == kInvalid) return kInvalid;
            } else if (keyword == "minimum") {
                if (!Integer(value, node.minimum)) return kInvalid;
            } else if (keyword == "maximum") {
                if (!Integer(value, node.maximum)) return kInvalid;
            } else if (keyword == "minLength") {
                int64_t length;
                if (!Integer(value, length) || length < 0) return kInvalid;
                node.minLength = static_cast<std::size_t>(length);
            } else {
                return kInvalid;
            }
        }
        // A required name that no property lists is checked by the full reader alone.
        for (const std::string& name : required) {
            std::size_t bit = 0;
            while (bit < node.properties.size() && node.properties[bit].name != name) ++bit;
            if (bit == node.properties.size()) return kInvalid;
            // The bit is the property's position in the list: with the properties dimension, id
            // and tag in that order, a required id sets 1 << 1 = 2.
            node.required |= uint64_t{1} << bit;
        }
        out->nodes[static_cast<std::size_t>(index)] = std::move(node);
        return index;
    }

    // A node reached from another's keyword, counted so that a role is only ever given to one place.
    int Edge(const json& schema) {
        const int node = Node(schema);
        // kNoNode and kInvalid are negative and have no slot to count in. A definition used by two
        // properties ends with 2 references, which nodeAt in GiveRoles turns down.
        if (node >= 0) ++out->nodes[static_cast<std::size_t>(node)].references;
        return node;
    }

    int Definition(const json& reference) {
        const std::string prefix = "#/$defs/";
        if (!reference.is_string()) return kInvalid;
        const std::string& text = reference.get_ref<const std::string&>();
        if (text.rfind(prefix, 0) != 0) return kInvalid;
        const std::string name = text.substr(prefix.size());
        // A definition is compiled once and its node shared by its references. While it is still
        // being compiled the entry says kInvalid, which ends the recursion of a definition that
        // contains itself and refuses the schema.
        if (auto compiled = definitions.find(name); compiled != definitions.end()) return compiled->second;
        auto defs = document.find("$defs");
        // A name with "/" or "~" would be a pointer's escapes: not read here.
        if (defs == document.end() || name.find_first_of("/~") != std::string::npos || !defs->contains(name))
            return kInvalid;
        // Marked while compiled: a definition that refers to itself is left to the full reader.
        definitions[name] = kInvalid;
        // Indexing a const object by a key it lacks is undefined in nlohmann-json, so the contains
        // check above has to come first.
        const int node = Node((*defs)[name]);
        definitions[name] = node;
        return node;
    }

    const json& document;
    OnePassSchema* out = nullptr;
    std::unordered_map<std::string, int> definitions;
};

// The roles of a catalog document's members, on the edges that lead to them; false when the schema
// does not describe them, or describes a node with roles as reached from two places.
bool GiveRoles(OnePassSchema& schema) {
    // Null for the empty schema and for a node with more than one edge leading to it: a role
    // written into a shared node would also take effect at its other places, and values from there
    // would be kept as if they belonged to a region. The pointers stay valid because no node is
    // added any more.
    const auto nodeAt = [&](int index) -> SchemaNode* {
        if (index < 0) return nullptr;
        SchemaNode& node = schema.nodes[static_cast<std::size_t>(index)];
        return node.references <= 1 ? &node : nullptr;
    };
    const auto property = [](SchemaNode* node, const char* name) -> Property* {
        if (node == nullptr) return nullptr;
        for (Property& each : node->properties)
            if (each.name == name) return &each;
        return nullptr;
    };
    SchemaNode* root = schema.root >= 0 ? &schema.nodes[static_cast<std::size_t>(schema.root)] : nullptr;
    Property* regions = property(root, "regions");
    SchemaNode* regionList = regions ? nodeAt(regions->node) : nullptr;
    if (regionList == nullptr) return false;
    regionList->itemRole = Role::Region;
    SchemaNode* region = nodeAt(regionList->items);
    const std::pair<const char*, Role> kRegionMembers[] = {
        {"id", Role::Id},     {"dimension", Role::Dimension},   {"tag", Role::Tag},
        {"name", Role::Name}, {"entityName", Role::EntityName}, {"data", Role::Data}};
    for (const auto& [name, role] : kRegionMembers) {
        // A member the schema does not list is passed over here: without its edge there is nothing
        // to mark, and KeepRegion still asks for the members it cannot do without.
        if (Property* member = property(region, name)) member->role = role;
    }
    if (Property* bounding = property(region, "boundingRegions")) {
        SchemaNode* list = nodeAt(bounding->node);
        // Without a list node of its own there is nowhere to put the element role, and the
        // bounding ids would be read but not collected. Refusing leaves documents to the full
        // reader.
        if (list == nullptr) return false;
        bounding->role = Role::BoundingList;
        list->itemRole = Role::BoundingId;
    }
    if (Property* groups = property(region, "physicalGroups")) {
        SchemaNode* list = nodeAt(groups->node);
        if (list == nullptr) return false;
        list->itemRole = Role::Group;
        SchemaNode* group = nodeAt(list->items);
        const std::pair<const char*, Role> kGroupMembers[] = {
            {"dimension", Role::GroupDimension}, {"tag", Role::GroupTag}, {"name", Role::GroupName}};
        for (const auto& [name, role] : kGroupMembers) {
            if (Property* member = property(group, name)) member->role = role;
        }
    }
    // Null when the regions' items have no schema or share theirs; none of the member roles were
    // given then.
    return region != nullptr;
}

// Deeper than this the pass gives up: the full reader has the limit and its message, and the
// pass's recursion stays shallow.
constexpr int kDeepestInOnePass = 256;

// The shortest text a region of a catalog document takes.
constexpr std::string_view kShortestRegion = R"({"id":0,"dimension":0,"boundingRegions":[]})";

// A value's scalar as the pass read it.
struct Scalar {
    // Stays 0 for strings and literals.
    int64_t integer = 0;
    // Points into the document's text or into Pass::decoded, and in the latter case is overwritten
    // by the next string read. Keep copies what it needs at once.
    std::string_view text;
};

// A recursive descent that serves for one Read. `at` moves forward only, and each function
// returning false leaves the output half filled, so the caller has to discard both. Value chooses
// by the first character, Object and Array call it back for what they contain, and Keep and
// KeepRegion move the results into the output.
class Pass {
public:
    Pass(const OnePassSchema& schema, std::string_view text)
        : schema(schema), at(text.data()), end(text.data() + text.size()) {}

    bool Read(CatalogDocument& read) {
        out = &read;
        // Room for as many regions as the text could hold: a vector that doubles would copy each
        // region's values again and touch twice the memory, and room never used is never touched.
        const std::size_t mostRegions = static_cast<std::size_t>(end - at) / kShortestRegion.size() + 1;
        read.ids.reserve(mostRegions);
        read.dimensions.reserve(mostRegions);
        read.tags.reserve(mostRegions);
        read.entityNames.reserve(mostRegions);
        read.groups.reserve(mostRegions);
        read.boundOffsets.reserve(mostRegions + 1);
        // The leading 0 makes boundOffsets one longer than ids, so that region i has its end at i
        // + 1 without a special case for the last.
        read.boundOffsets.push_back(0);
        SkipSpace();
        if (!Value(schema.root, Role::None, 1)) return false;
        SkipSpace();
        // Anything but white space after the top value fails. Links are resolved last because a
        // region may be bounded by one that is listed after it.
        return at == end && Resolve();
    }

private:
    // The dimension is kept aside until the region ends: physicalGroups may come before the
    // region's own "dimension", which it has to equal.
    struct GroupRead {
        DocumentGroup group;
        bool dimensionGiven;
        int dimension;
    };

    // What is known of the region being read. JSON members come in any order, so the flags tell at
    // the closing brace which were there; an id of 0 alone would not tell a given id from a
    // missing one.
    struct RegionRead {
        bool idGiven, dimensionGiven, boundingGiven, nameGiven;
        int32_t id;
        int dimension;
        std::optional<int32_t> tag;
        std::string name, entityName;
        std::vector<GroupRead> groups;
        bool data;
    };

    void SkipSpace() {
        while (at != end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) ++at;
    }

    bool Take(char wanted) {
        if (at == end || *at != wanted) return false;
        ++at;
        return true;
    }

    const SchemaNode* NodeOf(int index) const {
        return index >= 0 ? &schema.nodes[static_cast<std::size_t>(index)] : nullptr;
    }

    // `node` kNoNode is the empty schema; `inData` a region's data, which the reader keeps as text.
    bool Value(int nodeIndex, Role role, int depth, bool inData = false) {
        const SchemaNode* node = NodeOf(nodeIndex);
        const unsigned types = node ? node->types : kAnyType;
        if (at == end) return false;
        if (role == Role::Data) {
            // Looking at one character is enough: if it is 'n', the value either proves to be the
            // literal null or the whole pass fails.
            region.data = *at != 'n';  // anything but null, which the literal's check makes sure of
            inData = true;
        }
        Scalar scalar;
        switch (*at) {
            case '{':
                // The top value has depth 1 and each level adds 1, so containers down to depth 256
                // are read and one at 257 ends the pass.
                if (!(types & kObject) || depth > kDeepestInOnePass) return false;
                return Object(node, role, depth, inData);
            case '[':
                if (!(types & kArray) || depth > kDeepestInOnePass || !Array(node, depth, inData)) return false;
                if (role == Role::BoundingList) region.boundingGiven = true;
                return true;
            case '"': {
                if (!(types & kString) || !String(scalar.text)) return false;
                // The length is that of the decoded string: an é takes two bytes and counts as
                // one, as does a character written as an escape.
                if (node && node->minLength > 0 && CodePoints(scalar.text) < node->minLength) return false;
                break;
            }
            case 't':
                if (!(types & kBoolean) || !Literal("true")) return false;
                break;
            case 'f':
                if (!(types & kBoolean) || !Literal("false")) return false;
                break;
            case 'n':
                if (!(types & kNull) || !Literal("null")) return false;
                break;
            default:
                // Inside data that has no schema any number passes, since its value is not used.
                // Data with a schema of its own goes through the integer check below.
                if (inData && node == nullptr) return AnyNumber();
                // A fraction is not read here even where the schema allows any number: 1.5 makes
                // PlainInteger fail, and the document goes to the full reader.
                if (!(types & kInteger) || !PlainInteger(scalar.integer)) return false;
                if (node && (scalar.integer < node->minimum || scalar.integer > node->maximum)) return false;
                break;
        }
        return Keep(role, scalar);
    }

    bool Literal(std::string_view word) {
        // The length comes first, so that the comparison does not read beyond the end of the text.
        if (static_cast<std::size_t>(end - at) < word.size() || std::string_view(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }

    // -?(0|[1-9][0-9]*) with neither fraction nor exponent, and few enough digits to be exact.
    bool PlainInteger(int64_t& value) {
        const bool negative = Take('-');
        const char* first = at;
        // A very long run of digits wraps around, which is defined for an unsigned type, and is
        // turned down by its length afterwards. 18 digits reach at most 999999999999999999, below
        // the int64_t maximum, so the conversion and the negation are exact.
        uint64_t magnitude = 0;
        while (at != end && *at >= '0' && *at <= '9') magnitude = magnitude * 10 + static_cast<uint64_t>(*at++ - '0');
        const std::ptrdiff_t digits = at - first;
        if (digits == 0 || digits > 18 || (digits > 1 && *first == '0')) return false;
        if (at != end && (*at == '.' || *at == 'e' || *at == 'E')) return false;
        if (negative && magnitude == 0) return false;  // -0: left to the full reader
        value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        return true;
    }

    // A number of a region's data, which the reader keeps as text: any JSON number that no double
    // reader overflows on, so neither an exponent nor hundreds of digits.
    bool AnyNumber() {
        Take('-');
        const char* first = at;
        while (at != end && *at >= '0' && *at <= '9') ++at;
        const std::ptrdiff_t digits = at - first;
        // 300 digits stay below the largest double, about 1.8e308.
        if (digits == 0 || digits > 300 || (digits > 1 && *first == '0')) return false;
        if (Take('.')) {
            const char* fraction = at;
            while (at != end && *at >= '0' && *at <= '9') ++at;
            if (at == fraction) return false;
        }
        // Whatever else follows is judged by the caller, which expects a comma, a closing bracket
        // or the end.
        return at == end || (*at != 'e' && *at != 'E');
    }

    static std::size_t CodePoints(std::string_view text) {
        std::size_t count = 0;
        // Continuation bytes have the form 10xxxxxx; the others each begin a character. This holds
        // because String has already refused malformed UTF-8.
        for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return count;
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool Escaped(uint32_t& unit) {
        // Four characters have to be left before the loop reads them unchecked. The digits 00e9
        // build up as 0, 0, 0xE and 0xE9.
        if (end - at < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = Hex(*at++);
            if (digit < 0) return false;
            unit = unit << 4 | static_cast<uint32_t>(digit);
        }
        return true;
    }

    // A string's value: a view of the text when it has no escape, else decoded into `decoded`, which
    // lives until the next string. Gives up on a NUL, a lone surrogate, a control character and bytes
    // that are no UTF-8.
    bool String(std::string_view& value) {
        // Both callers have seen the opening quote at `at`; it is stepped over unchecked.
        ++at;
        const char* start = at;
        // The common case: plain ASCII up to the closing quote is returned as a view without
        // copying. An escape, a byte from 0x80 up or a control character ends this loop and leaves
        // the rest to the slower one.
        while (at != end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20 &&
               static_cast<unsigned char>(*at) < 0x80)
            ++at;
        if (at != end && *at == '"') {
            value = std::string_view(start, static_cast<std::size_t>(at - start));
            ++at;
            return true;
        }
        // Starts with the part already scanned. Reusing one member string keeps its capacity from
        // string to string.
        decoded.assign(start, at);
        while (at != end) {
            const unsigned char c = static_cast<unsigned char>(*at);
            if (c == '"') {
                ++at;
                value = decoded;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                uint32_t codePoint;
                const std::size_t length =
                    Utf8SequenceAt(std::string_view(at, static_cast<std::size_t>(end - at)), 0, codePoint);
                if (length == 0) return false;
                decoded.append(at, length);
                at += length;
                continue;
            }
            if (c != '\\') {
                decoded += static_cast<char>(c);
                ++at;
                continue;
            }
            if (++at == end) return false;
            const char kind = *at++;
            switch (kind) {
                case '"':
                case '\\':
                case '/':
                    decoded += kind;
                    break;
                case 'b':
                    decoded += '\b';
                    break;
                case 'f':
                    decoded += '\f';
                    break;
                case 'n':
                    decoded += '\n';
                    break;
                case 'r':
                    decoded += '\r';
                    break;
                case 't':
                    decoded += '\t';
                    break;
                case 'u': {
                    uint32_t unit;
                    if (!Escaped(unit) || unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        uint32_t low;
                        if (!Take('\\') || !Take('u') || !Escaped(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(decoded, unit);
                    break;
                }
                default:
                    return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    bool Object(const SchemaNode* node, Role role, int depth, bool inData) {
        ++at;
        // Cleared at the start, so that a member the last region had, such as its tag, does not
        // carry over to one without it.
        if (role == Role::Region) region = RegionRead{};
        if (role == Role::Group) group = GroupRead{{0, std::string()}, false, 0};
        uint64_t seen = 0;
        SkipSpace();
        if (!Take('}')) {
            do {
                SkipSpace();
                std::string_view key;
                // Requiring a quote after each comma also refuses a trailing one, as in {"id":1,}.
                if (at == end || *at != '"' || !String(key)) return false;
                SkipSpace();
                if (!Take(':')) return false;
                SkipSpace();
                int child = kNoNode;
                Role childRole = Role::None;
                if (node != nullptr) {
                    std::size_t bit = 0;
                    while (bit < node->properties.size() && node->properties[bit].name != key) ++bit;
                    if (bit < node->properties.size()) {
                        // A key given twice: the full reader keeps the last, and tells of none.
                        if (seen & (uint64_t{1} << bit)) return false;
                        seen |= uint64_t{1} << bit;
                        child = node->properties[bit].node;
                        childRole = node->properties[bit].role;
                    } else if (!node->otherProperties) {
                        return false;
                    } else {
                        child = node->otherNode;
                    }
                }
                if (!Value(child, childRole, depth + 1, inData)) return false;
                SkipSpace();
            } while (Take(','));
            if (!Take('}')) return false;
        }
        // With required 0b101 and seen 0b011 the AND gives 0b001, which differs from 0b101: the
        // property of bit 2 is missing.
        if (node != nullptr && (seen & node->required) != node->required) return false;
        if (role == Role::Region) return KeepRegion();
        // The group joins its region here, and is checked against it once the region is complete.
        if (role == Role::Group) region.groups.push_back(std::move(group));
        return true;
    }

    bool Array(const SchemaNode* node, int depth, bool inData) {
        ++at;
        const int items = node ? node->items : kNoNode;
        const Role role = node ? node->itemRole : Role::None;
        SkipSpace();
        if (Take(']')) return true;
        do {
            SkipSpace();
            // A trailing comma fails here: Value finds the closing bracket, takes it for a number
            // and gets no digits.
            if (!Value(items, role, depth + 1, inData)) return false;
            SkipSpace();
        } while (Take(','));
        return Take(']');
    }

    static bool Int32(int64_t value) {
        return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
    }

    // A scalar where the reader keeps it; false where the schema lets through what it cannot hold.
    bool Keep(Role role, const Scalar& scalar) {
        // Values are narrowed and stored before their range is checked. That does no harm, as a
        // false ends the pass and what was stored is discarded.
        switch (role) {
            case Role::Id:
                region.idGiven = true;
                region.id = static_cast<int32_t>(scalar.integer);
                return Int32(scalar.integer);
            case Role::Dimension:
                region.dimensionGiven = true;
                region.dimension = static_cast<int>(scalar.integer);
                return scalar.integer >= 0 && scalar.integer <= std::numeric_limits<int>::max();
            case Role::Tag:
                region.tag = static_cast<int32_t>(scalar.integer);
                return Int32(scalar.integer);
            case Role::Name:
                region.nameGiven = true;
                // A copy, because the view may point into `decoded`.
                region.name = scalar.text;
                return true;
            case Role::EntityName:
                region.entityName = scalar.text;
                return true;
            case Role::BoundingId:
                // Still an id, kept as its 32 bits until Resolve casts it back: -1 waits as
                // 4294967295.
                out->boundIndices.push_back(static_cast<std::size_t>(static_cast<uint32_t>(scalar.integer)));
                return Int32(scalar.integer);
            case Role::GroupDimension:
                group.dimensionGiven = true;
                group.dimension = static_cast<int>(scalar.integer);
                return scalar.integer >= 0 && scalar.integer <= std::numeric_limits<int>::max();
            case Role::GroupTag:
                group.group.tag = static_cast<int32_t>(scalar.integer);
                return Int32(scalar.integer);
            case Role::GroupName:
                group.group.name = scalar.text;
                return true;
            default:
                return true;
        }
    }

    // The region just read, once its own links hold: its name is its id as text, its groups are of its
    // dimension. Its bounding ids wait in boundIndices for every id to be known.
    bool KeepRegion() {
        // Asked whatever the schema requires: a region without these three has no complete entry
        // in the output.
        if (!region.idGiven || !region.dimensionGiven || !region.boundingGiven) return false;
        // Id 7 goes with the name "7"; "07" or "7 " leaves the document to the full reader.
        if (region.nameGiven && region.name != std::to_string(region.id)) return false;
        std::vector<DocumentGroup> groups;
        groups.reserve(region.groups.size());
        for (GroupRead& each : region.groups) {
            if (each.dimensionGiven && each.dimension != region.dimension) return false;
            groups.push_back(std::move(each.group));
        }
        // Taken before the id is appended, so that it is this region's own position. One entry
        // goes into each of the parallel vectors, which have to stay of equal length.
        const std::size_t index = out->ids.size();
        out->ids.push_back(region.id);
        out->dimensions.push_back(region.dimension);
        out->tags.push_back(region.tag);
        out->entityNames.push_back(std::move(region.entityName));
        out->groups.push_back(std::move(groups));
        if (region.data) out->withData.push_back(index);
        // The end of this region's bounds and the start of the next one's: two regions with 2 and
        // 0 bounding ids give the offsets 0, 2, 2.
        out->boundOffsets.push_back(out->boundIndices.size());
        return true;
    }

    // Every id listed once, every bounding id one of them: each resolved to its region's position.
    bool Resolve() {
        const std::vector<int32_t>& ids = out->ids;
        // Leaves before the iterators below are dereferenced, which an empty list does not allow.
        if (ids.empty()) return out->boundIndices.empty();
        const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
        // Computed in 64 bits, since the span of ids from the lowest to the highest int32_t is
        // 2^32.
        const uint64_t span = static_cast<uint64_t>(int64_t{*highest} - *lowest) + 1;
        // Ids of a producer are mostly dense: a table over their span, where it costs little more than
        // the ids themselves, finds each with no hashing and no allocation per region.
        if (span <= 4 * static_cast<uint64_t>(ids.size()) + 1024 && ids.size() < kNoPosition) {
            std::vector<uint32_t> positionOf(static_cast<std::size_t>(span), kNoPosition);
            for (std::size_t i = 0; i < ids.size(); ++i) {
                uint32_t& position = positionOf[static_cast<std::size_t>(int64_t{ids[i]} - *lowest)];
                // A slot already filled is an id listed twice.
                if (position != kNoPosition) return false;
                position = static_cast<uint32_t>(i);
            }
            for (std::size_t& bound : out->boundIndices) {
                const int64_t id = static_cast<int32_t>(static_cast<uint32_t>(bound));
                // The range check has to come before the lookup: an id outside it would index
                // beyond the table.
                if (id < *lowest || id > *highest) return false;
                const uint32_t position = positionOf[static_cast<std::size_t>(id - *lowest)];
                if (position == kNoPosition) return false;
                // Overwritten in place: order and number of the bounds stay as they were, so
                // boundOffsets remains right.
                bound = position;
            }
            return true;
        }
        std::unordered_map<int32_t, std::size_t> indexOf;
        indexOf.reserve(ids.size());
        // For ids too far apart for a table. emplace reports false when the id is already there,
        // which is again a duplicate.
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (!indexOf.emplace(ids[i], i).second) return false;
        for (std::size_t& bound : out->boundIndices) {
            auto found = indexOf.find(static_cast<int32_t>(static_cast<uint32_t>(bound)));
            if (found == indexOf.end()) return false;
            bound = found->second;
        }
        return true;
    }

    static constexpr uint32_t kNoPosition = std::numeric_limits<uint32_t>::max();

    const OnePassSchema& schema;
    const char* at;
    const char* end;
    CatalogDocument* out = nullptr;
    RegionRead region{};
    GroupRead group{};
    std::string decoded;
};

}  // namespace

// Null when the text is no JSON or when the schema says something the pass cannot check or find
// its roles in. Parsing is told not to throw and returns a discarded value instead. The parsed
// document lives until compilation is over, as SchemaCompiler needs.
std::shared_ptr<const OnePassSchema> CompileOnePassSchema(std::string_view schemaText) {
    const json document = json::parse(schemaText, nullptr, false);
    if (document.is_discarded()) return nullptr;
    auto schema = std::make_shared<OnePassSchema>();
    if (!SchemaCompiler(document).Compile(*schema) || !GiveRoles(*schema)) return nullptr;
    return schema;
}

const OnePassSchema* BuiltInOnePassSchema() {
    // Compiled at the first call and kept for the life of the process; C++ runs this
    // initialization once even when threads call together. A null result is kept as well, so
    // callers have to test for it.
    static const std::shared_ptr<const OnePassSchema> compiled = CompileOnePassSchema(kCatalogSchema);
    return compiled.get();
}

// An empty result is no verdict that the document is invalid, merely that this pass was not sure
// of it. The result owns copies of its strings, so `text` has to live only for the duration of the
// call.
std::optional<CatalogDocument> ReadInOnePass(const OnePassSchema& schema, std::string_view text) {
    CatalogDocument read;
    if (!Pass(schema, text).Read(read)) return std::nullopt;
    return read;
}
