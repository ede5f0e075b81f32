#include "platform/TaskDefinition.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>


namespace tw {

namespace {

constexpr int kMaxDepth = 64;
constexpr size_t kMaxElements = 20000;

// An element of the document: its local name (any "prefix:" dropped), its
// text and its child elements.
struct Element {
  std::string name;
  std::string rawName;  // with its prefix, as the end tag repeats it
  std::string text;
  // Where it lies in the document: its start tag's "<", the first byte
  // after that tag, the end tag's "<" and the byte after the end; for an
  // empty element written "<X/>" the content is empty at the "/>".
  size_t begin = 0, contentBegin = 0, contentEnd = 0, end = 0;
  bool selfClosing = false;
  std::vector<std::unique_ptr<Element>> children;

  const Element* Child(std::string_view wanted) const {
    for (const auto& child : children)
      if (child->name == wanted) return child.get();
    return nullptr;
  }
  std::string ChildText(std::string_view wanted) const {
    const Element* child = Child(wanted);
    return child ? child->text : std::string();
  }
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The document's root element; nothing when the text is not well-formed.
  std::unique_ptr<Element> Document() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    if (!SkipMisc()) return nullptr;
    if (!Peek('<')) return nullptr;
    auto root = ReadElement(0);
    if (!root || !SkipMisc() || at_ != text_.size()) return nullptr;
    return root;
  }

 private:
  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool StartsWith(std::string_view what) const { return text_.substr(at_, what.size()) == what; }
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      ++at_;
  }
  bool SkipPast(std::string_view end) {
    const size_t found = text_.find(end, at_);
    if (found == std::string_view::npos) return false;
    at_ = found + end.size();
    return true;
  }
  // Blanks, comments, processing instructions and a document type between elements.
  bool SkipMisc() {
    for (;;) {
      SkipBlanks();
      if (StartsWith("<?")) {
        if (!SkipPast("?>")) return false;
      } else if (StartsWith("<!--")) {
        if (!SkipPast("-->")) return false;
      } else if (StartsWith("<!DOCTYPE")) {
        // No entity of a document type is ever expanded.
        if (!SkipPast(">")) return false;
      } else {
        return true;
      }
    }
  }
  static bool NameChar(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '>' && c != '/' && c != '=' && c != '<' &&
           c != '"' && c != '\'';
  }
  std::string ReadName() {
    const size_t start = at_;
    while (at_ < text_.size() && NameChar(text_[at_])) ++at_;
    return std::string(text_.substr(start, at_ - start));
  }
  static std::string LocalName(const std::string& name) {
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
  }
  static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Text with its references replaced; false for an unknown or broken one.
  static bool Decode(std::string_view raw, std::string& out) {
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      const size_t end = raw.find(';', i);
      if (end == std::string_view::npos || end - i > 12) return false;
      const std::string_view ref = raw.substr(i + 1, end - i - 1);
      if (ref == "amp") out += '&';
      else if (ref == "lt") out += '<';
      else if (ref == "gt") out += '>';
      else if (ref == "quot") out += '"';
      else if (ref == "apos") out += '\'';
      else if (ref.size() >= 2 && ref[0] == '#') {
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        uint32_t code = 0;
        for (char c : digits) {
          int value = -1;
          if (c >= '0' && c <= '9') value = c - '0';
          else if (hex && c >= 'a' && c <= 'f') value = c - 'a' + 10;
          else if (hex && c >= 'A' && c <= 'F') value = c - 'A' + 10;
          if (value < 0) return false;
          code = code * (hex ? 16 : 10) + static_cast<uint32_t>(value);
          if (code > 0x10FFFF) return false;
        }
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
        AppendUtf8(out, code);
      } else {
        return false;
      }
      i = end;
    }
    return true;
  }

  std::unique_ptr<Element> ReadElement(int depth) {
    if (depth > kMaxDepth || ++elements_ > kMaxElements) return nullptr;
    auto element = std::make_unique<Element>();
    element->begin = at_++;  // '<'
    const std::string name = ReadName();
    if (name.empty()) return nullptr;
    element->name = LocalName(name);
    element->rawName = name;
    // Attributes are passed over (the schema keeps nothing we read in them),
    // but must be well-formed.
    for (;;) {
      SkipBlanks();
      if (StartsWith("/>")) {
        element->contentBegin = element->contentEnd = at_;
        element->selfClosing = true;
        at_ += 2;
        element->end = at_;
        return element;
      }
      if (Peek('>')) {
        element->contentBegin = ++at_;
        break;
      }
      if (ReadName().empty()) return nullptr;
      SkipBlanks();
      if (!Peek('=')) return nullptr;
      ++at_;
      SkipBlanks();
      if (!Peek('"') && !Peek('\'')) return nullptr;
      const char quote = text_[at_++];
      const size_t end = text_.find(quote, at_);
      if (end == std::string_view::npos) return nullptr;
      std::string value;
      if (!Decode(text_.substr(at_, end - at_), value)) return nullptr;
      at_ = end + 1;
    }
    for (;;) {
      if (at_ >= text_.size()) return nullptr;
      if (StartsWith("</")) {
        element->contentEnd = at_;
        at_ += 2;
        if (ReadName() != name) return nullptr;
        SkipBlanks();
        if (!Peek('>')) return nullptr;
        element->end = ++at_;
        return element;
      }
      if (StartsWith("<!--")) {
        if (!SkipPast("-->")) return nullptr;
      } else if (StartsWith("<![CDATA[")) {
        at_ += 9;
        const size_t end = text_.find("]]>", at_);
        if (end == std::string_view::npos) return nullptr;
        element->text.append(text_.substr(at_, end - at_));
        at_ = end + 3;
      } else if (StartsWith("<?")) {
        if (!SkipPast("?>")) return nullptr;
      } else if (Peek('<')) {
        auto child = ReadElement(depth + 1);
        if (!child) return nullptr;
        element->children.push_back(std::move(child));
      } else {
        const size_t end = std::min(text_.find('<', at_), text_.size());
        if (!Decode(text_.substr(at_, end - at_), element->text)) return nullptr;
        at_ = end;
      }
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  size_t elements_ = 0;
};

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// xs:boolean: "true" / "1" or "false" / "0", blanks around allowed.
std::optional<bool> Boolean(const std::string& text) {
  const std::string value = Trim(text);
  if (value == "true" || value == "1") return true;
  if (value == "false" || value == "0") return false;
  return std::nullopt;
}

bool BooleanOr(const Element& parent, std::string_view name, bool otherwise) {
  const Element* child = parent.Child(name);
  if (!child) return otherwise;
  return Boolean(child->text).value_or(otherwise);
}

TaskAction ReadAction(const Element& element) {
  TaskAction action;
  if (element.name == "Exec") {
    action.kind = TaskActionKind::Exec;
    action.path = Trim(element.ChildText("Command"));
    action.arguments = Trim(element.ChildText("Arguments"));
    action.workingFolder = Trim(element.ChildText("WorkingDirectory"));
  } else if (element.name == "ComHandler") {
    action.kind = TaskActionKind::ComHandler;
    action.classId = Trim(element.ChildText("ClassId"));
    action.data = element.ChildText("Data");
  } else if (element.name == "SendEmail") {
    action.kind = TaskActionKind::Email;
  } else if (element.name == "ShowMessage") {
    action.kind = TaskActionKind::Message;
  }
  return action;
}

TaskTrigger ReadTrigger(const Element& element) {
  TaskTrigger trigger;
  const std::string& name = element.name;
  if (name == "LogonTrigger") trigger.kind = TaskTriggerKind::Logon;
  else if (name == "BootTrigger") trigger.kind = TaskTriggerKind::Boot;
  else if (name == "TimeTrigger") trigger.kind = TaskTriggerKind::Time;
  else if (name == "IdleTrigger") trigger.kind = TaskTriggerKind::Idle;
  else if (name == "EventTrigger") trigger.kind = TaskTriggerKind::Event;
  else if (name == "RegistrationTrigger") trigger.kind = TaskTriggerKind::Registration;
  else if (name == "SessionStateChangeTrigger") trigger.kind = TaskTriggerKind::SessionChange;
  else if (name == "CalendarTrigger") {
    if (const Element* byDay = element.Child("ScheduleByDay")) {
      trigger.kind = TaskTriggerKind::Daily;
      const std::string days = Trim(byDay->ChildText("DaysInterval"));
      if (!days.empty() && days.size() < 5 && days.find_first_not_of("0123456789") == std::string::npos)
        trigger.daysInterval = std::stoi(days);
    } else if (const Element* byWeek = element.Child("ScheduleByWeek")) {
      trigger.kind = TaskTriggerKind::Weekly;
      if (const Element* days = byWeek->Child("DaysOfWeek"))
        for (const auto& day : days->children) trigger.daysOfWeek.push_back(day->name);
    } else if (element.Child("ScheduleByMonth") || element.Child("ScheduleByMonthDayOfWeek")) {
      trigger.kind = TaskTriggerKind::Monthly;
    }
  }
  trigger.start = Trim(element.ChildText("StartBoundary"));
  trigger.enabled = BooleanOr(element, "Enabled", true);
  if (const Element* repetition = element.Child("Repetition")) trigger.interval = Trim(repetition->ChildText("Interval"));
  return trigger;
}

}  // namespace

TaskDefinition ReadTaskDefinition(std::string_view xml) {
  TaskDefinition definition;
  if (xml.size() > kMaxTaskXml) return definition;
  const auto root = Reader(xml).Document();
  if (!root || root->name != "Task") return definition;
  definition.readable = true;
  if (const Element* info = root->Child("RegistrationInfo")) definition.author = Trim(info->ChildText("Author"));
  if (const Element* settings = root->Child("Settings")) {
    definition.hidden = BooleanOr(*settings, "Hidden", false);
    definition.enabled = BooleanOr(*settings, "Enabled", true);
  }
  if (const Element* actions = root->Child("Actions"))
    for (const auto& action : actions->children) definition.actions.push_back(ReadAction(*action));
  if (const Element* triggers = root->Child("Triggers"))
    for (const auto& trigger : triggers->children) definition.triggers.push_back(ReadTrigger(*trigger));
  return definition;
}

long long DurationMinutes(std::string_view duration) {
  if (duration.empty() || duration[0] != 'P') return -1;
  long long minutes = 0;
  long long number = -1;
  bool time = false, any = false;
  for (size_t i = 1; i < duration.size(); ++i) {
    const char c = duration[i];
    if (c >= '0' && c <= '9') {
      number = (number < 0 ? 0 : number) * 10 + (c - '0');
      if (number > 1000000) return -1;
      continue;
    }
    if (c == 'T' && number < 0 && !time) {
      time = true;
      continue;
    }
    if (number < 0) return -1;
    if (!time && c == 'D') minutes += number * 24 * 60;
    else if (!time && c == 'W') minutes += number * 7 * 24 * 60;
    else if (time && c == 'H') minutes += number * 60;
    else if (time && c == 'M') minutes += number;
    else if (time && c == 'S') minutes += number / 60;
    else return -1;
    number = -1;
    any = true;
  }
  return any && number < 0 ? minutes : -1;
}

std::string WithTaskEnabled(std::string_view xml, bool enabled) {
  if (xml.size() > kMaxTaskXml) return {};
  const auto root = Reader(xml).Document();
  if (!root || root->name != "Task") return {};
  const std::string text(xml);
  const std::string value = enabled ? "true" : "false";
  const std::string element = "<Enabled>" + value + "</Enabled>";
  const auto replaced = [&](size_t from, size_t to, const std::string& with) {
    return text.substr(0, from) + with + text.substr(to);
  };
  // The Settings element's own Enabled; IdleSettings and the other elements
  // inside it have none of that name.
  if (const Element* settings = root->Child("Settings")) {
    if (const Element* own = settings->Child("Enabled"))
      return own->selfClosing ? replaced(own->begin, own->end, element)
                              : replaced(own->contentBegin, own->contentEnd, value);
    if (settings->selfClosing) return replaced(settings->begin, settings->end, "<Settings>" + element + "</Settings>");
    return replaced(settings->contentBegin, settings->contentBegin, element);
  }
  const std::string added = "<Settings>" + element + "</Settings>";
  if (!root->selfClosing) return replaced(root->contentEnd, root->contentEnd, added);
  // "<Task .../>" opens up to hold it.
  return replaced(root->contentEnd, root->end, ">" + added + "</" + root->rawName + ">");
}

}  // namespace tw
