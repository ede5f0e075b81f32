// What the system does with junctions and links, which the checked file
// calls (platform/win32/CheckedFiles_win.cpp) build on: how one is made,
// what a path through one reaches, what a handle opened without following
// says of itself. Measured under Wine 8.0 and written down in
// docs/platform.md; where Wine differs, the case states what Windows does.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/win32/Win32Platform.h"
#include "tests/platform/Win32Target_win.h"
#include "tests/support/FolderLink_win.h"

namespace tw::testing {
namespace {

class ReparsePointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = target_.ScratchFolder();
    char name[MAX_PATH];
    ASSERT_GT(GetLongPathNameA(dir_.c_str(), name, MAX_PATH), 0u);
    longDir_ = name;
    ASSERT_TRUE(CreateDirectoryA((dir_ + "Real").c_str(), nullptr));
    HANDLE file = CreateFileA((dir_ + "Real\\f.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  static DWORD AttributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }
  struct Opened {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    std::optional<std::string> finalName;
  };
  // Opened as the checked calls open: without following a link at the end.
  static Opened OpenNotFollowing(const std::string& path) {
    Opened opened;
    HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return opened;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info)) opened.attributes = info.dwFileAttributes;
    char name[1024];
    const DWORD length = GetFinalPathNameByHandleA(handle, name, sizeof name, FILE_NAME_NORMALIZED);
    if (length > 0 && length < sizeof name) opened.finalName = std::string(name, length);
    CloseHandle(handle);
    return opened;
  }
  // The final name of a file below the scratch folder.
  std::string Final(const std::string& below) const { return "\\\\?\\" + longDir_ + below; }

  Win32Target target_;
  std::unique_ptr<FileSystem> files_ = CreateWin32FileSystem();
  std::string dir_;
  std::string longDir_;  // dir_ as the final names spell it
};

TEST_F(ReparsePointsTest, AJunctionOrASymbolicLinkIsMadeWhereTheSystemCan) {
  const DWORD junction = test::MakeMountPoint(dir_ + "Junction", dir_ + "Real");
  const BOOL linked = CreateSymbolicLinkA((dir_ + "link.txt").c_str(), (dir_ + "Real\\f.txt").c_str(), 0);
  const DWORD linkError = linked ? ERROR_SUCCESS : GetLastError();
  if (RunningUnderWine()) {
    EXPECT_EQ(junction, static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(AttributesOf(dir_ + "Junction"), INVALID_FILE_ATTRIBUTES) << "nothing is left of the link";
    EXPECT_TRUE(linked) << "Wine 8.0 says the link was made";
    EXPECT_EQ(AttributesOf(dir_ + "link.txt"), INVALID_FILE_ATTRIBUTES) << "and makes none";
    return;
  }
  ASSERT_EQ(junction, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(AttributesOf(dir_ + "Junction") & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  // Opened without following, the junction is itself: a reparse point.
  EXPECT_TRUE(OpenNotFollowing(dir_ + "Junction").attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  // A path through it reaches the target, whose final name is its own.
  EXPECT_EQ(OpenNotFollowing(dir_ + "Junction\\f.txt").finalName, Final("Real\\f.txt"));
  // A symbolic link needs a right a standard user's program lacks.
  if (linkError == ERROR_PRIVILEGE_NOT_HELD) return;
  ASSERT_EQ(linkError, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(OpenNotFollowing(dir_ + "link.txt").attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_TRUE(DeleteFileA((dir_ + "link.txt").c_str()));
  EXPECT_TRUE(RemoveDirectoryA((dir_ + "Junction").c_str()));
  EXPECT_NE(AttributesOf(dir_ + "Real\\f.txt"), INVALID_FILE_ATTRIBUTES) << "removing a link removes the link alone";
}

// Wine's only links are the Unix ones: a link to a folder is listed with the
// reparse-point attribute, but opened it is followed even when asked not to;
// the final name is then the target's, which is what the checked calls see.
TEST_F(ReparsePointsTest, UnderWineAUnixLinkLeadsToItsTargetAndSaysSo) {
  if (!RunningUnderWine()) GTEST_SKIP() << "Windows has junctions and symbolic links of its own";
  ASSERT_TRUE(test::MakeUnixLink(dir_ + "Link", dir_ + "Real"));
  EXPECT_EQ(AttributesOf(dir_ + "Link"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  const Opened link = OpenNotFollowing(dir_ + "Link");
  EXPECT_EQ(link.attributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) << "followed all the same";
  EXPECT_EQ(link.finalName, Final("Real"));
  EXPECT_EQ(OpenNotFollowing(dir_ + "Link\\f.txt").finalName, Final("Real\\f.txt"));

  // A link to a file is listed as a plain file, and followed.
  ASSERT_TRUE(test::MakeUnixLink(dir_ + "f-link.txt", dir_ + "Real\\f.txt") ||
              AttributesOf(dir_ + "f-link.txt") != INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(AttributesOf(dir_ + "f-link.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(OpenNotFollowing(dir_ + "f-link.txt").finalName, Final("Real\\f.txt"));

  // Wine's calls remove neither link; DeleteFile of the link to a file
  // deletes the file it leads to, as a removal by path would. The checked
  // removal refuses it.
  EXPECT_EQ(files_->CheckedRemove(dir_ + "f-link.txt"), CheckedOutcome::Redirected);
  EXPECT_NE(AttributesOf(dir_ + "Real\\f.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(RemoveDirectoryA((dir_ + "Link").c_str()));
  EXPECT_FALSE(DeleteFileA((dir_ + "Link").c_str()));
  EXPECT_TRUE(DeleteFileA((dir_ + "f-link.txt").c_str()));
  EXPECT_EQ(AttributesOf(dir_ + "Real\\f.txt"), INVALID_FILE_ATTRIBUTES) << "the file the link led to is gone";
  EXPECT_TRUE(test::RemoveUnixLink(dir_ + "f-link.txt"));
  EXPECT_TRUE(test::RemoveUnixLink(dir_ + "Link"));
  EXPECT_NE(AttributesOf(dir_ + "Real"), INVALID_FILE_ATTRIBUTES);

  // RemoveDirectory of a link to an empty folder removes that folder.
  ASSERT_TRUE(CreateDirectoryA((dir_ + "Empty").c_str(), nullptr));
  ASSERT_TRUE(test::MakeUnixLink(dir_ + "E-link", dir_ + "Empty"));
  EXPECT_TRUE(RemoveDirectoryA((dir_ + "E-link").c_str()));
  EXPECT_EQ(AttributesOf(dir_ + "Empty"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(test::RemoveUnixLink(dir_ + "E-link"));
}

// The final name is whole and long (an 8.3 step comes back long); past
// MAX_PATH Wine gives none at all, whatever the buffer.
TEST_F(ReparsePointsTest, TheFinalNameIsTheLongWholePath) {
  ASSERT_TRUE(CreateDirectoryA((dir_ + "Long Folder Name").c_str(), nullptr));
  const std::string file = dir_ + "Long Folder Name\\f.txt";
  CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  char shortName[MAX_PATH];
  ASSERT_GT(GetShortPathNameA(file.c_str(), shortName, MAX_PATH), 0u);
  ASSERT_NE(std::string(shortName), file);
  EXPECT_EQ(OpenNotFollowing(shortName).finalName, Final("Long Folder Name\\f.txt"));

  std::wstring deep = L"\\\\?\\" + std::wstring(dir_.begin(), dir_.end());
  for (int i = 0; i < 7; ++i) {
    deep += std::wstring(40, static_cast<wchar_t>(L'a' + i)) + L"\\";
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  }
  HANDLE folder = CreateFileW(deep.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  std::wstring name(2048, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(folder, name.data(), static_cast<DWORD>(name.size()), 0);
  const DWORD error = GetLastError();
  CloseHandle(folder);
  if (RunningUnderWine()) {
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_MORE_DATA));
  } else {
    EXPECT_GT(length, static_cast<DWORD>(MAX_PATH));
  }
  for (int i = 6; i >= 0; --i) {
    RemoveDirectoryW(deep.c_str());
    deep.resize(deep.size() - 41);
  }
}

}  // namespace
}  // namespace tw::testing
