#include "app/HelpTopics.h"

#include "app/PageTable.h"

namespace tw {

std::string_view HelpTopicOfPage(int page) {
  for (const PageLineData& line : kPages)
    if (line.index == page && line.helpTopic) return line.helpTopic;
  return "index.html";
}

std::string HelpTopicArgument(const std::string& helpFile, std::string_view topic) {
  // No path holds a quote, so the quotes hold the argument whole.
  return "\"" + helpFile + "::/" + std::string(topic) + "\"";
}

}  // namespace tw
