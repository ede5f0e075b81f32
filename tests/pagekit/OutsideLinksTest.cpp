#include <gtest/gtest.h>

#include "pagekit/OutsideLinks.h"

namespace tw {
namespace {

TEST(OutsideLinksTest, SupportMailCarriesTheVersionAndDefinitionCount) {
  EXPECT_EQ(SupportSubject("v1.98", "3000"), "Tidewall v1.98.3000 Technical Suuport");
  LinkSettings links;
  links.SupportMailAddress = "help@example.org";
  EXPECT_EQ(SupportMailLink(links, "v1.98", "3000"),
            "mailto:help@example.org?Subject=Tidewall%20v1.98.3000%20Technical%20Suuport");
  EXPECT_EQ(TellToFriendLink(),
            "mailto:email%20address%20of%20your%20friend?Subject=Recommend%20a%20software%20to%20you");
}

TEST(OutsideLinksTest, OutsideTextCannotChangeWhatTheAddressDoes) {
  // A definition count from a damaged archive, a program name from the registry.
  const std::string mail = SupportMailLink(DefaultLinkSettings(), "v1.98", "1&cc=x@y.z?body=#top");
  EXPECT_EQ(mail.find('&'), std::string::npos);
  EXPECT_EQ(mail.find('#'), std::string::npos);
  EXPECT_EQ(mail.find('?'), mail.rfind('?'));
  EXPECT_NE(mail.find("1%26cc%3Dx%40y.z%3Fbody%3D%23top"), std::string::npos);

  LinkSettings links;
  links.LookupSiteAddress = "https://lookup.example/";
  EXPECT_EQ(LookupAddress(links, "my app&x=1#frag?.exe"),
            "https://lookup.example/startuplist.php?filter=my%20app%26x%3D1%23frag%3F.exe");
  // Bytes beyond ASCII (UTF-8 names) are escaped byte by byte.
  EXPECT_EQ(EscapeUrlText("\xC3\xA9-_.~"), "%C3%A9-_.~");
  EXPECT_EQ(EscapeMailRecipient("a b@c"), "a%20b@c");
}

TEST(OutsideLinksTest, HostOfAnAddress) {
  EXPECT_EQ(HostOf("https://lookup.tidewall.example/path?q#f"), "lookup.tidewall.example");
  EXPECT_EQ(HostOf("www.example.org"), "www.example.org");
}

}  // namespace
}  // namespace tw
