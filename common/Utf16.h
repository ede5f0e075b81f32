#pragma once
// UTF-8 text (the program's own, under the manifest's code page) to and from
// the UTF-16LE bytes that Windows keeps its strings in and that registry
// export files are written in. Both directions refuse what they cannot carry
// over exactly, so a round trip never changes a byte.
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// Nothing when the text is not well-formed UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF).
std::optional<std::string> Utf8ToUtf16Le(std::string_view text);

// Nothing when the bytes are of odd length or hold a surrogate without its
// partner.
std::optional<std::string> Utf16LeToUtf8(std::string_view bytes);

}  // namespace tw
