#pragma once
#include <string>
#include <string_view>

namespace ludo {

// Text that players type for others to see (chat, names). The server cleans what it receives and a
// client cleans what it shows, so a message can neither carry terminal or layout controls nor turn
// the text around it backwards.
//
//   if (!PlayerText::IsValidUtf8(msg)) return Err::ChatBad;   // refuse what is not text at all
//   std::string shown = PlayerText::Clean(msg);               // "hi\x1b[2J" -> "hi[2J"
namespace PlayerText {

// Well-formed UTF-8: no stray or missing continuation bytes, overlong forms, surrogates or code
// points above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The text without C0 and C1 controls, DEL, the line and paragraph separators and the invisible
// direction marks, embeddings, overrides and isolates (U+061C, U+200E/F, U+202A..U+202E,
// U+2066..U+2069). Each ill-formed UTF-8 sequence becomes U+FFFD.
std::string Clean(std::string_view text);

// Characters (code points) of well-formed UTF-8.
size_t Length(std::string_view text);

}  // namespace PlayerText
}  // namespace ludo
