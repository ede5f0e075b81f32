#pragma once
// Matching the site table's keys to the hosts of cookies and addresses. A key
// names a site and all of its sub-domains: "yceleb.com" matches "yceleb.com"
// and "a.yceleb.com", never "healthyceleb.com" nor "yceleb.com.au".
#include <string_view>

namespace tw {

// The host an address or a cookie's host line names: "http://user@Host:80/x"
// gives "Host", "Cookie:me@host/" and "host/path" give "host"; a leading or
// trailing dot (".host", "host.") is dropped. Empty when there is none.
std::string_view HostOfAddress(std::string_view address);

// Whether the host is the site or one of its sub-domains, letters compared
// without case. An empty site matches nothing.
bool SiteMatchesHost(std::string_view site, std::string_view host);

}  // namespace tw
