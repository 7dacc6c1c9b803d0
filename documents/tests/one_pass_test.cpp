// The one-pass reading against the reader with its DOM: the same document wherever the pass accepts,
// nothing wherever it is not sure (every bad document of the tests among them), and a schema with a
// keyword it does not check compiled to no pass at all.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CatalogDocument.h"
#include "OnePassReader.h"

namespace {

// A null schema becomes an exception here, so that a test fails with a message instead of binding
// a reference to null.
const OnePassSchema& Schema() {
    const OnePassSchema* schema = BuiltInOnePassSchema();
    if (schema == nullptr) throw std::runtime_error("the built-in schema compiles to no one pass");
    return *schema;
}

// `members` is pasted after a comma, so it must hold at least one region and may hold several.
// Region 4 stands at index 0 as something for them to be bounded by, which also means that a
// member with id 4 would be a duplicate.
std::string Region(const std::string& members) {
    return R"({"regions": [{"id": 4, "dimension": 0, "boundingRegions": []}, )" + members + "]}";
}

TEST(OnePass, ReadsWhatTheFullReaderReads) {
    // The order matters for one entry: documents[2] is examined by position after the loop. That
    // entry also repeats the key "0" in its counts, and a later one repeats "x" inside data; both
    // are expected to be accepted, unlike a repeated member of a region.
    const std::vector<std::string> documents = {
        R"({"regions": []})",
        " \t\r\n{ \"regions\" : [ ] , \"file\" : \"\" } \n",
        R"({"file": "handmade", "regions": [
  {"id": 9, "dimension": 1, "boundingRegions": [8]},
  {"id": 8, "dimension": 1, "boundingRegions": [9]},
  {"id": -1, "dimension": 2, "boundingRegions": [0, 7, 7]},
  {"id": 0, "dimension": 1, "boundingRegions": [7], "name": "0"},
  {"boundingRegions": [], "tag": 3, "entityName": "tip", "dimension": 0, "id": 7,
   "physicalGroups": [{"tag": 5, "name": "ends"}, {"dimension": 0, "tag": -5}], "data": {"any": ["thing"]}}],
  "counts": {"0": 1, "1": 3, "2": 1, "3": 0, "0": 2}})",
        Region(R"({"id": -2147483648, "dimension": 65535, "boundingRegions": [2147483647], "tag": -2147483648},
                  {"id": 2147483647, "dimension": 0, "boundingRegions": [-2147483648, 4], "tag": 2147483647})"),
        // Escapes in names and keys, a surrogate pair, UTF-8 of every length.
        Region(
            R"({"\u0069d": 5, "dimension": 0, "boundingRegions": [], "entityName": "a\"\\\/\b\f\n\r\t\u001b\u00e9\ud83d\ude00",
                   "physicalGroups": [{"tag": 1, "name": "é€😀"}]})"),
        // Data of every kind, null data (no data), and data the reader leaves as text.
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "data": null},
                  {"id": 6, "dimension": 0, "boundingRegions": [], "data": [1, -0, 0.5, -12.25, "", true, false, null,
                   {"x": {"x": 1, "x": 2}, "": []}]},
                  {"id": 7, "dimension": 0, "boundingRegions": [], "data": 0},
                  {"id": 8, "dimension": 0, "boundingRegions": [], "data": 123456789012345678901234567890})"),
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        std::optional<CatalogDocument> read = ReadInOnePass(Schema(), text);
        // An assertion that ends the test, since the lines below dereference the optional.
        ASSERT_TRUE(read.has_value());
        // Compared with the DOM reading by name as well as with the general entry point, so that
        // agreement is checked against a reading that does not go through the pass.
        EXPECT_TRUE(*read == ReadCatalogDocumentTextWithDom(text, "test"));
        EXPECT_TRUE(*read == ReadCatalogDocumentText(text, "test"));
    }
    // The loop has already shown that this document is accepted, so the optional holds a value.
    const CatalogDocument handmade = *ReadInOnePass(Schema(), documents[2]);
    // Ids keep the order of the document and are not sorted.
    EXPECT_EQ(handmade.ids, (std::vector<int32_t>{9, 8, -1, 0, 7}));
    // Links are held as positions in `ids`, joined region after region: 9 is bounded by 8 at index
    // 1, 8 by 9 at index 0, -1 by 0, 7 and 7 at 3, 4 and 4, and region 0 by 7 at 4. Links to
    // regions that come later resolve, and a repeated link is kept.
    EXPECT_EQ(handmade.boundIndices, (std::vector<std::size_t>{1, 0, 3, 4, 4, 4}));
    // Index 4 is region 7, the one region here that carries data.
    EXPECT_EQ(handmade.withData, (std::vector<std::size_t>{4}));
    // Groups keep their document order, and a group without a name gets an empty one.
    EXPECT_EQ(handmade.groups[4], (std::vector<DocumentGroup>{{5, "ends"}, {-5, ""}}));
}

// Valid documents that the full reader reads in its own way: the pass leaves them to it.
TEST(OnePass, LeavesToTheFullReaderWhatItIsNotSureOf) {
    // Each entry has one thing that the pass declines: a byte order mark, a fraction or exponent,
    // a negative zero as an id, a repeated region member, an escaped NUL, a count of 2^64 - 1, or
    // 300 nested arrays. A negative zero inside data is no such case and stands among the accepted
    // documents above.
    const std::vector<std::string> documents = {
        "\xEF\xBB\xBF{\"regions\": []}",
        Region(R"({"id": 5.0, "dimension": 0, "boundingRegions": []})"),
        Region(R"({"id": 5, "dimension": 1e0, "boundingRegions": []})"),
        Region(R"({"id": -0, "dimension": 0, "boundingRegions": []})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [4], "boundingRegions": []})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "entityName": "a\u0000b"})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "physicalGroups": [{"tag": 1, "name": "\u0000"}]})"),
        R"({"regions": [], "counts": {"0": 18446744073709551615}})",
        R"({"regions": [], "counts": {"0": 1e2}})",
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "data": 1e5})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "data": ["\u0000"]})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "data": )" + std::string(300, '[') +
               std::string(300, ']') + "}"),
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadInOnePass(Schema(), text).has_value());
        // Shows that the entry really is valid. Without this an invalid document could slip into
        // the list and still satisfy the check above.
        EXPECT_NO_THROW(ReadCatalogDocumentText(text, "test"));
    }
}

// documents/tests/bad-documents.json, as regioncat's and Python's tests read it.
std::vector<std::string> BadDocuments() {
    std::ifstream file(std::string(DOCUMENTS_TESTS_DIR) + "/bad-documents.json");
    std::vector<std::string> documents;
    // Parsing throws on empty input, so a file that cannot be read fails the test instead of
    // yielding no documents.
    for (const nlohmann::json& entry : nlohmann::json::parse(file)) {
        std::string text;
        // Such an entry stores just a depth, which keeps the file short: 3 becomes [[[]]].
        if (entry.contains("nesting")) {
            const std::size_t depth = entry["nesting"];
            text = std::string(depth, '[') + std::string(depth, ']');
        } else if (entry.value("latin1", false)) {
            // Each character below U+0100 as one byte: bytes that are no UTF-8.
            const std::string utf8 = entry["text"];
            for (std::size_t i = 0; i < utf8.size(); ++i) {
                const auto byte = static_cast<unsigned char>(utf8[i]);
                // A character from U+0080 to U+00FF takes two bytes in UTF-8, and the `++i`
                // consumes the second. For U+00E9 the bytes C3 A9 give 3 << 6 | 0x29, the single
                // byte E9. A character above U+00FF would break this arithmetic.
                text += byte < 0x80
                            ? static_cast<char>(byte)
                            : static_cast<char>(((byte & 0x1f) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
            }
        } else {
            text = entry["text"];
        }
        documents.push_back(text);
    }
    return documents;
}

TEST(OnePass, AcceptsNoBadDocument) {
    std::vector<std::string> documents = BadDocuments();
    // Guards against a shrunken file, with which the loop below would pass while checking little.
    ASSERT_GT(documents.size(), 20u);
    // Entries with \xC0\x80 (an overlong NUL), \xED\xA0\x80 (an encoded surrogate) or a bare tab
    // are ordinary literals, because a raw one would hold the backslashes themselves. The last two
    // entries link to 3 and 6, the ids just below and just above the 4 and 5 that exist.
    const std::vector<std::string> more = {
        "",
        R"({"regions": []} x)",
        R"({"regions": [],})",
        R"({"regions": [01]})",
        R"({"regions": [{"id": 4, "dimension": 0, "boundingRegions": [],}]})",
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "entityName": ""})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "entityName": "\ud800"})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "entityName": "\udc00\ud800"})"),
        Region("{\"id\": 5, \"dimension\": 0, \"boundingRegions\": [], \"entityName\": \"\xC0\x80\"}"),
        Region("{\"id\": 5, \"dimension\": 0, \"boundingRegions\": [], \"entityName\": \"\xED\xA0\x80\"}"),
        Region("{\"id\": 5, \"dimension\": 0, \"boundingRegions\": [], \"entityName\": \"tab\there\"}"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "data": [1e400]})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "data": [1.]})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "data": nul})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [], "physicalGroups": [{"name": "x"}]})"),
        R"({"regions": [], "counts": {"0": -1}})",
        // Ids too far apart for a table over their span: found another way, with the same checks.
        Region(R"({"id": 2147483647, "dimension": 0, "boundingRegions": []},
                  {"id": -2147483648, "dimension": 0, "boundingRegions": [5]})"),
        Region(R"({"id": 2147483647, "dimension": 0, "boundingRegions": []},
                  {"id": -2147483648, "dimension": 0, "boundingRegions": []},
                  {"id": 2147483647, "dimension": 0, "boundingRegions": []})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [3]})"),
        Region(R"({"id": 5, "dimension": 0, "boundingRegions": [6]})"),
    };
    documents.insert(documents.end(), more.begin(), more.end());
    for (const std::string& text : documents) {
        // Cut because a nested document can be very long; the start is enough to recognise it.
        SCOPED_TRACE(text.substr(0, 200));
        EXPECT_FALSE(ReadInOnePass(Schema(), text).has_value());
        // Both halves are needed: the pass stays silent and the full reader gives the refusal. An
        // exception of a type not derived from DocumentError fails here too.
        EXPECT_THROW(ReadCatalogDocumentText(text, "test"), DocumentError);
    }
}

TEST(OnePass, CompilesOnlyTheKeywordsItChecks) {
    EXPECT_NE(BuiltInOnePassSchema(), nullptr);
    // A bare member without enclosing braces, ready to be pasted into a schema object both by the
    // lambda below and by the case that writes out its own.
    const std::string region =
        R"("$defs": {"region": {"type": "object", "required": ["id", "dimension", "boundingRegions"],
            "properties": {"id": {"type": "integer"}, "dimension": {"type": "integer"},
                           "boundingRegions": {"type": "array", "items": {"type": "integer"}}}}})";
    // Varies nothing but the schema of `regions`, so that a case built with it differs from the
    // accepted one in that place alone.
    const auto schema = [&](const std::string& regions) {
        return R"({"type": "object", "properties": {"regions": )" + regions + "}, " + region + "}";
    };
    // The control for the list below: the shared frame compiles, so a null there comes from what
    // the case changed.
    EXPECT_NE(CompileOnePassSchema(schema(R"({"type": "array", "items": {"$ref": "#/$defs/region"}})")), nullptr);
    // Some cases use a keyword that is not supported, such as maxItems or oneOf. Others use a
    // supported one in a form that is declined: items as a list, a $ref with a sibling or with no
    // local target, a fractional minimum, an unknown type name. The last two have no regions at
    // all or are not JSON.
    const std::vector<std::string> unchecked = {
        schema(R"({"type": "array", "items": {"$ref": "#/$defs/region"}, "maxItems": 3})"),
        schema(R"({"type": "array", "items": [{"$ref": "#/$defs/region"}]})"),
        schema(R"({"type": "array", "items": {"$ref": "#/$defs/region", "type": "object"}})"),
        schema(R"({"type": "array", "items": {"$ref": "#/$defs/elsewhere"}})"),
        schema(R"({"type": "array", "items": {"$ref": "other.json#/$defs/region"}})"),
        schema(R"({"type": "array", "items": {"$ref": "#/$defs/region"}, "minimum": 0.5})"),
        schema(R"({"type": "array", "items": {"$ref": "#/$defs/region"}, "required": ["x"]})"),
        schema(R"({"type": "list", "items": {"$ref": "#/$defs/region"}})"),
        schema(R"({"oneOf": [{"type": "array", "items": {"$ref": "#/$defs/region"}}]})"),
        // A region reached from two places: what is read of it would be ambiguous.
        R"({"type": "object", "properties": {"regions": {"type": "array", "items": {"$ref": "#/$defs/region"}},
            "more": {"$ref": "#/$defs/region"}}, )" +
            region + "}",
        R"({"type": "object", "properties": {"file": {"type": "string"}}})",
        "not JSON",
    };
    for (const std::string& text : unchecked) {
        SCOPED_TRACE(text);
        // Null is the expected answer even for text that does not parse; an exception would fail
        // the test.
        EXPECT_EQ(CompileOnePassSchema(text), nullptr);
    }
}

}  // namespace
