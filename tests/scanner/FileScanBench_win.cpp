// Benchmark, not a test: the scan's file stage against a bare FindFirstFile
// walk of the same tree, measured in the same run. The tree has 20,000 files
// in 300 folders and the process table 20,000 lines (one file in fifty has a
// listed name). The stage runs as the program runs it: the scan page's
// window, its worker thread, the hand-over and the repaints.
//   bench_filescan [FILES [FOLDERS [LINES [ROUNDS]]]]
// Prints the times (median and best of the rounds, which alternate) and the
// speed ratios against the
// bare walk: of the whole scan from "Scan Now" to the completion, and of the
// file stage alone (the same less the start of the scan, the time "Scan Now"
// takes to set the page up and start the worker).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/RandomWord.h"
#include "pagekit/Navigation.h"
#include "platform/win32/Win32System.h"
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

// The baseline: FindFirstFile / FindNextFile over the tree, nothing else.
long BareWalk(const std::string& folder) {
  long files = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
        files += BareWalk(folder + found.cFileName + "\\");
    } else {
      ++files;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return files;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int folders = argc > 2 ? std::atoi(argv[2]) : 300;
  const int lines = argc > 3 ? std::atoi(argv[3]) : 20000;
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;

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
  const auto scan = [&]() -> ScanTimes {
    tw::TScanPageModel& model = page.Driver().Page();
    for (bool& checked : model.Checked) checked = false;
    model.Checked[tw::kFileStage] = true;
    model.FileFolder = root;
    const auto before = completions();
    const auto start = Clock::now();
    page.Driver().Button5Click();
    const double setUp = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    MSG msg;
    while (completions() == before && GetMessageA(&msg, nullptr, 0, 0) > 0) {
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
    return {whole, whole - setUp};
  };
  const auto bare = [&]() -> double {
    const auto start = Clock::now();
    const long walked = BareWalk(root);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (walked != files) std::printf("bare walk saw %ld files\n", walked);
    return ms;
  };

  bare();  // warm the directory caches
  scan();
  std::vector<double> bareTimes, scanTimes, stageTimes;
  for (int round = 0; round < rounds; ++round) {
    bareTimes.push_back(bare());
    const ScanTimes times = scan();
    scanTimes.push_back(times.whole);
    stageTimes.push_back(times.stage);
  }
  const double bareMs = Median(bareTimes), scanMs = Median(scanTimes), stageMs = Median(stageTimes);
  std::printf("files %d in %d folders, process table %d lines, %zu findings\n", files, folders, lines,
              scanList.Rows.size());
  std::printf("bare FindFirstFile walk: %.1f ms (%.0f files/s)\n", bareMs, files * 1000.0 / bareMs);
  std::printf("whole scan:              %.1f ms (%.0f files/s)\n", scanMs, files * 1000.0 / scanMs);
  std::printf("file stage:              %.1f ms (%.0f files/s)\n", stageMs, files * 1000.0 / stageMs);
  std::printf("speed ratio file stage / bare walk: median %.2f, best %.2f (goal >= 0.80)\n", bareMs / stageMs,
              Best(bareTimes) / Best(stageTimes));
  std::printf("speed ratio whole scan / bare walk: median %.2f, best %.2f\n", bareMs / scanMs,
              Best(bareTimes) / Best(scanTimes));
  return 0;
}
