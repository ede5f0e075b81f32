#include "app/HelpTopics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/PageTable.h"
#include "pagekit/Navigation.h"

namespace tw {
namespace {

std::string HelpPage(const std::string& name) {
  std::ifstream file(std::string(TIDEWALL_SOURCE_DIR) + "/help/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// F1 on any page opens a page of the help that is there, at a section it has.
TEST(HelpTopicsTest, EveryPageOpensAnExistingSection) {
  for (int page = 0; page < kPageCount; ++page) {
    const std::string topic(HelpTopicOfPage(page));
    const size_t mark = topic.find('#');
    const std::string text = HelpPage(topic.substr(0, mark));
    ASSERT_FALSE(text.empty()) << "page " << page << ": " << topic;
    if (mark != std::string::npos) {
      EXPECT_NE(text.find("<h2 id=\"" + topic.substr(mark + 1) + "\">"), std::string::npos) << topic;
    }
  }
  EXPECT_EQ(HelpTopicOfPage(kPageCount), "index.html");
  // Every page that can be reached has a topic of its own.
  for (const PageLineData& line : kPages) {
    if (line.item.caption || line.listName) {
      EXPECT_NE(line.helpTopic, nullptr) << line.index;
    }
  }
}

TEST(HelpTopicsTest, TheViewerGetsTheFileAndTopicAsOneArgument) {
  EXPECT_EQ(HelpTopicArgument("C:\\Program Files\\Tidewall\\Tdw.chm", "tools.html#startup"),
            "\"C:\\Program Files\\Tidewall\\Tdw.chm::/tools.html#startup\"");
}

}  // namespace
}  // namespace tw
