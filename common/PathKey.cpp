#include "common/PathKey.h"

#include <vector>

#include "common/Text.h"

namespace tw {

std::string PathKey(std::string_view path) {
  std::string text = AsciiUpper(path);
  for (char& c : text)
    if (c == '/') c = '\\';
  std::string_view rest = text;
  // The root is kept whole: "\\SERVER\SHARE", "C:" or a leading "\".
  std::string_view root;
  if (rest.starts_with("\\\\?\\UNC\\")) {
    rest.remove_prefix(8);
    root = "\\\\";
  } else if (rest.starts_with("\\\\?\\") || rest.starts_with("\\??\\")) {
    rest.remove_prefix(4);
  }
  if (root.empty() && rest.starts_with("\\\\")) {
    rest.remove_prefix(2);
    root = "\\\\";
  }
  std::vector<std::string_view> steps;
  size_t fixed = 0;  // steps no ".." may take back
  if (root == "\\\\") {
    // Server and share belong to the root.
    for (int part = 0; part < 2 && !rest.empty(); ++part) {
      const size_t slash = rest.find('\\');
      steps.push_back(rest.substr(0, slash));
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    fixed = steps.size();
  } else if (rest.size() >= 2 && rest[1] == ':') {
    steps.push_back(rest.substr(0, 2));
    rest.remove_prefix(2);
    fixed = 1;
  } else if (rest.starts_with("\\")) {
    root = "\\";
  }
  while (!rest.empty()) {
    const size_t slash = rest.find('\\');
    const std::string_view step = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      if (steps.size() > fixed) steps.pop_back();
      continue;
    }
    steps.push_back(step);
  }
  std::string key(root);
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i) key.push_back('\\');
    key.append(steps[i]);
  }
  return key;
}

}  // namespace tw
