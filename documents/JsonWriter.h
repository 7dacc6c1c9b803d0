// JSON text written as it is produced, into a sink in large pieces: a document of millions of
// regions is never held as a tree of values nor as one string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    // Takes each piece of the text in order; may throw, which stops the writing.
    using Sink = std::function<void(std::string_view)>;

    enum class Layout {
        kIndented,     // a member a line, two spaces a level: regioncat's --json
        kEntryPerLine  // one line, but for the elements of the array that the top object holds (a
                       // document's regions), each on a line of its own: Python's to_json
    };

    // With `scriptSafe`, '<' in a string is written \u003c, so that the text can stand inside an
    // HTML <script> element (outside strings JSON has no '<').
    explicit JsonWriter(Sink sink, Layout layout = Layout::kIndented, bool scriptSafe = false);

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The next member's key; its value follows.
    void Key(std::string_view key);
    void Integer(int64_t value);
    void Unsigned(uint64_t value);
    // Escaped as JSON requires, and every control character (DEL and C1 as well) as \u00xx, so that
    // the text never sends one to a terminal; a byte that is no part of UTF-8 becomes U+FFFD (a CAD
    // file's own encoding), instead of failing the output.
    void String(std::string_view text);
    // A value that is JSON text already, written as it is.
    void Raw(std::string_view json);
    // Ends the document with a line break and hands the rest to the sink.
    void Finish();

private:
    void BeforeValue();
    void Quoted(std::string_view text);
    void Open(char bracket);
    void Close(char bracket);
    // Whether the innermost open container puts its entries on lines of their own.
    bool AtEntryLines() const { return layout == Layout::kEntryPerLine && members.size() == 2; }
    void Flush();

    Sink sink;
    Layout layout;
    bool scriptSafe;
    std::string buffer;
    std::vector<std::size_t> members;  // per open array or object: the values written into it
    bool afterKey = false;
};
