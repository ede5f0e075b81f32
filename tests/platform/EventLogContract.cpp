// One contract for the event log, run on the fake and (in the Windows build,
// under Wine) on the real log: entries of each level are taken with their id
// and strings, in the order written, whether or not the source is
// registered; a source without a name is refused. Where the target cannot
// read its log back (Windows without the test's rights to read it), only the
// writes' success is checked.
#include <gtest/gtest.h>

#include "tests/platform/EventLogTarget.h"

namespace tw::testing {
namespace {

class EventLogContract : public ::testing::TestWithParam<EventLogTargetFactory> {
 protected:
  void SetUp() override { target = GetParam().make(); }
  std::unique_ptr<EventLogTarget> target;
};

TEST_P(EventLogContract, EachEntryKeepsItsIdLevelAndStringsInOrder) {
  EventLog& log = target->Get();
  const std::vector<TRecordedEvent> written = {
      {"Tidewall", 1, EventLevel::Information, {"TidewallCmd's quick scan found nothing.", ""}},
      {"Tidewall", 2, EventLevel::Warning, {"Found 1 item.", "File Infection (High): x, C:\\Data\\x.exe\r\nReport: r"}},
      {"Tidewall", 6, EventLevel::Error, {"a \"quoted\" back\\slash\ttab"}},
      // An entry may carry no strings at all.
      {"Tidewall", 5, EventLevel::Information, {}},
  };
  for (const TRecordedEvent& entry : written) log.Report(entry.source, entry.eventId, entry.level, entry.strings);

  const auto read = target->Written(written.size());
  if (!read) GTEST_SKIP() << "this target's log cannot be read back; the writes succeeded";
  ASSERT_EQ(read->size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(i);
    const TRecordedEvent& got = (*read)[i];
    if (got.source != "?") {
      EXPECT_EQ(got.source, written[i].source);
    }
    EXPECT_EQ(got.eventId, written[i].eventId);
    EXPECT_EQ(got.level, written[i].level);
    EXPECT_EQ(got.strings, written[i].strings);
  }
}

TEST_P(EventLogContract, ASourceWithoutANameIsRefused) {
  EXPECT_THROW(target->Get().Report("", 1, EventLevel::Information, {"x"}), EventLogError);
  // A later entry is the first one written.
  target->Get().Report("Tidewall", 3, EventLevel::Information, {"after"});
  if (const auto read = target->Written(1)) {
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->front().strings, (std::vector<std::string>{"after"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, EventLogContract, ::testing::ValuesIn(EventLogTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tw::testing
