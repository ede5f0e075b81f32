#include "routines/RegFile.h"

#include <cstdint>
#include <optional>

#include "common/Text.h"
#include "common/Utf16.h"

namespace tw {

namespace {

// The Registry Editor cuts a hex line once one more "xx," would take it past
// this width; the "\" that ends the line comes on top.
constexpr size_t kHexLineWidth = 79;
constexpr char kHexDigits[] = "0123456789abcdef";

std::string Quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Characters as the Registry Editor counts them for its line width: a
// multi-byte UTF-8 sequence is one.
size_t Width(std::string_view text) {
  size_t width = 0;
  for (char c : text)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++width;
  return width;
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A name in the own form: "%" and the characters below 32 as "%" and two hex
// digits, so that no name breaks a line or holds a NUL.
std::string PercentEncoded(std::string_view name) {
  // Upper-case digits, as the backup index writes its fields.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '%' || byte < 0x20) {
      out.push_back('%');
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// A REG_SZ the quoted form gives back byte for byte: one text, its NUL last
// and only there, and nothing that would break the line.
bool IsPlainText(const RegValue& value) {
  const std::string& data = value.data;
  return value.type == RegType::String && !data.empty() && data.find('\0') == data.size() - 1 &&
         !HasLineBreak(data) && Utf8ToUtf16Le(data).has_value();
}

void AppendHexLine(std::string& out, std::string prefix, std::string_view bytes) {
  std::string line = std::move(prefix);
  size_t width = Width(line);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // At least one byte stays on each line, however long the name before it.
    const bool fits = width + 3 <= kHexLineWidth || line.back() == ':';
    if (!fits) {
      out.append(line).append("\\\r\n");
      line = "  ";
      width = 2;
    }
    const auto byte = static_cast<uint8_t>(bytes[i]);
    line.push_back(kHexDigits[byte >> 4]);
    line.push_back(kHexDigits[byte & 0x0F]);
    width += 2;
    if (i + 1 < bytes.size()) {
      line.push_back(',');
      ++width;
    }
  }
  out.append(line).append("\r\n");
}

std::string TypeTag(RegType type) {
  if (type == RegType::Binary) return "hex:";
  std::string tag;
  for (uint32_t code = static_cast<uint32_t>(type); code != 0 || tag.empty(); code >>= 4)
    tag.insert(tag.begin(), kHexDigits[code & 0x0F]);
  return "hex(" + tag + "):";
}

void AppendValue(std::string& out, const TRegFileKey& key, const TRegFileValue& entry, RegFileForm form) {
  const auto refuse = [&](const std::string& why) {
    throw RegFileError("The value " + Quoted(ShownName(entry.name)) + " of " +
                       ShownName(FullKeyName(key.root, key.path)) + " " + why +
                       " and can not be saved as a registry export file.");
  };
  if (form == RegFileForm::Export && HasLineBreakOrNul(entry.name)) refuse("has a line break or a NUL in its name");
  if (!Utf8ToUtf16Le(entry.name)) refuse("has a name that is not UTF-8 text");

  const std::string name = form == RegFileForm::Own ? PercentEncoded(entry.name) : entry.name;
  std::string prefix = entry.name.empty() ? "@=" : std::string("\"").append(Escaped(name)).append("\"=");
  if (entry.deleted) {
    out.append(prefix).append("-\r\n");
    return;
  }
  const RegValue& value = entry.value;
  if (IsPlainText(value)) {
    out.append(prefix).append("\"").append(Escaped(std::string_view(value.data).substr(0, value.data.size() - 1)));
    out.append("\"\r\n");
    return;
  }
  if (value.type == RegType::DWord && value.data.size() == 4) {
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<uint8_t>(value.data[static_cast<size_t>(i)]);
    std::string digits(8, '0');
    for (int i = 7; i >= 0; --i, number >>= 4) digits[static_cast<size_t>(i)] = kHexDigits[number & 0x0F];
    out.append(prefix).append("dword:").append(digits).append("\r\n");
    return;
  }
  std::string bytes = value.data;
  if (value.type == RegType::String || value.type == RegType::ExpandString || value.type == RegType::MultiString) {
    auto wide = Utf8ToUtf16Le(value.data);
    if (!wide) refuse("holds text that is not UTF-8");
    bytes = std::move(*wide);
  }
  AppendHexLine(out, prefix + TypeTag(value.type), bytes);
}

// ---- reading ----

class Reader {
 public:
  Reader(std::vector<std::string> lines, bool version5, bool own)
      : lines_(std::move(lines)), version5_(version5), own_(own) {}

  std::vector<TRegFileKey> Read() {
    for (at_ = 1; at_ < lines_.size(); ++at_) {
      const std::string_view line = TrimLeft(lines_[at_]);
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') ReadSection(line);
      else if (line.front() == '@' || line.front() == '"') ReadValue(line);
      else Fail("this is neither a key, a value nor a comment");
    }
    return std::move(keys_);
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw RegFileError("Line " + std::to_string(at_ + 1) + ": " + why + ".");
  }

  static std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
  }
  static std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  }

  void ReadSection(std::string_view line) {
    line = TrimRight(line);
    if (line.size() > 1 && line[1] == '-') Fail("the file deletes a key, which a backup never does");
    if (line.back() != ']') Fail("a key line must end with \"]\"");
    const std::string_view name = line.substr(1, line.size() - 2);
    const size_t slash = name.find('\\');
    const std::string_view rootName = name.substr(0, slash);
    std::optional<RegRoot> root;
    for (RegRoot each : kRegRoots)
      if (AsciiEqualsNoCase(rootName, RegRootName(each))) root = each;
    if (!root) Fail("the key must begin with one of the roots HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
                    "HKEY_LOCAL_MACHINE, HKEY_USERS or HKEY_CURRENT_CONFIG");
    std::string path = slash == std::string_view::npos ? std::string() : NormalizeKeyPath(name.substr(slash));
    if (path.empty()) Fail("a root key alone can not be restored");
    if (path.find("\\\\") != std::string::npos) Fail("a key name in the path is empty");
    if (own_) path = PercentDecoded(path);
    keys_.push_back(TRegFileKey{*root, path, {}});
  }

  // The text of a quoted name or string starting at text[0] == '"'; `rest`
  // gets what follows the closing quote.
  std::string Unquote(std::string_view text, std::string_view& rest) const {
    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        rest = text.substr(i + 1);
        return out;
      }
      // Only a backslash or a quote is escaped; any other backslash is itself.
      if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) ++i;
      out.push_back(text[i]);
    }
    Fail("a quoted text has no closing quote");
  }

  void ReadValue(std::string_view line) {
    if (keys_.empty()) Fail("a value comes before the first key");
    TRegFileValue entry;
    std::string_view rest;
    if (line.front() == '@') rest = line.substr(1);
    else entry.name = own_ ? PercentDecoded(Unquote(line, rest)) : Unquote(line, rest);
    rest = TrimLeft(rest);
    if (rest.empty() || rest.front() != '=') Fail("the value name must be followed by \"=\"");
    rest = TrimRight(TrimLeft(rest.substr(1)));

    if (!rest.empty() && rest.front() == '"') {
      std::string_view after;
      entry.value = RegValue{RegType::String, Unquote(rest, after)};
      if (!TrimLeft(after).empty()) Fail("there is more after the closing quote");
      entry.value.data.push_back('\0');
    } else if (rest == "-") {
      entry.deleted = true;
    } else if (StartsWithNoCase(rest, "dword:")) {
      entry.value = RegValue{RegType::DWord, DWordBytes(rest.substr(6))};
    } else if (StartsWithNoCase(rest, "hex")) {
      entry.value = HexValue(rest.substr(3));
    } else {
      Fail("the data of " + Quoted(entry.name) + " is neither text, dword: nor hex");
    }
    keys_.back().values.push_back(std::move(entry));
  }

  std::string PercentDecoded(std::string_view name) const {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] != '%') {
        out.push_back(name[i]);
        continue;
      }
      const auto byte = i + 2 < name.size() ? HexNumber(name.substr(i + 1, 2), 2) : std::nullopt;
      if (!byte) Fail("a \"%\" in a name must be followed by two hex digits");
      out.push_back(static_cast<char>(*byte));
      i += 2;
    }
    return out;
  }

  static bool StartsWithNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && AsciiEqualsNoCase(text.substr(0, start.size()), start);
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // One to `most` hex digits, nothing else.
  std::optional<uint32_t> HexNumber(std::string_view digits, size_t most) const {
    if (digits.empty() || digits.size() > most) return std::nullopt;
    uint32_t number = 0;
    for (char c : digits) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      number = (number << 4) | static_cast<uint32_t>(digit);
    }
    return number;
  }

  std::string DWordBytes(std::string_view digits) const {
    const auto number = HexNumber(digits, 8);
    if (!number) Fail("a dword needs one to eight hex digits");
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((*number >> (8 * i)) & 0xFF);
    return bytes;
  }

  // After "hex": ":" for REG_BINARY or "(type):", then the bytes, which may
  // go on over the following lines while a line ends in "\".
  RegValue HexValue(std::string_view rest) {
    RegValue value{RegType::Binary, {}};
    if (!rest.empty() && rest.front() == '(') {
      const size_t close = rest.find(')');
      const auto type = close == std::string_view::npos ? std::nullopt : HexNumber(rest.substr(1, close - 1), 8);
      if (!type) Fail("hex( must hold a type of one to eight hex digits and a \")\"");
      value.type = static_cast<RegType>(*type);
      rest = rest.substr(close + 1);
    }
    if (rest.empty() || rest.front() != ':') Fail("hex data must begin with \":\"");
    std::string list(rest.substr(1));
    while (!list.empty() && list.back() == '\\') {
      list.pop_back();
      if (at_ + 1 >= lines_.size()) Fail("the file ends inside hex data");
      ++at_;
      list.append(TrimRight(TrimLeft(lines_[at_])));
    }
    value.data = HexList(list);
    const bool text = value.type == RegType::String || value.type == RegType::ExpandString ||
                      value.type == RegType::MultiString;
    if (text && version5_) {
      auto narrow = Utf16LeToUtf8(value.data);
      if (!narrow) Fail("the text in hex(" + std::to_string(static_cast<uint32_t>(value.type)) + ") is not UTF-16");
      value.data = std::move(*narrow);
    }
    return value;
  }

  // "01,ab, 2" -> bytes; a comma may end the list.
  std::string HexList(std::string_view list) const {
    std::string bytes;
    list = TrimRight(TrimLeft(list));
    while (!list.empty()) {
      const size_t comma = list.find(',');
      const auto byte = HexNumber(TrimRight(TrimLeft(list.substr(0, comma))), 2);
      if (!byte) Fail("hex data must be bytes of one or two hex digits separated by commas");
      bytes.push_back(static_cast<char>(*byte));
      if (comma == std::string_view::npos) break;
      list = TrimLeft(list.substr(comma + 1));
    }
    return bytes;
  }

  std::vector<std::string> lines_;
  bool version5_;
  bool own_;  // the program's own form: names are percent-encoded
  size_t at_ = 0;
  std::vector<TRegFileKey> keys_;
};

// The file's text as UTF-8: a UTF-16LE file by its byte order mark, a UTF-8
// one with or without it (the program's own code page is UTF-8).
std::string DecodeText(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    auto text = Utf16LeToUtf8(bytes.substr(2));
    if (!text) throw RegFileError("The file is not whole UTF-16 text.");
    return std::move(*text);
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return std::string(bytes);
}

}  // namespace

bool ExportFileCarriesNames(const std::vector<TRegFileKey>& keys) {
  for (const TRegFileKey& key : keys) {
    if (HasLineBreakOrNul(key.path)) return false;
    for (const TRegFileValue& value : key.values)
      if (HasLineBreakOrNul(value.name)) return false;
  }
  return true;
}

std::string WriteRegFile(const std::vector<TRegFileKey>& keys, RegFileForm form) {
  std::string text = std::string(form == RegFileForm::Own ? kOwnRegFileHeader : kRegFileHeader5) + "\r\n\r\n";
  for (const TRegFileKey& key : keys) {
    const std::string path = NormalizeKeyPath(key.path);
    if (path.empty() || (form == RegFileForm::Export && HasLineBreakOrNul(path)) || !Utf8ToUtf16Le(path))
      throw RegFileError("The key " + Quoted(ShownName(FullKeyName(key.root, path))) +
                         " can not be saved as a registry export file.");
    // The root and the path as they are: a file names no view.
    text.append("[").append(RegRootName(key.root)).append("\\");
    text.append(form == RegFileForm::Own ? PercentEncoded(path) : path).append("]\r\n");
    for (const TRegFileValue& value : key.values) AppendValue(text, key, value, form);
    text.append("\r\n");
  }
  // Every part was checked above, so the whole converts.
  return "\xFF\xFE" + Utf8ToUtf16Le(text).value();
}

std::vector<TRegFileKey> ReadRegFile(std::string_view bytes) {
  const std::string text = DecodeText(bytes);
  if (text.find('\0') != std::string::npos) throw RegFileError("The file holds a NUL character.");
  std::vector<std::string> lines = SplitLines(text);
  const std::string_view header = lines.empty() ? std::string_view() : std::string_view(lines[0]);
  const auto first = header.substr(0, header.find_last_not_of(" \t") + 1);
  const bool own = first == kOwnRegFileHeader;
  const bool version5 = own || first == kRegFileHeader5;
  if (!version5 && first != kRegFileHeader4)
    throw RegFileError(std::string("The file is not a registry export: its first line is not \"") + kRegFileHeader5 +
                       "\", \"" + kRegFileHeader4 + "\" or \"" + kOwnRegFileHeader + "\".");
  return Reader(std::move(lines), version5, own).Read();
}

}  // namespace tw
