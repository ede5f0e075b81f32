// Benchmark, not a test: the scan's file stage against bare walks of the
// same tree with the listing calls its searcher makes, measured in the same
// run. The tree has 20,000 files in 300 folders (200,000 in 3,000 with
// "long") and the process table 20,000 lines (one file in fifty has a listed
// name). The stage runs as the program
// runs it: the scan page's window, its worker and walkers, the hand-over and
// the repaints; once with one walker, once with one per core (at most eight).
//   bench_filescan [long] [FILES [FOLDERS [LINES [ROUNDS]]]]
// Prints the times (median and best of the rounds, which alternate) and the
// speed ratios of the file stage (the whole scan from "Scan Now" to the
// completion, less the time "Scan Now" takes to set the page up and start the
// worker) against the bare walk on one thread and on as many threads as the
// stage has walkers; checks that both stages report the same findings in the
// same order, and times a "Skip Scan" in the middle of the walk.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/RandomWord.h"
#include "pagekit/Navigation.h"
#include "platform/win32/Win32System.h"
#include "scanner/FileStage.h"
#include "scanner/ScanDriverPage_win.h"
#include "tests/support/SilentPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace {

using Clock = std::chrono::steady_clock;

using tw::bench::RandomWord;

tw::SignatureTable ProcessTable(int lines) {
  std::mt19937 rng(1234);
  const char categories[] = "@$#%";
  tw::SignatureTable table;
  for (int i = 0; i < lines; ++i) {
    std::string key = RandomWord(rng, 4, 12) + (i % 5 == 0 ? ".dll" : ".exe");
    table.push_back(key + "=" + categories[i % 4] + "Program " + std::to_string(i));
  }
  return table;
}

void MakeTree(const std::string& root, int files, int folders, const tw::SignatureTable& table) {
  std::mt19937 rng(99);
  CreateDirectoryA(root.c_str(), nullptr);
  for (int f = 0; f < folders; ++f) {
    // A few levels deep: every tenth folder inside the one before it.
    std::string folder = root;
    folder.append("d").append(std::to_string(f / 10));
    CreateDirectoryA(folder.c_str(), nullptr);
    folder.push_back('\\');
    if (f % 10) folder.append("s").append(std::to_string(f)).push_back('\\');
    CreateDirectoryA(folder.c_str(), nullptr);
    const int count = files / folders + (f < files % folders ? 1 : 0);
    for (int i = 0; i < count; ++i) {
      std::string name;
      if ((f * 1000 + i) % 50 == 0) {
        const std::string& line = table[static_cast<size_t>(f * 7 + i) % table.size()];
        name = line.substr(0, line.find('='));
      } else {
        name = RandomWord(rng, 4, 14) + ".dat";
      }
      HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
}

// The baseline: the listing calls the stage's searcher makes (the wide
// calls, basic information, large batches) over the tree, nothing else.
template <class Entry>
void ListFolder(const std::wstring& folder, Entry onEntry) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder + L"*.*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const bool folderEntry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!folderEntry || (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0))
      onEntry(found.cFileName, folderEntry);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::wstring WideAscii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

long BareWalkOf(const std::wstring& folder) {
  long files = 0;
  ListFolder(folder, [&](const wchar_t* name, bool isFolder) {
    if (isFolder)
      files += BareWalkOf(folder + name + L"\\");
    else
      ++files;
  });
  return files;
}

long BareWalk(const std::string& folder) { return BareWalkOf(WideAscii(folder)); }

// The same on `threads` threads, each listing one folder at a time and
// queueing the sub-folders it meets for any of them.
long BareParallelWalk(const std::string& root, int threads) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::wstring> folders{WideAscii(root)};
  int busy = 0;
  std::atomic<long> files{0};
  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return !folders.empty() || busy == 0; });
      if (folders.empty()) return;
      const std::wstring folder = std::move(folders.back());
      folders.pop_back();
      ++busy;
      lock.unlock();
      std::vector<std::wstring> inside;
      long count = 0;
      ListFolder(folder, [&](const wchar_t* name, bool isFolder) {
        if (isFolder)
          inside.push_back(folder + name + L"\\");
        else
          ++count;
      });
      files += count;
      lock.lock();
      --busy;
      for (std::wstring& next : inside) folders.push_back(std::move(next));
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) pool.emplace_back(work);
  for (std::thread& thread : pool) thread.join();
  return files;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char** argv) {
  const bool longer = argc > 1 && std::strcmp(argv[1], "long") == 0;
  if (longer) --argc, ++argv;
  const int files = argc > 1 ? std::atoi(argv[1]) : longer ? 200000 : 20000;
  const int folders = argc > 2 ? std::atoi(argv[2]) : longer ? 3000 : 300;
  const int lines = argc > 3 ? std::atoi(argv[3]) : 20000;
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  const int walkers = tw::TSearchFileThread::WalkerCount(0);

  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string root = std::string(temp) + "twfilebench\\";
  tw::SignatureSet signatures;
  signatures.ProcessDb = ProcessTable(lines);
  MakeTree(root, files, folders, signatures.ProcessDb);

  tw::Win32System system(tw::Win32System::Capture::None);
  tw::test::SilentPrompter prompter;
  tw::TAppContext context(system.Get(), prompter, tw::DefaultLinkSettings(), std::string(temp) + "twbenchapp\\");
  context.Signatures = signatures;
  context.IndexSignatures();
  tw::TScanList& scanList = context.ScanList;
  tw::test::TestWinFrame frame;
  HWND window = frame.Window();
  tw::TScanDriverPage page(context, frame, tw::kScanPage);
  frame.Place(page);
  const auto completions = [&] {
    return std::count(frame.shown.begin(), frame.shown.end(), tw::kScanResultsPage);
  };

  struct ScanTimes {
    double whole, stage;
  };
  // One scan with `threads` walkers; `stopAfter` > 0 clicks "Skip Scan" once
  // the walk has run that long and returns how long the click took instead.
  const auto scan = [&](int threads, double stopAfter = 0) -> ScanTimes {
    tw::TScanDriver& driver = page.Driver();
    driver.FileScanThreads = threads;
    tw::TScanPageModel& model = driver.Page();
    for (bool& checked : model.Checked) checked = false;
    model.Checked[tw::kFileStage] = true;
    model.FileFolder = root;
    const auto before = completions();
    const auto start = Clock::now();
    driver.Button5Click();
    const double setUp = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    MSG msg;
    double stopMs = 0;
    while (completions() == before) {
      if (stopAfter > 0 && std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= stopAfter) {
        const auto click = Clock::now();
        driver.Button6Click();
        stopMs = std::chrono::duration<double, std::milli>(Clock::now() - click).count();
        break;
      }
      if (stopAfter > 0 ? PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == 0 : GetMessageA(&msg, nullptr, 0, 0) <= 0)
        continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const double whole = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // What the completion left to paint is painted now, untimed, so that no
    // round inherits the one before's repaints.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (stopAfter > 0) return {stopMs, stopMs};
    return {whole, whole - setUp};
  };
  const auto bare = [&](int threads) -> double {
    const auto start = Clock::now();
    const long walked = threads == 1 ? BareWalk(root) : BareParallelWalk(root, threads);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (walked != files) std::printf("bare walk on %d threads saw %ld files\n", threads, walked);
    return ms;
  };
  const auto findings = [&] {
    std::vector<std::string> rows;
    for (const tw::TFindingRow& row : scanList.Rows) rows.push_back(row.InfectionEntry + "|" + row.ObjectName);
    return rows;
  };

  bare(1);  // warm the directory caches
  scan(1);
  const std::vector<std::string> oneWalker = findings();
  bool same = true;
  std::vector<double> bareTimes, bareNTimes, stageOneTimes, stageTimes, scanTimes;
  for (int round = 0; round < rounds; ++round) {
    bareTimes.push_back(bare(1));
    bareNTimes.push_back(bare(walkers));
    stageOneTimes.push_back(scan(1).stage);
    same = same && findings() == oneWalker;
    const ScanTimes times = scan(walkers);
    same = same && findings() == oneWalker;
    scanTimes.push_back(times.whole);
    stageTimes.push_back(times.stage);
  }
  const double bareMs = Median(bareTimes), bareNMs = Median(bareNTimes), stageOneMs = Median(stageOneTimes),
               stageMs = Median(stageTimes), scanMs = Median(scanTimes);
  double stopMs = 0;
  for (int round = 0; round < 3; ++round) stopMs = std::max(stopMs, scan(walkers, stageMs / 2).whole);

  std::printf("files %d in %d folders, process table %d lines, %zu findings\n", files, folders, lines,
              oneWalker.size());
  std::printf("walkers: %d (one per core, at most %d)\n", walkers, tw::TSearchFileThread::kMaxThreads);
  std::printf("bare walk, 1 thread:  %.1f ms (%.0f files/s)\n", bareMs, files * 1000.0 / bareMs);
  std::printf("bare walk, %d threads: %.1f ms (%.0f files/s)\n", walkers, bareNMs,
              files * 1000.0 / bareNMs);
  std::printf("file stage, 1 walker:               %.1f ms (%.0f files/s)\n", stageOneMs,
              files * 1000.0 / stageOneMs);
  std::printf("file stage, %d walkers:              %.1f ms (%.0f files/s)\n", walkers, stageMs,
              files * 1000.0 / stageMs);
  std::printf("whole scan, %d walkers:              %.1f ms (%.0f files/s)\n", walkers, scanMs,
              files * 1000.0 / scanMs);
  std::printf("speed ratio file stage (%d walkers) / bare walk (1 thread): median %.2f, best %.2f (goal >= 1.30 on 2 cores)\n",
              walkers, bareMs / stageMs, Best(bareTimes) / Best(stageTimes));
  std::printf("speed ratio file stage (%d walkers) / bare walk (%d threads): median %.2f, best %.2f\n", walkers,
              walkers, bareNMs / stageMs, Best(bareNTimes) / Best(stageTimes));
  std::printf("speed ratio file stage (1 walker) / bare walk (1 thread): median %.2f, best %.2f\n", bareMs / stageOneMs,
              Best(bareTimes) / Best(stageOneTimes));
  std::printf("speed ratio whole scan (%d walkers) / bare walk (1 thread): median %.2f, best %.2f\n", walkers,
              bareMs / scanMs, Best(bareTimes) / Best(scanTimes));
  std::printf("\"Skip Scan\" halfway through the walk answered in %.1f ms at most (goal <= 100)\n", stopMs);
  std::printf("findings of %d walkers: %s\n", walkers,
              same ? "identical to one walker's, in the same order" : "DIFFERENT from one walker's");
  return same ? 0 : 1;
}
