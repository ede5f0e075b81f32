#include "routines/HostsFile.h"

#include <array>
#include <optional>

#include "common/Text.h"
#include "routines/CommandPath.h"

namespace tw {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\r\f\v";
constexpr char kTcpipParameters[] = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A zone names an interface: "%eth0", "%12".
bool IsZoneChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == '.';
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::array<uint8_t, 4>> ParseIpv4(std::string_view text) {
  std::array<uint8_t, 4> bytes{};
  for (size_t part = 0; part < 4; ++part) {
    size_t digits = 0;
    unsigned value = 0;
    while (digits < text.size() && IsDigit(text[digits])) {
      value = value * 10 + static_cast<unsigned>(text[digits] - '0');
      if (++digits > 3) return std::nullopt;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    bytes[part] = static_cast<uint8_t>(value);
    text.remove_prefix(digits);
    if (part < 3) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
  }
  if (!text.empty()) return std::nullopt;
  return bytes;
}

// Groups of up to four hex digits split by ':', one "::" standing for as
// many zero groups as are missing, the last 32 bits optionally dotted.
std::optional<std::array<uint8_t, 16>> ParseIpv6(std::string_view text) {
  const size_t zone = text.find('%');
  if (zone != std::string_view::npos) {
    if (zone + 1 == text.size()) return std::nullopt;
    for (char c : text.substr(zone + 1))
      if (!IsZoneChar(c)) return std::nullopt;
    text = text.substr(0, zone);
  }
  std::array<uint8_t, 16> bytes{};
  size_t filled = 0;
  std::optional<size_t> gap;
  if (text.starts_with("::")) {
    gap = 0;
    text.remove_prefix(2);
  } else if (text.starts_with(":")) {
    return std::nullopt;
  }
  while (!text.empty()) {
    const size_t end = text.find(':');
    const std::string_view group = text.substr(0, end);
    if (end == std::string_view::npos && group.find('.') != std::string_view::npos) {
      const auto tail = ParseIpv4(group);
      if (!tail || filled + 4 > 16) return std::nullopt;
      for (uint8_t b : *tail) bytes[filled++] = b;
      text = {};
      break;
    }
    if (group.empty() || group.size() > 4 || filled + 2 > 16) return std::nullopt;
    unsigned value = 0;
    for (char c : group) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    bytes[filled++] = static_cast<uint8_t>(value >> 8);
    bytes[filled++] = static_cast<uint8_t>(value);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
    if (text.starts_with(":")) {
      if (gap) return std::nullopt;
      gap = filled;
      text.remove_prefix(1);
    } else if (text.empty()) {
      return std::nullopt;  // a closing single ':'
    }
  }
  if (!gap) return filled == 16 ? std::optional(bytes) : std::nullopt;
  if (filled == 16) return std::nullopt;  // "::" must stand for at least one group
  // The groups after the gap move to the end; the gap is zeros.
  const size_t after = filled - *gap;
  std::array<uint8_t, 16> spread{};
  for (size_t i = 0; i < *gap; ++i) spread[i] = bytes[i];
  for (size_t i = 0; i < after; ++i) spread[16 - after + i] = bytes[*gap + i];
  return spread;
}

bool BlockingIpv4(const std::array<uint8_t, 4>& a) {
  return a[0] == 127 || (a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0);
}

// Splits the file into lines: the text and its ending ("\r\n", "\n" or "" for
// the last line), the byte-order mark kept apart.
struct RawLine {
  std::string_view text;
  std::string_view ending;
};

std::vector<RawLine> SplitRawLines(std::string_view bytes) {
  std::vector<RawLine> lines;
  while (!bytes.empty()) {
    const size_t newline = bytes.find('\n');
    std::string_view text = bytes.substr(0, newline);
    size_t endingSize = newline == std::string_view::npos ? 0 : 1;
    if (endingSize && !text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
      ++endingSize;
    }
    lines.push_back({text, bytes.substr(text.size(), endingSize)});
    bytes.remove_prefix(text.size() + endingSize);
  }
  return lines;
}

THostsLine ReadLine(std::string_view text, size_t number) {
  THostsLine line{number, std::string(text), {}, {}};
  text = text.substr(0, text.find('#'));
  std::vector<std::string_view> words;
  while (true) {
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const size_t end = text.find_first_of(kBlanks);
    words.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end);
  }
  if (words.size() < 2 || !IsHostsAddress(words[0])) return line;
  line.Address = std::string(words[0]);
  for (size_t i = 1; i < words.size(); ++i) line.Names.emplace_back(words[i]);
  return line;
}

}  // namespace

bool IsHostsAddress(std::string_view text) {
  if (text.find(':') != std::string_view::npos) return ParseIpv6(text).has_value();
  return ParseIpv4(text).has_value();
}

bool IsBlockingAddress(std::string_view address) {
  if (address.find(':') == std::string_view::npos) {
    const auto v4 = ParseIpv4(address);
    return v4 && BlockingIpv4(*v4);
  }
  const auto v6 = ParseIpv6(address);
  if (!v6) return false;
  const std::array<uint8_t, 16>& a = *v6;
  bool zerosBefore = true;
  for (size_t i = 0; i < 10; ++i) zerosBefore = zerosBefore && a[i] == 0;
  if (!zerosBefore) return false;
  if (a[10] == 0xFF && a[11] == 0xFF) return BlockingIpv4({a[12], a[13], a[14], a[15]});
  bool zeros = a[10] == 0 && a[11] == 0 && a[12] == 0 && a[13] == 0 && a[14] == 0;
  return zeros && (a[15] == 0 || a[15] == 1);
}

std::vector<THostsLine> ParseHostsFile(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::vector<THostsLine> lines;
  size_t number = 0;
  for (const RawLine& raw : SplitRawLines(bytes)) lines.push_back(ReadLine(raw.text, ++number));
  return lines;
}

std::string CommentOutHostNames(std::string_view bytes, const HostsNamePick& cut, size_t* changed) {
  std::string out;
  out.reserve(bytes.size() + 64);
  if (bytes.starts_with(kByteOrderMark)) {
    out.append(kByteOrderMark);
    bytes.remove_prefix(kByteOrderMark.size());
  }
  const std::vector<RawLine> lines = SplitRawLines(bytes);
  // A line split after the file's last line needs an ending between them:
  // the one the file uses.
  std::string_view usual = "\r\n";
  for (const RawLine& raw : lines)
    if (!raw.ending.empty()) {
      usual = raw.ending;
      break;
    }
  size_t count = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const RawLine& raw = lines[i];
    const THostsLine line = ReadLine(raw.text, i + 1);
    std::vector<std::string> kept;
    bool cutOne = false;
    for (const std::string& name : line.Names) {
      if (cut(line, name))
        cutOne = true;
      else
        kept.push_back(name);
    }
    if (!cutOne) {
      out.append(raw.text).append(raw.ending);
      continue;
    }
    ++count;
    out.append(kHostsCommentMark).append(raw.text);
    if (kept.empty()) {
      out.append(raw.ending);
      continue;
    }
    out.append(raw.ending.empty() ? usual : raw.ending).append(line.Address);
    for (const std::string& name : kept) out.append("\t").append(name);
    out.append(raw.ending);
  }
  if (changed) *changed = count;
  return out;
}

std::string HostsFilePath(Registry& registry, SystemInfo& system) {
  std::string folder;
  try {
    if (OpenedKey key = registry.OpenKey(RegRoot::LocalMachine, kTcpipParameters, RegAccess::Read))
      folder = ExpandEnvironmentVariables(key->ReadString("DataBasePath"), system);
  } catch (const RegistryError&) {
    // A value of another type: the system then reads the usual place.
    folder.clear();
  }
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == ' ')) folder.pop_back();
  if (folder.empty()) {
    folder = system.SystemDir();
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    folder += "\\drivers\\etc";
  }
  return folder + "\\hosts";
}

}  // namespace tw
