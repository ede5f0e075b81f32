// Firefox's permission file over arbitrary bytes: the first byte picks a
// decision, the text up to the first line break names a host, and the rest
// is the file. Besides memory errors, checks that a change touches only the
// host's cookie lines and reads back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Text.h"
#include "immunizer/FirefoxPermissions.h"

namespace {

// The lines that are not cookie lines of the host (letter case ignored).
std::vector<std::string> Others(const std::vector<std::string>& lines, std::string_view host) {
  std::vector<std::string> others;
  for (const std::string& line : lines) {
    const std::string prefix = "host\tcookie\t";
    const size_t last = line.rfind('\t');
    const bool cookieOfHost = line.rfind(prefix, 0) == 0 && last != std::string::npos && last >= prefix.size() &&
                              line.find('\t', prefix.size()) == last && line.size() - last - 1 == host.size() &&
                              tw::AsciiEqualsNoCase(std::string_view(line).substr(last + 1), host);
    if (!cookieOfHost) others.push_back(line);
  }
  return others;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string host(input.substr(0, newline));
  if (host.empty() || host.find_first_of("\t\r\n") != std::string::npos || host.find('\0') != std::string::npos)
    return 0;
  const std::optional<int> decision =
      data[0] % 3 == 0 ? std::nullopt : std::optional<int>(data[0] % 3 == 1 ? 1 : 2);

  tw::TPermissionFile file = tw::TPermissionFile::Parse(input.substr(newline + 1));
  const std::vector<std::string> before = Others(file.Lines(), host);
  file.SetCookiePermission(host, decision);
  if (Others(file.Lines(), host) != before) std::abort();
  // A bad number left in place may still stand for "no decision".
  if (decision && file.CookiePermission(host) != decision) std::abort();
  if (!decision && file.CookiePermission(host).has_value()) std::abort();
  return 0;
}
