// The signer cache over the fake signatures and files: the column's texts,
// a verdict kept while the file is unchanged, and the worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/memory/MemoryCodeSignatures.h"
#include "platform/memory/MemoryFileSystem.h"
#include "routines/SignerCache.h"

namespace tw {
namespace {

TEST(SignerText, NamesEachStateAndTheSigner) {
  const struct {
    TSignature signature;
    const char* text;
  } cases[] = {
      {{SignatureState::Signed, "Example Software Ltd", {}}, "Signed: Example Software Ltd"},
      {{SignatureState::NotSigned, {}, {}}, "Not signed"},
      {{SignatureState::Invalid, "Example Software Ltd", "The file was changed after it was signed."},
       "Signature invalid"},
      {{SignatureState::Missing, {}, {}}, "File missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(SignerText(c.signature), c.text);
}

TEST(SignedByMicrosoft, OnlyAVerifiedSignatureOfItsSigningNames) {
  const struct {
    SignatureState state;
    const char* signer;
    bool microsoft;
  } cases[] = {
      {SignatureState::Signed, "Microsoft Corporation", true},
      {SignatureState::Signed, "Microsoft Windows", true},
      {SignatureState::Signed, "Microsoft Windows Publisher", true},
      // Claimed by a signature that does not verify, or by the name's look-alikes.
      {SignatureState::Invalid, "Microsoft Corporation", false},
      {SignatureState::Signed, "Microsoft Corporation Ltd", false},
      {SignatureState::Signed, "Not Microsoft Corporation", false},
      {SignatureState::Signed, "Microsoft Windows ", false},
      {SignatureState::NotSigned, "", false},
      {SignatureState::Missing, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SignedByMicrosoft({c.state, c.signer, {}}), c.microsoft) << c.signer << " " << static_cast<int>(c.state);
}

class SignerCacheTest : public ::testing::Test {
 protected:
  SignerCacheTest() {
    files_.PutFile(kTool, "MZ tool");
    signatures_.SetSigned(kTool, "Example Software Ltd");
  }
  static constexpr const char* kTool = "C:\\Program Files\\Example\\tool.exe";
  MemoryFileSystem files_;
  MemoryCodeSignatures signatures_{&files_};
};

TEST_F(SignerCacheTest, AnUnchangedFileIsVerifiedOnce) {
  TSignerCache cache(signatures_, files_);
  EXPECT_FALSE(cache.Known(kTool));
  const TSignature signedTool{SignatureState::Signed, "Example Software Ltd", {}};
  EXPECT_EQ(cache.Verify(kTool), signedTool);
  // Another spelling of the same path is the same file.
  EXPECT_EQ(cache.Verify("c:\\program files\\EXAMPLE\\Tool.exe"), signedTool);
  EXPECT_EQ(cache.Known(kTool), signedTool);
  EXPECT_EQ(signatures_.Calls(kTool), 1);
}

TEST_F(SignerCacheTest, AChangedFileIsVerifiedAgain) {
  TSignerCache cache(signatures_, files_);
  cache.Verify(kTool);
  const TSignature tampered{SignatureState::Invalid, "Example Software Ltd", "The file was changed after it was signed."};
  signatures_.Set(kTool, tampered);
  // Rewritten with the same size (only the time tells), then grown.
  ASSERT_TRUE(files_.PutFile(kTool, "MZ t00l"));
  EXPECT_FALSE(cache.Known(kTool));
  EXPECT_EQ(cache.Verify(kTool), tampered);
  EXPECT_EQ(signatures_.Calls(kTool), 2);
  ASSERT_TRUE(files_.Administrator().AppendToFile(kTool, "more"));
  cache.Verify(kTool);
  EXPECT_EQ(signatures_.Calls(kTool), 3);
}

TEST_F(SignerCacheTest, AMissingFileIsToldWithoutAVerificationUntilItIsThere) {
  TSignerCache cache(signatures_, files_);
  const std::string later = "C:\\Users\\me\\AppData\\Roaming\\later.exe";
  const TSignature missing{SignatureState::Missing, {}, {}};
  for (const std::string& path : {later, std::string("C:\\Program Files\\Example"), std::string("C:\\a\0b.exe", 10)}) {
    EXPECT_EQ(cache.Known(path), missing) << path;
    EXPECT_EQ(cache.Verify(path), missing) << path;
  }
  EXPECT_EQ(signatures_.Calls(), 0);
  // A file once verified and then removed is missing too, not its old verdict.
  cache.Verify(kTool);
  files_.Administrator().RemoveFile(kTool);
  EXPECT_EQ(cache.Verify(kTool), missing);

  files_.PutFile(later, "MZ");
  EXPECT_EQ(cache.Verify(later), TSignature{});
  EXPECT_EQ(signatures_.Calls(later), 1);
}

// Signatures whose verifications wait until the test lets them go on, one
// at a time, so a test acts while the worker is inside one.
class GatedSignatures final : public CodeSignatures {
 public:
  explicit GatedSignatures(CodeSignatures& inner) : inner_(inner) {}
  TSignature Verify(const std::string& path) override {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return passes_ > 0; });
    --passes_;
    lock.unlock();
    return inner_.Verify(path);
  }
  void Pass(int count = 1) {
    std::lock_guard lock(mutex_);
    passes_ += count;
    changed_.notify_all();
  }
  // Waits until `count` verifications have begun; whether they did within a few seconds.
  bool Entered(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_ >= count; });
  }

 private:
  CodeSignatures& inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  int passes_ = 0;
};

// Opens the gate when the test ends, also on a failed assertion: declared
// after the cache, it goes first, so the cache's worker can end.
struct GateOpener {
  GatedSignatures& gate;
  ~GateOpener() { gate.Pass(1000); }
};

class CalledBack {
 public:
  std::function<void(const std::string&)> Callback() {
    return [this](const std::string& path) {
      std::lock_guard lock(mutex_);
      paths_.push_back(path);
      changed_.notify_all();
    };
  }
  bool WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return paths_.size() >= count; });
  }
  std::vector<std::string> Paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> paths_;
};

TEST_F(SignerCacheTest, RequestCallsBackForEachPathInOrderWithItsVerdictKnown) {
  const std::string plain = "C:\\Tools\\plain.exe", gone = "C:\\Tools\\gone.exe";
  files_.PutFile(plain, "MZ plain");
  TSignerCache cache(signatures_, files_);
  CalledBack first, second;
  cache.Request({kTool, "", plain}, first.Callback());
  cache.Request({gone, kTool}, second.Callback());
  ASSERT_TRUE(first.WaitFor(2));
  ASSERT_TRUE(second.WaitFor(2));
  EXPECT_EQ(first.Paths(), (std::vector<std::string>{kTool, plain}));
  EXPECT_EQ(second.Paths(), (std::vector<std::string>{gone, kTool}));
  EXPECT_EQ(cache.Known(kTool), (TSignature{SignatureState::Signed, "Example Software Ltd", {}}));
  EXPECT_EQ(cache.Known(plain), TSignature{});
  EXPECT_EQ(signatures_.Calls(kTool), 1) << "the second request found it cached";
}

TEST_F(SignerCacheTest, CancelWaitsForTheVerificationUnderWayAndDropsTheRest) {
  GatedSignatures gated(signatures_);
  TSignerCache cache(gated, files_);
  GateOpener opener{gated};
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) {
    paths.push_back("C:\\Tools\\t" + std::to_string(i) + ".exe");
    files_.PutFile(paths.back(), "MZ");
  }
  CalledBack calls;
  cache.Request(paths, calls.Callback());
  ASSERT_TRUE(gated.Entered(1));
  auto cancelled = std::async(std::launch::async, [&] { cache.CancelRequests(); });
  EXPECT_EQ(cancelled.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "returned while a callback could still come";
  gated.Pass();
  cancelled.get();
  EXPECT_EQ(calls.Paths(), std::vector<std::string>{paths[0]});

  // The cache still works after a cancel.
  gated.Pass(1);
  cache.Request({paths[1]}, calls.Callback());
  ASSERT_TRUE(calls.WaitFor(2));
  EXPECT_EQ(calls.Paths().back(), paths[1]);
}

TEST_F(SignerCacheTest, DestroyedWhileVerifyingItEndsAfterThatFileAndCallsBackNoMore) {
  GatedSignatures gated(signatures_);
  std::atomic<int> calls = 0;
  auto cache = std::make_unique<TSignerCache>(gated, files_);
  GateOpener opener{gated};
  files_.PutFile("C:\\Tools\\second.exe", "MZ");
  cache->Request({kTool, "C:\\Tools\\second.exe"}, [&](const std::string&) { ++calls; });
  ASSERT_TRUE(gated.Entered(1));
  auto destroyed = std::async(std::launch::async, [&] { cache.reset(); });
  // Time for the destruction to begin (it then waits for the worker): the
  // verification under way ends only after that.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  gated.Pass(2);
  ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_LE(calls, 1);
  EXPECT_EQ(signatures_.Calls("C:\\Tools\\second.exe"), 0);
}

}  // namespace
}  // namespace tw
