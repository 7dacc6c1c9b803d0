// The escaping of ShownText, character by character as Utf8SequenceAt decodes them.
#include "ShownText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Utf8.h"

namespace {

// This is asked of the decoded code point and not of a byte, because bytes 0x80 to 0x9F also occur
// inside ordinary multi-byte characters.
bool Escaped(uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0xFFFE || codePoint == 0xFFFF;
}

std::string Hex(const char* form, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

// ShownText of `text`, stopping after `longest` characters; `cut` tells whether any were left.
std::string Shown(std::string_view text, std::size_t longest, bool& cut) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        // Tested before decoding, so a text of exactly `longest` characters ends the loop uncut.
        // An escape counts as one character however long it prints.
        if (characters == longest) {
            cut = true;
            return shown;
        }
        uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(text, at, codePoint);
        // Only one byte is consumed, so decoding resumes at the very next one: E2 82 41 is shown
        // as \xE2\x82A.
        if (length == 0) {
            shown += Hex("\\x%02X", static_cast<unsigned char>(text[at]));
            ++at;
        } else if (Escaped(codePoint)) {
            shown += Hex("\\u%04X", codePoint);
            at += length;
        } else {
            shown.append(text, at, length);
            at += length;
        }
    }
    cut = false;
    return shown;
}

}  // namespace

std::string ShownText(std::string_view text) {
    bool cut;
    // A text has no more characters than bytes, so this limit never cuts.
    return Shown(text, text.size(), cut);
}

std::string ShownExcerpt(std::string_view text, std::size_t longest) {
    bool cut;
    std::string shown = Shown(text, longest, cut);
    return cut ? shown + "\u2026" : shown;
}

std::string QuotedPointer(std::string_view pointer) {
    // The steps kept at either end of a long pointer: enough to see where it starts and what it is in.
    constexpr std::size_t kLongestWhole = 200, kStepsKept = 8;
    if (pointer.size() <= kLongestWhole) return '"' + ShownText(pointer) + '"';
    std::size_t depth = static_cast<std::size_t>(std::count(pointer.begin(), pointer.end(), '/'));
    std::size_t headEnd = 0;
    // The search starts past the leading slash, so eight finds stop at the ninth slash, with eight
    // whole steps before it.
    for (std::size_t step = 0; step < kStepsKept && headEnd != std::string_view::npos; ++step)
        headEnd = pointer.find('/', headEnd + 1);
    std::size_t tailStart = pointer.size();
    for (std::size_t step = 0; step < kStepsKept && tailStart != std::string_view::npos && tailStart > 0; ++step)
        tailStart = pointer.rfind('/', tailStart - 1);
    const std::string depthText = " (depth " + std::to_string(depth) + ")";
    // With 12 steps the head ends at slash 9 and the tail would start at slash 5. Such an overlap,
    // or too few slashes, gives one plain excerpt instead; splitting takes at least 17 steps.
    if (headEnd == std::string_view::npos || tailStart == std::string_view::npos || tailStart <= headEnd)
        return '"' + ShownExcerpt(pointer, kLongestWhole) + '"' + depthText;
    return '"' + ShownExcerpt(pointer.substr(0, headEnd), kLongestWhole / 2) + "/\u2026" +
           ShownExcerpt(pointer.substr(tailStart), kLongestWhole / 2) + '"' + depthText;
}
