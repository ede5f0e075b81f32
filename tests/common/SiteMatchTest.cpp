#include "common/SiteMatch.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(SiteMatchTest, AKeyMatchesItsSiteAndSubDomainsOnly) {
  const struct {
    const char* site;
    const char* host;
    bool matches;
  } cases[] = {
      {"yceleb.com", "yceleb.com", true},
      {"yceleb.com", "a.yceleb.com", true},
      {"yceleb.com", "b.a.YCELEB.COM", true},
      {"yceleb.com", ".yceleb.com", true},  // a cookie's domain
      {"yceleb.com", "yceleb.com.", true},  // the root's dot
      {"yceleb.com", "healthyceleb.com", false},
      {"yceleb.com", "yceleb.com.au", false},
      {"yceleb.com", "yceleb.co", false},
      {"yceleb.com", "xyceleb.com", false},
      {"yceleb.com", "celeb.com", false},
      {"a.yceleb.com", "yceleb.com", false},
      {"", "yceleb.com", false},
      {".", "yceleb.com", false},
      {"yceleb.com", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SiteMatchesHost(c.site, c.host), c.matches) << c.site << " | " << c.host;
}

TEST(SiteMatchTest, HostOfAddressesAndCookieLines) {
  const struct {
    const char* address;
    const char* host;
  } cases[] = {
      {"http://www.yceleb.com/t.js", "www.yceleb.com"},
      {"https://User:pw@Ads.Example:8080/x?y", "Ads.Example"},
      {"http://ads.example?q=healthyceleb.com", "ads.example"},
      {"http://ads.example#healthyceleb.com", "ads.example"},
      {"http://healthyceleb.com/yceleb.com/x", "healthyceleb.com"},
      {"http://[::1]:80/", "[::1]"},
      {"Cookie:me@yceleb.com/", "yceleb.com"},
      {"Visited: me@http://yceleb.com/page", "yceleb.com"},
      {"yceleb.com/", "yceleb.com"},
      {".yceleb.com/path/", "yceleb.com"},
      {"yceleb.com", "yceleb.com"},
      {"", ""},
      {"http:///x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HostOfAddress(c.address), c.host) << c.address;
}

}  // namespace
}  // namespace tw
