// A browser shortcut's arguments, which whoever may change the shortcut
// writes. The input is two argument texts cut at the first \x01. The answer
// is one of the three the hijack scan knows, and a shortcut that shows an
// address or an extension switch cannot hide it behind more words: more
// words after it (its quotes closed), or a quoted word before it, keep it
// found, and an extension switch stays the answer; one word quoted with
// blanks inside its quotes, which the browser takes off, is the same word.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/BrowserShortcuts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\x01');
  const std::string first = text.substr(0, cut);
  const std::string more = cut == std::string::npos ? std::string() : text.substr(cut + 1);

  const std::string found = tw::HijackInArguments(first);
  if (found != "" && found != "an address" && found != "an extension switch") std::abort();
  if (found.empty()) return 0;
  const auto keeps = [&](const std::string& arguments) {
    const std::string now = tw::HijackInArguments(arguments);
    if (now.empty() || (found == "an extension switch" && now != found)) std::abort();
  };
  if (std::count(first.begin(), first.end(), '"') % 2 == 0) keeps(first + " " + more);
  std::string quoted = more;
  quoted.erase(std::remove(quoted.begin(), quoted.end(), '"'), quoted.end());
  keeps("\"" + quoted + "\" " + first);
  if (first.find_first_of(" \t\"") == std::string::npos && tw::HijackInArguments("\" \t" + first + "\t \"") != found)
    std::abort();
  return 0;
}
