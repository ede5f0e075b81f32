#include "common/SiteMatch.h"

#include "common/Text.h"

namespace tw {
namespace {

std::string_view TrimDots(std::string_view text) {
  while (!text.empty() && text.front() == '.') text.remove_prefix(1);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string_view HostOfAddress(std::string_view address) {
  // The host begins after the scheme: "http://" or, in the cache's own
  // entries, a bare "Cookie:" or "Visited:" (whose rest may be an address).
  const size_t slashes = address.find("://");
  if (slashes != std::string_view::npos) {
    address.remove_prefix(slashes + 3);
  } else {
    const size_t colon = address.find(':');
    if (colon != std::string_view::npos && colon < address.find('/')) address.remove_prefix(colon + 1);
  }
  while (!address.empty() && address.front() == ' ') address.remove_prefix(1);
  std::string_view host = address.substr(0, address.find_first_of("/\\?#"));
  const size_t at = host.rfind('@');
  if (at != std::string_view::npos) host.remove_prefix(at + 1);
  if (!host.empty() && host.front() == '[') return host.substr(0, host.find(']') + 1);
  return TrimDots(host.substr(0, host.find(':')));
}

bool SiteMatchesHost(std::string_view site, std::string_view host) {
  site = TrimDots(site);
  host = TrimDots(host);
  if (site.empty() || host.size() < site.size()) return false;
  const size_t start = host.size() - site.size();
  if (start > 0 && host[start - 1] != '.') return false;
  return AsciiEqualsNoCase(host.substr(start), site);
}

}  // namespace tw
