#include "platform/ProfileFile.h"

#include <cstdlib>

#include "common/Text.h"

namespace tw {

std::string LockRefusedMessage(const std::string& file) {
  return "Unable to write to " + file + ": another program is changing it. Please try again.";
}

std::string LockFileName(const std::string& file) { return file + ".lock"; }

std::string LockFileRefusedMessage(const std::string& file) {
  return "Unable to write to " + file + ": its lock file " + LockFileName(file) +
         " could not be made (the folder is missing or this user may not write there).";
}

void CheckProfileWrite(std::string_view section, std::string_view key, std::string_view value) {
  auto breaksLines = [](std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; };
  if (breaksLines(section) || section.find(']') != std::string_view::npos)
    throw ProfileError("Invalid section name [" + std::string(section.substr(0, section.find_first_of(std::string_view("\r\n\0", 3)))) + "]");
  if (breaksLines(key) || (!key.empty() && key.front() == '['))
    throw ProfileError("Invalid key name in section [" + std::string(section) + "]");
  if (breaksLines(value)) throw ProfileError("Invalid value for key " + std::string(key) + " (holds a line break)");
}

namespace {
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}
}  // namespace

std::optional<std::string> SectionValue(const std::vector<std::string>& lines, std::string_view key) {
  const std::string_view wanted = TrimBlanks(key);
  for (const std::string& line : lines) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view text(line);
    if (!AsciiEqualsNoCase(TrimBlanks(text.substr(0, equals)), wanted)) continue;
    std::string_view value = TrimBlanks(text.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

bool ParseIniInteger(std::string_view text, int32_t& value) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  // 64 bits hold any 32-bit value with room for the overflow check.
  uint64_t number = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    number = number * base + digit;
    // Hexadecimal may spell the full 32-bit pattern (0xFFFFFFFF = -1).
    if (number > (base == 16 ? 0xFFFFFFFFull : 0x80000000ull)) return false;
  }
  if (base == 10 && !negative && number > 0x7FFFFFFFull) return false;
  const uint32_t bits = static_cast<uint32_t>(number);
  value = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const {
  int32_t value = 0;
  return ParseIniInteger(ReadString(section, key, ""), value) ? value : fallback;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace tw
