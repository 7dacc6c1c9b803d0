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

    // Arrays and objects open one member a line, indented two spaces a level. With `scriptSafe`,
    // '<' in a string is written \u003c, so that the text can stand inside an HTML <script> element
    // (outside strings JSON has no '<').
    explicit JsonWriter(Sink sink, bool scriptSafe = false);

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
    // Ends the document with a line break and hands the rest to the sink.
    void Finish();

private:
    void BeforeValue();
    void Quoted(std::string_view text);
    void Close(char bracket);
    void Flush();

    Sink sink;
    bool scriptSafe;
    std::string buffer;
    std::vector<std::size_t> members;  // per open array or object: the values written into it
    bool afterKey = false;
};
