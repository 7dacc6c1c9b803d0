// Differential fuzzing of the catalog document reader against an independent JSON Schema validator:
// each input is a recipe for a document near the edges of every rule (numbers at every range edge
// and in every notation, strings with every escape, duplicate and unknown keys, a BOM, deep nesting,
// links to nowhere, bytes that are no UTF-8), read by the reader and by documents/tests/reference.py
// (python3-jsonschema and a check of the links of its own) in a child Python kept for the whole run.
// The first document on which the two verdicts differ is printed and the run stops. The one-pass
// reading is held to the full reader as well: whatever it accepts, the full reader must accept as the
// same document.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CatalogDocument.h"
#include "OnePassReader.h"

extern char** environ;

namespace {

// The recipe: each choice takes one byte of the input, 0 once the input is used up.
class Recipe {
public:
    Recipe(const uint8_t* data, std::size_t size) : data(data), size(size) {}

    // The remainder picks the option: byte 13 among 5 choices gives 3. choices must not be 0, and
    // since one byte is spent per choice, options past the 256th could not be reached.
    unsigned Next(unsigned choices) { return at < size ? data[at++] % choices : 0; }
    // Used-up input makes this true each time, because Next then gives 0. An empty input therefore
    // still makes a document: the byte order mark, the value "" and a trailing 0.
    bool Sometimes(unsigned oneIn) { return Next(oneIn) == 0; }
    template <typename Table>
    const char* Pick(const Table& table) {
        return table[Next(sizeof(table) / sizeof(table[0]))];
    }

private:
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// Every notation, at and around the edges of the schema's ranges and of 32, 53, 63 and 64 bits.
const char* const kNumbers[] = {"0",
                                "-0",
                                "1",
                                "-1",
                                "0.0",
                                "-0.0",
                                "1.0",
                                "1e0",
                                "1E+0",
                                "10e-1",
                                "1e2",
                                "0.5e1",
                                "1e-400",
                                "1.5",
                                "-1.5",
                                "3",
                                "4",
                                "65535",
                                "65535.0",
                                "6.5535e4",
                                "65536",
                                "2147483647",
                                "2147483647.0",
                                "2.147483647e9",
                                "2147483647.5",
                                "2147483648",
                                "-2147483648",
                                "-2147483648.0",
                                "-2147483649",
                                "4294967295",
                                "4294967296",
                                "9007199254740993",
                                "9223372036854775807",
                                "9223372036854775808",
                                "-9223372036854775808",
                                "-9223372036854775809",
                                "18446744071562067968",
                                "18446744073709551615",
                                "18446744073709551616",
                                "1e19",
                                "1e300",
                                "-1e300",
                                "1e308",
                                "1.8e308",
                                "1e400",
                                "-1e400",
                                "0.1e-5",
                                "00",
                                "01",
                                "-",
                                "1.",
                                ".5",
                                "+1",
                                "1e",
                                "NaN",
                                "Infinity",
                                "true",
                                "null",
                                "\"4\"",
                                "[]",
                                "{}"};
// Strings with every escape, raw UTF-8, a lone surrogate, a raw control character (not JSON).
const char* const kStrings[] = {"\"\"",
                                "\"a\"",
                                "\"4\"",
                                "\"-0\"",
                                "\"04\"",
                                "\"4.0\"",
                                "\"\\u0034\"",
                                "\"\\u0000\"",
                                "\"\\u001b[31m\"",
                                "\"\\u0007\"",
                                "\"\\ud800\"",
                                "\"\\udc00x\"",
                                "\"\\ud83d\\ude00\"",
                                "\"\\\\\\\"/\\b\\f\\n\\r\\t\"",
                                "\"\xc3\xa9\"",
                                "\"\xf0\x9f\x98\x80\"",
                                "\"\x01\"",
                                "\"\xff\"",
                                "\"\xc3\"",
                                "\"\xed\xa0\x80\"",
                                "\"\\u00\"",
                                "\"\\x41\"",
                                "\"\xef\xbf\xbf\""};
// id, dimension and boundingRegions are here again so that an extra member can repeat a key Region
// has already written, possibly with another value. ID differs from id only in case.
const char* const kRegionKeys[] = {"id",         "dimension",      "boundingRegions", "name", "tag",
                                   "entityName", "physicalGroups", "boundedRegions",  "data", "bounds",
                                   "ID"};
const char* const kGroupKeys[] = {"tag", "dimension", "name", "other"};
// The first four non-empty entries are JSON whitespace; the form feed and the no-break space (c2
// a0) are not, and make the document invalid wherever they are added.
const char* const kSpaces[] = {"", " ", "\n", "\t", "\r\n", "\f", "\xc2\xa0"};

class Writer {
public:
    explicit Writer(Recipe& recipe) : recipe(recipe) {}

    // To be called once per Writer: ids is filled here and not cleared, while Region and the links
    // index it from 0.
    std::string Document() {
        std::string text;
        if (recipe.Sometimes(16)) text += "\xef\xbb\xbf";
        text += recipe.Pick(kSpaces);
        if (recipe.Sometimes(24)) {
            text += Value(0);
        } else {
            const unsigned count = recipe.Next(5);
            // All ids are drawn before the first region is written, so that a link can name a
            // later region, an earlier one or its own. Two regions can draw the same id, and an id
            // need not be a number or even JSON.
            for (unsigned i = 0; i < count; ++i) ids.push_back(Number());
            text += "{";
            std::vector<std::string> members;
            if (recipe.Sometimes(3)) members.push_back("\"file\": " + String());
            std::string regions = "[";
            for (unsigned i = 0; i < count; ++i) regions += std::string(i ? ", " : "") + Region(i);
            regions += recipe.Sometimes(32) ? "" : "]";
            if (!recipe.Sometimes(16)) members.push_back("\"regions\": " + (recipe.Sometimes(24) ? Value(0) : regions));
            if (recipe.Sometimes(4)) members.push_back("\"counts\": {\"0\": " + Number() + "}");
            if (recipe.Sometimes(24)) members.push_back("\"count\": 1");
            // Repeats a whole member at the end, key and value alike. The emptiness check keeps
            // Next from dividing by 0, and push_back has to accept a reference into its own
            // vector, even when it reallocates.
            if (recipe.Sometimes(16) && !members.empty()) members.push_back(members[recipe.Next(members.size())]);
            text += Joined(members) + "}";
        }
        text += recipe.Pick(kSpaces);
        // With no space before it the extra text can merge with the value: a document 1 followed
        // by 0 reads as the valid JSON number 10. After a closing brace it is a syntax error.
        if (recipe.Sometimes(32)) text += recipe.Pick(kNumbers);
        return text;
    }

private:
    std::string Number() { return recipe.Pick(kNumbers); }
    std::string String() { return recipe.Pick(kStrings); }

    static std::string Joined(const std::vector<std::string>& members) {
        std::string text;
        for (std::size_t i = 0; i < members.size(); ++i) text += (i ? ", " : "") + members[i];
        return text;
    }

    // A bounding id: mostly one of the document's ids as written, else any number.
    std::string Link() { return !ids.empty() && !recipe.Sometimes(4) ? ids[recipe.Next(ids.size())] : Number(); }

    std::string Links() {
        std::string text = "[";
        const unsigned count = recipe.Next(4);
        for (unsigned i = 0; i < count; ++i) text += std::string(i ? ", " : "") + Link();
        return text + "]";
    }

    // position must be below the number of ids. Once the input is used up, the three main members
    // are skipped and no extras are drawn, so the region comes out as {}.
    std::string Region(unsigned position) {
        std::vector<std::string> members;
        if (!recipe.Sometimes(24)) members.push_back("\"id\": " + ids[position]);
        if (!recipe.Sometimes(24)) members.push_back("\"dimension\": " + (recipe.Sometimes(2) ? "0" : Number()));
        if (!recipe.Sometimes(24)) members.push_back("\"boundingRegions\": " + Links());
        const unsigned extras = recipe.Next(4);
        for (unsigned i = 0; i < extras; ++i) {
            const std::string key = recipe.Pick(kRegionKeys);
            members.push_back("\"" + key + "\": " + Member(key, position));
        }
        return "{" + Joined(members) + "}";
    }

    std::string Member(const std::string& key, unsigned position) {
        // Half the choices make the name the region's own id in quotes: id 4 gives the name "4".
        // An id that is itself quoted gives ""4"", which is no JSON.
        if (key == "name") return recipe.Sometimes(2) ? "\"" + ids[position] + "\"" : String();
        if (key == "entityName") return String();
        if (key == "boundedRegions" || key == "boundingRegions") return Links();
        if (key == "physicalGroups") {
            std::vector<std::string> groups;
            const unsigned count = recipe.Next(3);
            for (unsigned g = 0; g < count; ++g) {
                std::vector<std::string> members;
                const unsigned keys = recipe.Next(4);
                for (unsigned k = 0; k < keys; ++k) {
                    const std::string groupKey = recipe.Pick(kGroupKeys);
                    members.push_back("\"" + groupKey + "\": " + (groupKey == "name" ? String() : Number()));
                }
                groups.push_back("{" + Joined(members) + "}");
            }
            return "[" + Joined(groups) + "]";
        }
        // The value sits inside three open levels: the document, the regions array and the region.
        if (key == "data") return Value(3);
        return Number();
    }

    // Any JSON value, at times nested around the reader's limit of 512 levels.
    std::string Value(int depth) {
        switch (recipe.Next(7)) {
            case 0:
                return String();
            case 1: {
                // The long form opens 505 to 516 levels less the depth already open. For data,
                // depth is 3, so 502 to 513 brackets are added and the total again runs from 505
                // to 516, on both sides of 512. The short form opens 0 to 7.
                const std::size_t levels = recipe.Sometimes(2) ? recipe.Next(8) : 505 + recipe.Next(12) - depth;
                return std::string(levels, '[') + Number() + std::string(levels, ']');
            }
            case 2:
                return "{" + String() + ": " + Number() + "}";
            case 3:
                return "[" + Number() + ", " + String() + "]";
            default:
                return Number();
        }
    }

    Recipe& recipe;
    std::vector<std::string> ids;  // each region's id, as written
};

// The reference in a child Python, kept for the whole run: a document out, its verdict back.
class Reference {
public:
    Reference() {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        // The child must not keep the fuzzer's ends. With a copy of the writing end of its own
        // input open, it would never see end of file when the fuzzer exits.
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        char python[] = "/usr/bin/python3";
        char script[] = DOCUMENT_REFERENCE;
        char* arguments[] = {python, script, nullptr};
        if (posix_spawn(&child, python, &actions, nullptr, arguments, environ) != 0) std::abort();
        posix_spawn_file_actions_destroy(&actions);
        // The fuzzer drops the child's ends. If it kept the writing end of the verdict pipe, fgetc
        // would wait forever after the child's death instead of returning EOF.
        close(toChild[0]);
        close(fromChild[1]);
        documents = fdopen(toChild[1], "wb");
        verdicts = fdopen(fromChild[0], "rb");
    }

    bool Valid(const std::string& text) {
        const auto size = static_cast<uint32_t>(text.size());
        // The length goes first, most significant byte first: 300 bytes are announced as 00 00 01
        // 2c. The text can itself hold line breaks, so a line end could not mark where it stops.
        const unsigned char header[4] = {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                                         static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
        // The flush is needed before waiting for the verdict: bytes left in the stream's buffer
        // would leave the child waiting for the document and the fuzzer for the answer.
        if (std::fwrite(header, 1, 4, documents) != 4 ||
            std::fwrite(text.data(), 1, text.size(), documents) != text.size() || std::fflush(documents) != 0) {
            std::fprintf(stderr, "document_fuzzer: the reference's Python is gone\n");
            std::abort();
        }
        // Exactly one byte is read per document. A line end after the digit would be taken as the
        // next verdict and stop the run, as does EOF from a child that has ended.
        const int verdict = std::fgetc(verdicts);
        if (verdict != '0' && verdict != '1') {
            std::fprintf(stderr, "document_fuzzer: no verdict from the reference's Python\n");
            std::abort();
        }
        return verdict == '1';
    }

private:
    pid_t child = 0;
    FILE* documents = nullptr;
    FILE* verdicts = nullptr;
};

}  // namespace

// libFuzzer calls this for each input. The text goes to the one-pass reader, the full reader and
// the reference in turn; a disagreement ends in abort, which libFuzzer reports as a crash, saving
// the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Reference reference;
    Recipe recipe(data, size);
    const std::string text = Writer(recipe).Document();
    bool read = true;
    std::string message;
    // An empty result is not a disagreement: it passes whatever the full reader says, and only
    // what the one pass accepts is compared. The call stands outside the try block, so an
    // exception from it is not counted as a refusal.
    std::optional<CatalogDocument> inOnePass = ReadInOnePass(*BuiltInOnePassSchema(), text);
    try {
        // Only a DocumentError counts as a refusal; an exception of an unrelated type leaves this
        // function and ends the run.
        CatalogDocument inFull = ReadCatalogDocumentTextWithDom(text, "fuzzed");
        if (inOnePass && !(*inOnePass == inFull)) {
            std::fprintf(stderr, "document_fuzzer: the one pass reads another document than the full reader:\n%s\n",
                         text.c_str());
            std::abort();
        }
    } catch (const DocumentError& error) {
        if (inOnePass) {
            std::fprintf(stderr, "document_fuzzer: the one pass takes what the full reader refuses:\n%s\n%s\n",
                         text.c_str(), error.what());
            std::abort();
        }
        read = false;
        message = error.what();
    }
    if (read != reference.Valid(text)) {
        // message is empty when the reader took the document. The text prints whole with %s: it is
        // put together from C strings and literals, so it holds no NUL byte.
        std::fprintf(stderr, "document_fuzzer: the reader %s what the reference %s:\n%s\n%s\n",
                     read ? "takes" : "refuses", read ? "refuses" : "takes", text.c_str(), message.c_str());
        std::abort();
    }
    return 0;
}
