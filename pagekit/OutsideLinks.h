#pragma once
// The addresses the program opens outside itself, kept in one place, and the
// building of every web and mailto: address. Text that comes from the user,
// the registry or the signature archive is escaped for the address it goes
// into, so it can only ever be text: it cannot add a parameter ("&"), start
// the query ("?") or a fragment ("#"), or end the address (a blank).
#include <string>
#include <string_view>

namespace tw {

struct LinkSettings {
  std::string HomePageAddress = "https://www.tidewall.example/";
  // Shown in the second panel of the status bar.
  std::string WebAddressCaption = "www.tidewall.example";
  std::string SupportMailAddress = "support@tidewall.example";
  // The process and startup-item look-up site, ending in a slash.
  std::string LookupSiteAddress = "https://lookup.tidewall.example/";
};

// The program's addresses (the defaults above).
const LinkSettings& DefaultLinkSettings();

// Percent-encodes every byte except letters, digits and "-._~" (UTF-8 text
// stays UTF-8, byte by byte).
std::string EscapeUrlText(std::string_view text);
// The same for the recipient of a mailto: address, which keeps its "@".
std::string EscapeMailRecipient(std::string_view text);

// "mailto:" recipient "?Subject=" subject, both escaped.
std::string MailToAddress(std::string_view recipient, std::string_view subject);

// "Tidewall " + version + "." + definitions + " Technical Suuport".
std::string SupportSubject(std::string_view version, std::string_view definitionCount);

// The "Technical Support" mail link.
std::string SupportMailLink(const LinkSettings& links, std::string_view version, std::string_view definitionCount);

// The "Tell To Friend" mail link: the recipient is a placeholder the user replaces.
std::string TellToFriendLink();

// The look-up page for a program name: the site, "startuplist.php?filter=", the name escaped.
std::string LookupAddress(const LinkSettings& links, std::string_view name);

// The site's host name, for hints ("lookup.tidewall.example").
std::string HostOf(std::string_view address);

}  // namespace tw
