// The signature adapter on programs signed by the test's own authorities
// (tests/support/make-signed-files), the test root added to the prefix's
// root store.
#include <gtest/gtest.h>
#include <windows.h>

#include <future>
#include <vector>

#include "platform/win32/WidePath_win.h"
#include "platform/win32/Win32Platform.h"
#include "tests/platform/Win32Target_win.h"
#include "tests/support/SignedFiles_win.h"

namespace tw {
namespace {

class CodeSignaturesAdapter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test::InstallTestRoot()); }
  std::unique_ptr<CodeSignatures> signatures_ = CreateWin32CodeSignatures();
  const test::TSignedFiles files_ = test::SignedFiles();
};

struct SignatureCase {
  std::string test::TSignedFiles::*file;
  SignatureState state;
  const char* signer;
  // Wine stops at a digest that does not match before it reads the signer.
  bool signerMayBeUnknown = false;
};

TEST_F(CodeSignaturesAdapter, TellsEachStateWithItsSigner) {
  using test::TSignedFiles;
  const SignatureCase cases[] = {
      {&TSignedFiles::signedFile, SignatureState::Signed, test::kTestSigner},
      {&TSignedFiles::tampered, SignatureState::Invalid, test::kTestSigner, true},
      {&TSignedFiles::unknownRoot, SignatureState::Invalid, test::kStrangerSigner},
      {&TSignedFiles::unsigned_, SignatureState::NotSigned, ""},
      {&TSignedFiles::missing, SignatureState::Missing, ""},
  };
  for (const auto& c : cases) {
    const std::string& path = files_.*c.file;
    const TSignature got = signatures_->Verify(path);
    EXPECT_EQ(got.state, c.state) << path << ": " << got.reason;
    if (!(c.signerMayBeUnknown && got.signer.empty())) {
      EXPECT_EQ(got.signer, c.signer) << path;
    }
    // A failed verification says why, in the system's words; the others need no reason.
    EXPECT_EQ(got.reason.empty(), c.state != SignatureState::Invalid) << path << ": " << got.reason;
  }
}

TEST_F(CodeSignaturesAdapter, AFolderOrAPathThatCannotBeIsMissing) {
  for (const std::string& path : {files_.folder, files_.folder + "no such folder\\signed.exe", std::string("")})
    EXPECT_EQ(signatures_->Verify(path).state, SignatureState::Missing) << path;
}

TEST_F(CodeSignaturesAdapter, AFileLongerThanTheOldPathLimitIsVerified) {
  testing::Win32Target target;
  std::string folder = target.ScratchFolder() + "deep";
  CreateDirectoryW(WidePath(folder).c_str(), nullptr);
  while (folder.size() < 300) {
    folder += "\\" + std::string(60, 'd');
    CreateDirectoryW(WidePath(folder).c_str(), nullptr);
  }
  const std::string path = folder + "\\signed.exe";
  ASSERT_TRUE(CopyFileW(WidePath(files_.signedFile).c_str(), WidePath(path).c_str(), FALSE));
  const TSignature got = signatures_->Verify(path);
  EXPECT_EQ(got.state, SignatureState::Signed) << got.reason;
  EXPECT_EQ(got.signer, test::kTestSigner);
}

TEST_F(CodeSignaturesAdapter, ThreadsVerifyingAtOnceGetTheSameAnswers) {
  const std::vector<std::string> paths = {files_.signedFile, files_.tampered, files_.unknownRoot, files_.unsigned_};
  std::vector<TSignature> alone;
  for (const auto& path : paths) alone.push_back(signatures_->Verify(path));
  std::vector<std::future<std::vector<TSignature>>> threads;
  for (int t = 0; t < 4; ++t)
    threads.push_back(std::async(std::launch::async, [&] {
      std::vector<TSignature> got;
      for (int round = 0; round < 5; ++round)
        for (const auto& path : paths) got.push_back(signatures_->Verify(path));
      return got;
    }));
  for (auto& thread : threads) {
    const std::vector<TSignature> got = thread.get();
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], alone[i % paths.size()]) << paths[i % paths.size()];
  }
}

// Where Wine's verification falls short of Windows' (docs/platform.md): it
// takes no account of time, so an expired signer passes with or without a
// time-stamp, and it has no system catalogs, so Windows' own files, which
// carry no signature of their own, are not signed.
TEST_F(CodeSignaturesAdapter, ExpiredSignersAndTheSystemsOwnFilesAsThisSystemTellsThem) {
  const bool wine = testing::RunningUnderWine();
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  const struct {
    std::string path;
    SignatureState state;
    std::string signer;
  } cases[] = {
      {files_.expired, wine ? SignatureState::Signed : SignatureState::Invalid, test::kExpiredSigner},
      {files_.expiredStamped, SignatureState::Signed, test::kExpiredSigner},
      {std::string(system) + "\\kernel32.dll", wine ? SignatureState::NotSigned : SignatureState::Signed,
       wine ? "" : "Microsoft Windows"},
  };
  for (const auto& c : cases) {
    const TSignature got = signatures_->Verify(c.path);
    EXPECT_EQ(got.state, c.state) << c.path << ": " << got.reason;
    EXPECT_EQ(got.signer, c.signer) << c.path;
  }
}

}  // namespace
}  // namespace tw
