// Writing a text file through a new file beside it, when another program
// takes the names that new file would have.
#include <gtest/gtest.h>

#include <set>

#include "platform/memory/MemoryFileSystem.h"

namespace tw {
namespace {

constexpr char kList[] = "C:\\dir\\list.txt";

class WriteLinesTest : public ::testing::Test {
 protected:
  WriteLinesTest() {
    files.PutFile(kList, "old\r\n");
    // Another program makes a file under each of the first `taken` names
    // just before the write would make its own.
    files.BeforeCreateNewFile([this](const std::string& path) {
      tried.push_back(path);
      if (tried.size() <= taken) files.PutFile(path, "theirs " + std::to_string(tried.size()));
    });
  }
  // Every file the other program made is still there, as it made it.
  void ExpectTheirsKept() {
    for (size_t i = 0; i < taken && i < tried.size(); ++i)
      EXPECT_EQ(files.FileBytes(tried[i]), "theirs " + std::to_string(i + 1)) << tried[i];
  }

  MemoryFileSystem files;
  std::vector<std::string> tried;
  size_t taken = 3;
};

TEST_F(WriteLinesTest, AFileUnderTheNewFilesNameIsNeitherOverwrittenNorRemoved) {
  files.WriteLines(kList, {"new"});
  EXPECT_EQ(files.FileBytes(kList), "new\r\n");
  ASSERT_EQ(tried.size(), 4u);
  EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), 4u);
  for (const std::string& path : tried) EXPECT_EQ(path.rfind("C:\\dir\\", 0), 0u) << path;
  ExpectTheirsKept();
  EXPECT_FALSE(files.Attributes(tried[3]));
}

TEST_F(WriteLinesTest, AFailedWriteRemovesOnlyTheFileItMade) {
  files.HoldOpen(kList);
  EXPECT_THROW(files.WriteLines(kList, {"lost"}), FileError);
  files.Release(kList);
  EXPECT_EQ(files.FileBytes(kList), "old\r\n");
  ASSERT_EQ(tried.size(), 4u);
  ExpectTheirsKept();
  EXPECT_FALSE(files.Attributes(tried[3]));
}

TEST_F(WriteLinesTest, EveryNameTakenIsAClearErrorThatTouchesNothing) {
  taken = 100000;
  try {
    files.WriteLines(kList, {"lost"});
    ADD_FAILURE() << "the write went through";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("every name for a temporary file beside it is taken"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(files.FileBytes(kList), "old\r\n");
  EXPECT_FALSE(tried.empty());
  ExpectTheirsKept();
}

}  // namespace
}  // namespace tw
