#pragma once
// The hosts file as the system's name resolver reads it: one mapping a line,
// an address (IPv4 dotted or IPv6) and then one or more host names, split by
// blanks or tabs; "#" starts a comment; a line that does not begin with an
// address is passed over. Lines end in LF or CR LF, and the file may begin
// with a UTF-8 byte-order mark. Whoever has administrator rights writes it,
// spyware among them, so its bytes are outside input: read up to
// kHostsFileLimit, never more.
//
// A change takes lines out by commenting them out ("#" and a mark in front),
// so the user can still see what was there; every other byte of the file,
// line endings and the mark included, stays as it was.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"
#include "platform/SystemInfo.h"

namespace tw {

inline constexpr uint64_t kHostsFileLimit = 10u << 20;
// What a commented-out line begins with.
inline constexpr char kHostsCommentMark[] = "#[Tidewall] ";

struct THostsLine {
  size_t Number = 0;  // counted from 1
  std::string Text;   // the line as it stands, without its ending (nor the file's byte-order mark)
  std::string Address;             // "" for a comment, a blank line or one the resolver passes over
  std::vector<std::string> Names;  // as written
};

// Every line of the file, mappings or not.
std::vector<THostsLine> ParseHostsFile(std::string_view bytes);

// An IPv4 address in dotted form (four numbers up to 255) or an IPv6 address
// (with "::", an IPv4 tail, a "%zone"), as a hosts line gives it.
bool IsHostsAddress(std::string_view text);
// Whether a line with this address blocks its names instead of sending them
// elsewhere: 0.0.0.0, the loopback network 127.0.0.0/8, :: and ::1 (also as
// IPv4-mapped IPv6 addresses).
bool IsBlockingAddress(std::string_view address);

// The file with the names `cut` picks taken out: a line holding one is
// commented out, and when it also names hosts `cut` leaves, a line with
// the same address and those follows it, so they keep resolving. `changed`
// counts the lines commented out.
using HostsNamePick = std::function<bool(const THostsLine& line, const std::string& name)>;
std::string CommentOutHostNames(std::string_view bytes, const HostsNamePick& cut, size_t* changed = nullptr);

// Where the system reads the file: the folder the TCP/IP service's
// DataBasePath names (its variables expanded), else the system folder's
// drivers\etc; "\hosts" inside it.
std::string HostsFilePath(Registry& registry, SystemInfo& system);

}  // namespace tw
