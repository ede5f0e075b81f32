#pragma once
// Text helpers shared by every part of the program. Text is single-byte (the
// ANSI code page, or UTF-8 under the manifest's code page); positions are
// counted from 1, as the callers count them.
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// With a character: the text before its first occurrence (empty when it does
// not occur). With character 0: the first `count` characters.
std::string LeftOfChar(std::string_view text, int count, char ch);

// With a character: the text after its last occurrence (the whole text when it
// does not occur). With character 0: the last `count` characters.
std::string RightOfChar(std::string_view text, int count, char ch);

// 1-based position of the n-th occurrence of `ch` counted from the end; 0 when
// the text is empty or holds fewer than n occurrences.
int CharPosFromEnd(std::string_view text, char ch, int n);

// Splits text into lines: a line ends at CR, LF or CR LF; a final line break
// adds no empty line; a NUL byte ends the text; lines are not trimmed.
std::vector<std::string> SplitLines(std::string_view text);

// Key/value lines: the key ends at the first "=", the value begins after the last.
inline std::string KeyOf(std::string_view line) { return LeftOfChar(line, 0, '='); }
inline std::string ValueOf(std::string_view line) { return RightOfChar(line, 0, '='); }

// Upper-/lower-cases the letters A-Z only; every other byte is left alone.
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);
bool AsciiEqualsNoCase(std::string_view a, std::string_view b);

// A name as rows and messages show it, on one line and readable: a registry
// name may hold any character, and a line break, a NUL or a character that
// turns the text around would make it look like another name (or none).
// Control characters become "\0", "\t", "\n", "\r" or "\x1B", bytes that are
// not UTF-8 "\xFF", and the marks that change the writing direction "\u202E";
// everything else, backslashes included, is shown as it is. Only the text
// shown changes: whoever acts on the name keeps it whole.
std::string ShownName(std::string_view name);

}  // namespace tw
