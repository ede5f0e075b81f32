// Benchmark, not a test: 300 program files verified through the signer cache
// as a page asks for them (TSignerCache::Request on its worker, over the
// real adapter and file system, every verdict new) against bare
// WinVerifyTrust calls on the same files (the file's own signature, the
// state closed again, nothing else).
//   bench_signers [ROUNDS]   (default 9)
// The files are copies of the signed test programs (bin\signed\, made by
// tests/support/make-signed-files) in a scratch folder: a quarter each
// signed under the test root (added to the root store first), signed under
// an unknown root, changed after signing, and not signed. One untimed round
// of each comes first; then each round runs both, which goes first turning.
// Prints each round, the medians and the median of the rounds' own ratios
// (goal: at most 1.5); exits with 1 when a verdict is not the one its file
// should have.
#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "bench/BenchClock_win.h"
#include "platform/win32/WidePath_win.h"
#include "platform/win32/Win32Platform.h"
#include "routines/SignerCache.h"
#include "tests/support/SignedFiles_win.h"

namespace {

constexpr int kFiles = 300;

using tw::bench::Now;

struct Planted {
  std::string path;
  tw::SignatureState state;
};

std::vector<Planted> PlantFiles(const std::string& folder) {
  const tw::test::TSignedFiles made = tw::test::SignedFiles();
  const Planted kinds[] = {{made.signedFile, tw::SignatureState::Signed},
                           {made.unknownRoot, tw::SignatureState::Invalid},
                           {made.tampered, tw::SignatureState::Invalid},
                           {made.unsigned_, tw::SignatureState::NotSigned}};
  CreateDirectoryW(tw::WidePath(folder).c_str(), nullptr);
  std::vector<Planted> planted;
  for (int i = 0; i < kFiles; ++i) {
    const Planted& kind = kinds[i % 4];
    const std::string path = folder + "program" + std::to_string(i) + ".exe";
    if (!CopyFileW(tw::WidePath(kind.path).c_str(), tw::WidePath(path).c_str(), FALSE)) {
      std::fprintf(stderr, "cannot copy %s (built with the tests?)\n", kind.path.c_str());
      std::exit(1);
    }
    planted.push_back({path, kind.state});
  }
  return planted;
}

// The verification the cache stands on, bare; how many files it passed.
int VerifyBare(const std::vector<Planted>& files) {
  int passed = 0;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  HWND noUser = static_cast<HWND>(INVALID_HANDLE_VALUE);
  for (const Planted& file : files) {
    const std::wstring path = tw::WidePath(file.path);
    WINTRUST_FILE_INFO subject{};
    subject.cbStruct = sizeof subject;
    subject.pcwszFilePath = path.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &subject;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    if (WinVerifyTrust(noUser, &action, &data) == ERROR_SUCCESS) ++passed;
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noUser, &action, &data);
  }
  return passed;
}

// Every file through a new cache's worker, as a page requests its rows;
// how many verdicts were the file's own.
int VerifyThroughCache(const std::vector<Planted>& files, tw::CodeSignatures& signatures, tw::FileSystem& system) {
  tw::TSignerCache cache(signatures, system);
  std::mutex mutex;
  std::condition_variable done;
  int called = 0;
  std::vector<std::string> paths;
  for (const Planted& file : files) paths.push_back(file.path);
  cache.Request(paths, [&](const std::string&) {
    std::lock_guard lock(mutex);
    if (++called == static_cast<int>(paths.size())) done.notify_all();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return called == static_cast<int>(paths.size()); });
  int right = 0;
  for (const Planted& file : files) {
    const auto known = cache.Known(file.path);
    if (known && known->state == file.state) ++right;
  }
  return right;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  if (!tw::test::InstallTestRoot()) {
    std::fprintf(stderr, "cannot add the test root to the root store\n");
    return 1;
  }
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "tw-signers-bench-" + std::to_string(GetCurrentProcessId()) + "\\";
  const std::vector<Planted> files = PlantFiles(folder);
  auto signatures = tw::CreateWin32CodeSignatures();
  auto system = tw::CreateWin32FileSystem();

  const int expectedBare = kFiles / 2;  // signed, and under Wine the unknown root too
  const int bareWarm = VerifyBare(files);
  const int cacheWarm = VerifyThroughCache(files, *signatures, *system);
  std::printf("untimed round: bare passed %d, cache right %d of %d\n", bareWarm, cacheWarm, kFiles);
  bool ok = cacheWarm == kFiles && (bareWarm == kFiles / 4 || bareWarm == expectedBare);

  std::vector<double> bare, cached, ratios;
  for (int round = 0; round < rounds; ++round) {
    double b = 0, c = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool bareTurn = (turn == 0) == (round % 2 == 0);
      const double start = Now();
      if (bareTurn) {
        VerifyBare(files);
        b = Now() - start;
      } else {
        ok = VerifyThroughCache(files, *signatures, *system) == kFiles && ok;
        c = Now() - start;
      }
    }
    bare.push_back(b);
    cached.push_back(c);
    ratios.push_back(c / b);
    std::printf("round %d: bare %.1f ms, cache %.1f ms, ratio %.2f\n", round + 1, b, c, c / b);
  }
  std::printf("median: bare %.1f ms, cache %.1f ms (%.2f ms a file); median ratio %.2f (goal <= 1.5)\n", Median(bare),
              Median(cached), Median(cached) / kFiles, Median(ratios));
  for (const Planted& file : files) DeleteFileW(tw::WidePath(file.path).c_str());
  RemoveDirectoryW(tw::WidePath(folder).c_str());
  if (!ok) std::printf("a verdict was not its file's own\n");
  return ok ? 0 : 1;
}
