// The hosts file, which any program run as administrator writes. The input
// is the file's bytes, then after the first \x01 the site table's lines.
// Every mapping read has an address and names without blanks or comments;
// the scan's rows name only names of their line; taking names out leaves no
// picked name resolving, changes only the lines that held one, and picking
// none gives the same bytes back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "browser/HostsHijacks.h"
#include "routines/HostsFile.h"
#include "routines/StringList.h"

namespace {

bool Picked(const std::string& name) { return !name.empty() && (name.size() % 3 == 0 || name.front() == 'w'); }

size_t LineCount(std::string_view bytes) {
  size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  return lines + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\x01');
  const std::string file = input.substr(0, cut);
  tw::SignatureTable sites;
  if (cut != std::string::npos)
    for (const std::string& line : tw::SplitString(input.substr(cut + 1), "\n")) sites.push_back(line);

  const std::vector<tw::THostsLine> lines = tw::ParseHostsFile(file);
  for (const tw::THostsLine& line : lines) {
    if (line.Address.empty() != line.Names.empty()) std::abort();
    if (!line.Address.empty() && !tw::IsHostsAddress(line.Address)) std::abort();
    for (const std::string& name : line.Names)
      if (name.empty() || name.find_first_of(" \t#\r\n") != std::string::npos) std::abort();
  }

  for (const tw::THostsFinding& finding : tw::FindHostsHijacks(file, sites)) {
    if (!finding.Code || finding.Names.empty() || finding.Line == 0 || finding.Line > lines.size()) std::abort();
    const tw::THostsLine& line = lines[finding.Line - 1];
    if (line.Text != finding.Text || line.Address != finding.Address) std::abort();
    for (const std::string& name : finding.Names)
      if (tw::JudgeHostsName(line.Address, name, sites).Code != finding.Code) std::abort();
  }

  size_t changed = 0;
  const std::string after = tw::CommentOutHostNames(
      file, [](const tw::THostsLine&, const std::string& name) { return Picked(name); }, &changed);
  size_t holding = 0, splits = 0;
  for (const tw::THostsLine& line : lines) {
    size_t picked = 0;
    for (const std::string& name : line.Names) picked += Picked(name);
    holding += picked > 0;
    splits += picked > 0 && picked < line.Names.size();
  }
  if (changed != holding) std::abort();
  if (changed == 0 && after != file) std::abort();
  // A file whose last line has no ending gains one where that line is split.
  const size_t expected = LineCount(file) + splits;
  if (LineCount(after) != expected) std::abort();
  for (const tw::THostsLine& line : tw::ParseHostsFile(after))
    for (const std::string& name : line.Names)
      if (Picked(name)) std::abort();
  if (tw::CommentOutHostNames(file, [](const tw::THostsLine&, const std::string&) { return false; }) != file)
    std::abort();
  return 0;
}
