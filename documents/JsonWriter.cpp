// The indented layout is nlohmann-json's dump(2): an empty array or object as [] or {}, every other
// one a member a line. The entry-per-line layout is Python's json.dumps of each entry, the entries
// joined by ",\n" between the lines "[" and "]".
#include "JsonWriter.h"

#include <charconv>
#include <utility>

#include "Utf8.h"

namespace {

// The size at which Close hands the buffer to the sink. It is a threshold and no limit: scalars do
// not flush, so a long array of numbers stays in the buffer until a container closes.
constexpr std::size_t kPiece = 1 << 20;

}  // namespace

JsonWriter::JsonWriter(Sink sink, Layout layout, bool scriptSafe)
    : sink(std::move(sink)), layout(layout), scriptSafe(scriptSafe) {
    buffer.reserve(kPiece + 4096);
}

void JsonWriter::BeforeValue() {
    // A value after its key takes no separator: Key has already written one and counted the
    // member, so an object's count is its members and not twice that.
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (members.empty()) return;
    const bool first = members.back()++ == 0;
    if (layout == Layout::kIndented) {
        buffer += first ? "\n" : ",\n";
        // `members` holds one count per open container, so the members of the top object, at size
        // 1, are indented by 2 spaces and those one level deeper by 4.
        buffer.append(2 * members.size(), ' ');
    } else if (!first) {
        buffer += AtEntryLines() ? ",\n" : ", ";
    }
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    buffer += bracket;
    members.push_back(0);
    // Asked after the push, so that the container just opened counts: one directly inside the top
    // object makes the size 2. When it stays empty, the text is "[", a line break and "]".
    if (AtEntryLines()) buffer += '\n';
}

void JsonWriter::Close(char bracket) {
    // Read before the pop, since AtEntryLines goes by the number of containers open.
    const bool entryLines = AtEntryLines();
    const std::size_t written = members.back();
    members.pop_back();
    if (written != 0 && entryLines) {
        buffer += '\n';
    } else if (written != 0 && layout == Layout::kIndented) {
        buffer += '\n';
        buffer.append(2 * members.size(), ' ');
    }
    buffer += bracket;
    if (buffer.size() >= kPiece) Flush();
}

void JsonWriter::BeginObject() { Open('{'); }

void JsonWriter::BeginArray() { Open('['); }

void JsonWriter::EndObject() { Close('}'); }

void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    Quoted(key);
    buffer += ": ";
    afterKey = true;
}

void JsonWriter::Integer(int64_t value) {
    BeforeValue();
    char text[24];
    buffer.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void JsonWriter::Unsigned(uint64_t value) {
    BeforeValue();
    char text[24];
    buffer.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    Quoted(text);
}

void JsonWriter::Quoted(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    buffer += '"';
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\' && !(scriptSafe && c == '<')) {
            buffer += c;
            ++at;
            continue;
        }
        uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(text, at, codePoint);
        // One bad byte is replaced and the scan goes on at the next, so a valid character right
        // after it is kept.
        if (length == 0) {
            buffer += "\uFFFD";
            ++at;
            continue;
        }
        switch (codePoint) {
            case '"':
                buffer += "\\\"";
                break;
            case '\\':
                buffer += "\\\\";
                break;
            case '\b':
                buffer += "\\b";
                break;
            case '\f':
                buffer += "\\f";
                break;
            case '\n':
                buffer += "\\n";
                break;
            case '\r':
                buffer += "\\r";
                break;
            case '\t':
                buffer += "\\t";
                break;
            default:
                if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == '<') {
                    buffer += "\\u00";
                    buffer += kHex[codePoint >> 4];
                    buffer += kHex[codePoint & 0xF];
                } else {
                    buffer.append(text, at, length);
                }
        }
        at += length;
    }
    buffer += '"';
}

void JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    buffer += json;
}

void JsonWriter::Finish() {
    buffer += '\n';
    Flush();
}

void JsonWriter::Flush() {
    sink(buffer);
    buffer.clear();
}
