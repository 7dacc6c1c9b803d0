// Text from a model or a document as regioncat shows it on a terminal, in a picture or in a
// message: a name may hold anything JSON can escape, and a terminal obeys what it is sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `text` with every control character (C0, DEL, C1) as \uXXXX, the form a document escapes it in,
// every byte that is no part of UTF-8 as \xXX, and U+FFFE and U+FFFF (which XML forbids as well) as
// \uFFFE and \uFFFF; everything else, a backslash included, as it is.
std::string ShownText(std::string_view text);

// ShownText of `text`, cut after `longest` characters, an ellipsis saying so.
std::string ShownExcerpt(std::string_view text, std::size_t longest);

// A JSON pointer for a message, in quotes: whole up to a line's worth, else its first and last steps
// around an ellipsis, then " (depth N)" after the quotes; shown as ShownText.
std::string QuotedPointer(std::string_view pointer);
