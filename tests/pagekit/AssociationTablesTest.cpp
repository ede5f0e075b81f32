#include <gtest/gtest.h>

#include "pagekit/AssociationTables.h"

namespace tw {
namespace {

TEST(AssociationTablesTest, HelpViewerCommandNamesTheWindowsFolder) {
  const AssociationTables tables = MakeAssociationTables("C:\\WINDOWS");
  EXPECT_EQ(tables.AssocKeyPaths.front(), "\\regedit\\shell\\open\\command");
  EXPECT_EQ(tables.AssocKeyPaths.back(), "\\AVIFile\\shell\\open\\command");
  EXPECT_EQ(tables.AssocKeyPaths[10], "\\chm.file\\shell\\open\\command");
  EXPECT_EQ(tables.AssocDefaultCommands[10], "\"C:\\WINDOWS\\HH.EXE\" %1");
  EXPECT_EQ(tables.AssocDefaultCommands[6], "\"%1\" /S");
  // A folder holding "$" is taken as it is.
  EXPECT_EQ(MakeAssociationTables("D:\\$W").AssocDefaultCommands[10], "\"D:\\$W\\HH.EXE\" %1");
}

}  // namespace
}  // namespace tw
