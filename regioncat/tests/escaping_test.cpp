// What a document's names and faults can send to a terminal or into a picture: control characters
// and bytes that are no text arrive escaped, and a message about a huge input stays one short line.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "JsonWriter.h"
#include "RegioncatOutputs.h"
#include "RegioncatRuns.h"
#include "ShownText.h"

namespace {

// Whether `text` holds a C0 control other than a line break, DEL, or a C1 control (UTF-8 C2 80-9F).
bool HoldsRawControl(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A plain char may be signed, where bytes from 0x80 up would be negative and count as
        // below 0x20; the cast keeps the ranges right, so that the bytes of "é" are not taken for
        // controls.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
        // After C2, well-formed UTF-8 continues with 80 to BF, so the upper bound alone picks out
        // the C1 range: C2 85 is a control, C2 A0 (no-break space) is not. The length check keeps
        // a C2 at the very end from reading past the text.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

TEST(ShownText, EscapesControlsAndBytesThatAreNoText) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    // Literals are split after some hex escapes because such an escape takes in every hex digit
    // that follows: "\xFFb" would be one number, not FF and then "b". The NUL is appended as a
    // char, since building a string from a literal stops at the first NUL. Among the refused
    // sequences, C0 AF is an overlong "/", ED A0 80 would be the surrogate U+D800 and F4 90 80 80
    // would be U+110000, one past the last code point.
    const Case cases[] = {
        {"plain text, a backslash and non-ASCII kept", "a\\b \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "a\\b \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"C0 controls", std::string("\x1B[31m\x07\t\n") + '\0', "\\u001B[31m\\u0007\\u0009\\u000A\\u0000"},
        {"DEL and C1", "\x7F \xC2\x80 \xC2\x85 \xC2\x9F \xC2\xA0", "\\u007F \\u0080 \\u0085 \\u009F \xC2\xA0"},
        {"the two that XML forbids beyond controls", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD",
         "\\uFFFE\\uFFFF\xEF\xBF\xBD"},
        {"a byte that starts nothing",
         "a\xFF"
         "b\x80",
         "a\\xFFb\\x80"},
        {"overlong forms", "\xC0\xAF \xE0\x80\xAF", "\\xC0\\xAF \\xE0\\x80\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"a sequence cut short", "\xE2\x82", "\\xE2\\x82"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; a failed EXPECT_EQ does not end the loop, so several
        // rows can fail in one run.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownText(c.text), c.shown);
    }
    // The limit counts characters of the input, not bytes and not what is shown: "é" is two bytes
    // but one character, ESC counts as one though it shows as six, and "a" is the third. The
    // ellipsis stands for the "bc" left out.
    EXPECT_EQ(ShownExcerpt("\xC3\xA9\x1B"
                           "abc",
                           3),
              "\xC3\xA9\\u001Ba\u2026");
    // Text of exactly the limit is complete and gets no ellipsis.
    EXPECT_EQ(ShownExcerpt("abc", 3), "abc");
}

// Collects what the writer sends to its sink, piece by piece, into one string. The sink holds a
// reference to the local text, which is declared before the writer and so outlives it. The result
// is taken after Finish, and the expected strings below therefore end with a line break.
std::string WrittenJson(bool scriptSafe, const std::function<void(JsonWriter&)>& write) {
    std::string text;
    JsonWriter out([&text](std::string_view piece) { text += piece; }, JsonWriter::Layout::kIndented, scriptSafe);
    write(out);
    out.Finish();
    return text;
}

TEST(JsonWriter, EscapesEveryControlAndReplacesBytesThatAreNoText) {
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    // Every byte that belongs to no character gets its own U+FFFD: FF, C0, AF, ED, A0 and 80 give
    // six after the "a". Unlike ShownText, the writer uses lower-case hex digits, and the short
    // forms where JSON has them. Raw literals hold no hex escapes, so the bytes of "é" and the
    // emoji stand in an ordinary literal joined to the raw one.
    const Case cases[] = {
        {"quotes, backslashes, non-ASCII, '<'", "\"a\\b\" <\xC3\xA9\xF0\x9F\x98\x80",
         R"("\"a\\b\" <)"
         "\xC3\xA9\xF0\x9F\x98\x80\""},
        {"C0 controls, short forms where JSON has them", std::string("\b\f\n\r\t\x1B") + '\0',
         R"("\b\f\n\r\t\u001b\u0000")"},
        {"DEL and C1", "\x7F\xC2\x85\xC2\x9F\xC2\xA0", "\"\\u007f\\u0085\\u009f\xC2\xA0\""},
        {"bytes that are no UTF-8", "a\xFF\xC0\xAF\xED\xA0\x80", "\"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrittenJson(false, [&](JsonWriter& out) { out.String(c.text); }), c.written + "\n");
    }
    EXPECT_EQ(WrittenJson(true, [](JsonWriter& out) { out.String("</script><!--"); }),
              "\"\\u003c/script>\\u003c!--\"\n");
}

TEST(JsonWriter, LaysDocumentsOutAsNlohmannDumpsThem) {
    // The ordered variant keeps the keys in the order given, which has to match the order of the
    // Key calls below. 18446744073709551615 is the largest 64-bit unsigned value and fits no
    // signed type, hence the separate Unsigned call.
    const nlohmann::ordered_json document = {{"a", nlohmann::ordered_json::array()},
                                             {"b", nlohmann::ordered_json::object()},
                                             {"c", {1, -2, 18446744073709551615u}},
                                             {"d", {{"e", "f"}, {"g", {{{"h", 3}}}}}}};
    // The reference is a dump with two spaces of indent; dump ends without a line break, so one is
    // added to match the writer's.
    EXPECT_EQ(WrittenJson(false,
                          [](JsonWriter& out) {
                              out.BeginObject();
                              out.Key("a");
                              // An array or object closed without content has to come out as [] or
                              // {} on the key's own line, as dump writes it.
                              out.BeginArray();
                              out.EndArray();
                              out.Key("b");
                              out.BeginObject();
                              out.EndObject();
                              out.Key("c");
                              out.BeginArray();
                              out.Integer(1);
                              out.Integer(-2);
                              out.Unsigned(18446744073709551615u);
                              out.EndArray();
                              out.Key("d");
                              out.BeginObject();
                              out.Key("e");
                              out.String("f");
                              out.Key("g");
                              out.BeginArray();
                              // Here an object sits directly in an array, so it is begun without a
                              // Key; only members of an object have one.
                              out.BeginObject();
                              out.Key("h");
                              out.Integer(3);
                              out.EndObject();
                              out.EndArray();
                              out.EndObject();
                              out.EndObject();
                          }),
              document.dump(2) + "\n");
}

TEST(RegioncatEscaping, ControlsInNamesShowEscapedInTheTableAndKeepThePictureValidXml) {
    // The result is ignored on purpose of no consequence when the directory exists already, so
    // each test can run alone or after another.
    mkdir(kScratch.c_str(), 0755);
    // The name mixes a sequence that sets a terminal's window title, one that changes colour, a
    // NUL, another C0 control, DEL and a C1 control. It is still valid UTF-8, without which dump
    // would throw when the document is written.
    const std::string name = std::string("a\x1B]0;title\x07 \x1B[31mred ") + '\0' + "\x01\x7F\xC2\x85z";
    nlohmann::json document{
        {"regions",
         {{{"id", 1}, {"dimension", 0}, {"boundingRegions", nlohmann::json::array()}, {"entityName", name}},
          {{"id", 2},
           {"dimension", 1},
           {"boundingRegions", {1}},
           {"physicalGroups", {{{"tag", 7}, {"name", "g\x1B[2J"}}}}}}}};
    const std::string path = Scratch("control-names.json");
    WriteFile(path, document.dump());

    ProgramRun table = RunRegioncat({path});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_FALSE(HoldsRawControl(table.out)) << table.out;
    EXPECT_NE(table.out.find("a\\u001B]0;title\\u0007 \\u001B[31mred \\u0000\\u0001\\u007F\\u0085z"), std::string::npos)
        << table.out;
    // A physical group's name takes another way into the table than an entity's name, so it is
    // checked as well.
    EXPECT_NE(table.out.find("7 \"g\\u001B[2J\""), std::string::npos) << table.out;

    ProgramRun dot = RunRegioncat({"--dot", path});
    ASSERT_EQ(dot.exitCode, 0) << dot.err;
    EXPECT_FALSE(HoldsRawControl(dot.out)) << dot.out;

    const std::string svg = Scratch("control-names.svg");
    ProgramRun picture = RunRegioncat({"--svg", svg, path});
    ASSERT_EQ(picture.exitCode, 0) << picture.err;
    // XML 1.0 forbids most C0 controls even as character references, so one left in a name would
    // spoil the whole picture. The titles expected are the ids of the two regions, not their
    // names.
    EXPECT_EQ(ParseSvgNodeTitles(ReadFile(svg)), (std::set<std::string>{"1", "2"}));

    ProgramRun json = RunRegioncat({"--json", path});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The name must be escaped in the output and yet come back byte for byte once parsed, NUL
    // included: in JSON the escapes lose nothing.
    EXPECT_FALSE(HoldsRawControl(json.out));
    nlohmann::json written = KeptJson(json);
    EXPECT_EQ(written["regions"][0]["entityName"], name);
    EXPECT_EQ(written["regions"][1]["physicalGroups"][0]["name"], "g\x1B[2J");
}

TEST(RegioncatEscaping, MessagesQuoteTheInputEscapedOnOneShortLine) {
    mkdir(kScratch.c_str(), 0755);
    struct BadDocument {
        const char* what;
        std::string text;
        std::string message;  // what follows "regioncat: <path>: "
    };
    const BadDocument cases[] = {
        {"a byte that is no UTF-8", "{\"file\": \"\xFF\", \"regions\": []}",
         "at \"/file\": not JSON: parse error at line 1, column 11: syntax error while parsing value - invalid string: "
         "ill-formed UTF-8 byte; last read: '\"\\xFF'"},
        {"an unclosed array 100,000 deep", std::string(100000, '['),
         "at \"/0/0/0/0/0/0/0/0/\u2026/0/0/0/0/0/0/0/0\" (depth 100000): not JSON: "},
        {"a property named with ESC", R"({"regions": [], "a\u001b[2Jb": 1})",
         "at \"/a\\u001B[2Jb\": no such property here in a catalog document"},
        {"a string left open", "{\"regions\": \"" + std::string(100000, 'x'), "at \"/regions\": not JSON: "},
    };
    int number = 0;
    for (const BadDocument& bad : cases) {
        SCOPED_TRACE(bad.what);
        const std::string path = Scratch("escaped-message-" + std::to_string(++number) + ".json");
        WriteFile(path, bad.text);
        ProgramRun run = RunRegioncat({path});
        EXPECT_EQ(run.exitCode, 1);
        // rfind with position 0 can match only at the start, so this tests for a prefix without
        // searching the rest.
        EXPECT_EQ(run.err.rfind("regioncat: " + path + ": " + bad.message, 0), 0u) << run.err;
        // HoldsRawControl lets line breaks pass, so they are counted here: one, which ends the
        // message.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        // The bound covers the path and the whole message, so neither 100,000-character input can
        // have been quoted in full.
        EXPECT_LT(run.err.size(), 600u);
        EXPECT_FALSE(HoldsRawControl(run.err));
        // FF is no control and HoldsRawControl would miss it, so a raw copy of the bad byte is
        // looked for separately.
        EXPECT_EQ(run.err.find('\xFF'), std::string::npos);
    }
    // Gmsh's own message quotes the token it stopped at.
    const std::string script = Scratch("escaped-message.geo");
    // The first line is valid; the ESC inside the name on the second is what stops Gmsh's parser.
    WriteFile(script, "Point(1) = {0, 0, 0};\nfoo\x1B[31mbar = 3;\n");
    ProgramRun run = RunRegioncat({script});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("(\\u001B)"), std::string::npos) << run.err;
    EXPECT_FALSE(HoldsRawControl(run.err)) << run.err;
}

}  // namespace
