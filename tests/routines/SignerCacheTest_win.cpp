// The signer cache over the real adapter and file system: a program file
// changed in place after its verdict (same size, only its last-write time
// tells) is verified again.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/Win32Platform.h"
#include "routines/SignerCache.h"
#include "tests/platform/Win32Target_win.h"
#include "tests/support/SignedFiles_win.h"

namespace tw::testing {
namespace {

// Changes one byte of the file's code in place, as make-signed-files does.
bool ChangeByteInPlace(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char byte = 0;
  DWORD done = 0;
  bool ok = SetFilePointer(file, 1040, nullptr, FILE_BEGIN) == 1040 && ReadFile(file, &byte, 1, &done, nullptr);
  byte = static_cast<unsigned char>(byte + 1);
  ok = ok && SetFilePointer(file, 1040, nullptr, FILE_BEGIN) == 1040 && WriteFile(file, &byte, 1, &done, nullptr);
  CloseHandle(file);
  return ok;
}

TEST(SignerCacheOnWindows, AProgramChangedInPlaceIsVerifiedAgain) {
  ASSERT_TRUE(test::InstallTestRoot());
  const test::TSignedFiles made = test::SignedFiles();
  Win32Target target;
  const std::string program = target.ScratchFolder() + "program.exe";
  ASSERT_TRUE(CopyFileA(made.signedFile.c_str(), program.c_str(), FALSE));
  auto signatures = CreateWin32CodeSignatures();
  auto files = CreateWin32FileSystem();
  TSignerCache cache(*signatures, *files);

  EXPECT_EQ(cache.Verify(program).state, SignatureState::Signed);
  const auto before = files->Stamp(program);
  ASSERT_TRUE(ChangeByteInPlace(program));
  ASSERT_EQ(files->Stamp(program)->size, before->size);
  EXPECT_FALSE(cache.Known(program)) << "the verdict of the bytes before";
  EXPECT_EQ(cache.Verify(program).state, SignatureState::Invalid);

  ASSERT_TRUE(CopyFileA(made.unsigned_.c_str(), program.c_str(), FALSE));
  EXPECT_EQ(cache.Verify(program).state, SignatureState::NotSigned);
  ASSERT_TRUE(DeleteFileA(program.c_str()));
  EXPECT_EQ(cache.Verify(program).state, SignatureState::Missing);
}

}  // namespace
}  // namespace tw::testing
