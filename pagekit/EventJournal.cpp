#include "pagekit/EventJournal.h"

#include <algorithm>

namespace tw {

namespace {

// Error, warning and information: the types the source's entries have.
constexpr uint32_t kTypesSupported = 7;

std::string Cut(std::string text) {
  if (text.size() <= kMaxEventString) return text;
  // Not inside a UTF-8 sequence.
  size_t end = kMaxEventString;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text + "...";
}

}  // namespace

std::vector<std::string> EventStrings(const TEventEntry& entry) {
  std::string details;
  const size_t shown = std::min(entry.Details.size(), kMaxEventDetails);
  for (size_t i = 0; i < shown; ++i) details += (i ? "\r\n" : "") + entry.Details[i];
  if (entry.Details.size() > shown)
    details += "\r\n... and " + std::to_string(entry.Details.size() - shown) + " more.";
  return {Cut(entry.Summary), Cut(details)};
}

bool TEventJournal::Write(const TEventEntry& entry) {
  if (!Enabled) return true;
  try {
    log_.Report(kEventSource, entry.Id, entry.Level, EventStrings(entry));
    return true;
  } catch (const EventLogError& e) {
    lastError_ = e.what();
    return false;
  }
}

RegStatus TEventJournal::Register() {
  OpenedKey key = platform_.registry.CreateKey(RegRoot::LocalMachine, kEventSourceKey);
  if (!key) return key.status;
  try {
    key->WriteString("EventMessageFile", platform_.system.ExePath(), RegType::ExpandString);
    key->WriteInteger("TypesSupported", kTypesSupported);
  } catch (const RegistryError& e) {
    return e.Status();
  }
  return RegStatus::Ok;
}

RegStatus TEventJournal::Unregister() { return platform_.registry.DeleteKey(RegRoot::LocalMachine, kEventSourceKey); }

std::string TEventJournal::RegisteredFile() {
  OpenedKey key = platform_.registry.OpenKey(RegRoot::LocalMachine, kEventSourceKey, RegAccess::Read);
  if (!key) return {};
  try {
    return key->ReadString("EventMessageFile");
  } catch (const RegistryError&) {
    return {};
  }
}

void TEventJournal::RegisterAtElevatedRun(bool elevated) {
  if (!Enabled || !elevated) return;
  const std::string file = RegisteredFile();
  if (!file.empty() && platform_.files.Attributes(file)) return;
  Register();
}

}  // namespace tw
