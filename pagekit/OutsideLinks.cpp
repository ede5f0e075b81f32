#include "pagekit/OutsideLinks.h"

namespace tw {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string Escape(std::string_view text, std::string_view keep) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c) || keep.find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

}  // namespace

const LinkSettings& DefaultLinkSettings() {
  static const LinkSettings links;
  return links;
}

std::string EscapeUrlText(std::string_view text) { return Escape(text, ""); }

std::string EscapeMailRecipient(std::string_view text) { return Escape(text, "@"); }

std::string MailToAddress(std::string_view recipient, std::string_view subject) {
  return "mailto:" + EscapeMailRecipient(recipient) + "?Subject=" + EscapeUrlText(subject);
}

std::string SupportSubject(std::string_view version, std::string_view definitionCount) {
  return "Tidewall " + std::string(version) + "." + std::string(definitionCount) + " Technical Suuport";
}

std::string SupportMailLink(const LinkSettings& links, std::string_view version, std::string_view definitionCount) {
  return MailToAddress(links.SupportMailAddress, SupportSubject(version, definitionCount));
}

std::string TellToFriendLink() {
  return MailToAddress("email address of your friend", "Recommend a software to you");
}

std::string LookupAddress(const LinkSettings& links, std::string_view name) {
  return links.LookupSiteAddress + "startuplist.php?filter=" + EscapeUrlText(name);
}

std::string HostOf(std::string_view address) {
  const auto scheme = address.find("://");
  if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  return std::string(address.substr(0, address.find_first_of("/?#")));
}

}  // namespace tw
