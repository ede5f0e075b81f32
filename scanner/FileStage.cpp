#include "scanner/FileStage.h"

#include <algorithm>
#include <chrono>

#include "common/PathKey.h"
#include "common/Text.h"

namespace tw {
namespace {

using namespace std::chrono_literals;

int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A walker hands what it walked to the collector this often, so that the
// page moves while one walker lists a large folder.
constexpr int64_t kPublishMilliseconds = 50;

}  // namespace

bool IsFileThreat(std::string_view analysis) {
  if (analysis.size() < 4) return false;
  const std::string_view category = analysis.substr(1, 3);
  return category == "Spy" || category == "Vir";
}

void TSearchFileThread::Stretch::MeetFolder() {
  restarted = true;
  sinceFolder = 0;
}

void TSearchFileThread::Stretch::Append(Stretch&& next) {
  files += next.files;
  if (next.restarted) {
    restarted = true;
    sinceFolder = next.sinceFolder;
  } else {
    sinceFolder = std::min(99, sinceFolder + next.sinceFolder);
  }
  for (TFileCandidate& finding : next.findings) findings.push_back(std::move(finding));
  if (next.files > 0) lastFile = std::move(next.lastFile);
}

void TSearchFileThread::Stretch::AddTo(TFileBatch& batch) && {
  batch.files += files;
  batch.currentPosition = std::min(99, (restarted ? 0 : batch.currentPosition) + sinceFolder);
  if (files > 0) batch.CurrentFile = std::move(lastFile);
  for (TFileCandidate& finding : findings) batch.findings.push_back(std::move(finding));
}

int TSearchFileThread::WalkerCount(int threads) {
  if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(threads, 1, kMaxThreads);
}

TSearchFileThread::TSearchFileThread(Settings settings) : settings_(std::move(settings)) {
  if (!settings_.quarantineFolder.empty()) quarantineInside_ = PathKey(settings_.quarantineFolder) + "\\";
}

TSearchFileThread::~TSearchFileThread() { Join(); }

void TSearchFileThread::Start() { thread_ = std::thread([this] { Execute(); }); }

void TSearchFileThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TSearchFileThread::Execute() {
  try {
    Walk();
  } catch (...) {
    // A failing search or hand-over ends the walk; the scan still completes.
  }
  try {
    settings_.handOver.Send(settings_.finishScan);
  } catch (...) {
  }
  ended_ = true;
  settings_.handOver.Signal();
}

// The collector: starts the walkers on the root folder, then reads their
// parts in walk order as they fill, handing batches over as it goes.
void TSearchFileThread::Walk() {
  if (RootFolder.empty()) return;
  const int count = WalkerCount(settings_.threads);
  {
    std::lock_guard lock(mutex_);
    reading_.push_back(std::make_unique<Part>());
    parts_ = 1;
    tasks_.push_back({reading_.back().get(), {}, RootFolder, 1});
    walkers_ = count;
  }
  std::vector<std::thread> walkers;
  // Also when the collector fails: the walkers stop at their next entry
  // instead of walking on for nobody.
  struct JoinAll {
    TSearchFileThread& owner;
    std::vector<std::thread>& threads;
    ~JoinAll() {
      owner.failed_ = true;
      for (std::thread& thread : threads) thread.join();
    }
  } joinAll{*this, walkers};
  for (int i = 0; i < count; ++i) {
    try {
      walkers.emplace_back([this] { Work(); });
    } catch (...) {
      // Fewer walkers than asked for still walk everything; none cannot.
      std::lock_guard lock(mutex_);
      walkers_ = i;
      if (i == 0) throw;
      break;
    }
  }

  int64_t lastFlush = NowMilliseconds();
  std::unique_lock lock(mutex_);
  for (;;) {
    collectable_.wait_for(lock, 50ms, [this] { return finished_ || frontMoved_; });
    frontMoved_ = false;
    const bool finished = finished_;
    Collect();
    if (finished) break;
    if (shown_ && NowMilliseconds() - lastFlush >= kBatchMilliseconds &&
        (batch_.files > 0 || !batch_.findings.empty())) {
      lock.unlock();
      Flush(false);
      lastFlush = NowMilliseconds();
      lock.lock();
    }
  }
  // What a stop left unread goes now, searches and all.
  reading_.clear();
  tasks_.clear();
  lock.unlock();
  if (batch_.files > 0 || !batch_.findings.empty()) Flush(true);
}

void TSearchFileThread::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Folders not yet begun are dropped at a stop: the parts they would have
    // filled stay incomplete, so the collector ends before them.
    if (Stopped()) tasks_.clear();
    if (!tasks_.empty()) {
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      try {
        WalkTask(task);
      } catch (...) {
        failed_ = true;
      }
      // Its searches close before the walker looks for more.
      task.levels.clear();
      lock.lock();
      continue;
    }
    if (finished_) return;
    // The last walker to go idle with nothing queued has seen the walk end:
    // no other walker can queue more.
    if (++idle_ == walkers_) {
      finished_ = true;
      taskQueued_.notify_all();
      collectable_.notify_one();
      return;
    }
    // The timeout also catches a lowered walker count.
    taskQueued_.wait_for(lock, 20ms);
    --idle_;
  }
}

void TSearchFileThread::WalkTask(Task& task) {
  std::vector<Level>& levels = task.levels;
  Stretch stretch;
  const auto enter = [&](std::string folder, size_t depth) {
    std::unique_ptr<FileSearch> search = settings_.searcher.Open(folder + "*.*");
    if (!search) return;
    // A folder inside lies inside whatever the spelling; "Quarantine2" beside
    // it does not.
    const bool inQuarantine =
        !quarantineInside_.empty() && (PathKey(folder) + "\\").starts_with(quarantineInside_);
    TClassifyIndex::Folder scan = settings_.processIndex.ScanFolder(AsciiLower(folder));
    levels.push_back({std::move(folder), std::move(search), std::move(scan), inQuarantine, depth});
  };
  if (!task.enter.empty()) {
    stretch.MeetFolder();
    enter(std::move(task.enter), task.depth);
  }

  FileEntry entry;
  std::string path, lower;
  int sinceClock = 0;
  int64_t lastPublish = NowMilliseconds();
  while (!levels.empty() && !Stopped()) {
    Level& level = levels.back();
    if (!level.search->Next(entry)) {
      levels.pop_back();
      continue;
    }
    if (entry.attributes & FileAttr::Directory) {
      if (entry.name == "." || entry.name == ".." || entry.name.empty()) continue;
      // Junctions and links are not followed: one pointing at an enclosing
      // folder would make the walk endless.
      if (entry.attributes & kReparsePointAttribute) continue;
      stretch.MeetFolder();
      if (level.depth >= kMaxDepth) continue;
      std::string folder = level.folder + entry.name + "\\";
      const size_t depth = level.depth + 1;
      if (idle_ > 0) Split(task, stretch);
      enter(std::move(folder), depth);
      continue;
    }
    path.assign(level.folder).append(entry.name);
    ++stretch.files;
    if (stretch.sinceFolder < 99) ++stretch.sinceFolder;
    if (!level.inQuarantine) {
      // The tables are lower-case and match without case; the finding keeps
      // the name as listed, since in a case-sensitive folder only that
      // spelling reaches the file.
      lower.assign(entry.name);
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      std::string analysis = settings_.processIndex.Classify(level.scan, lower);
      if (IsFileThreat(analysis)) stretch.findings.push_back({path, std::move(analysis)});
    }
    if (++sinceClock >= 32) {
      sinceClock = 0;
      const int64_t now = NowMilliseconds();
      if (now - lastPublish >= kPublishMilliseconds) {
        stretch.lastFile = path;
        Publish(*task.part, stretch, false, false);
        lastPublish = now;
      }
    }
  }
  stretch.lastFile = path;
  Publish(*task.part, stretch, true, levels.empty());
}

// The idle walker takes the rest of the outermost listing, the largest share
// left and the one that comes last in the order; this walker goes on with
// the inner ones, into the folder it has just met. Handing over the largest
// share keeps hand-overs rare, and each costs a wake-up on both sides.
void TSearchFileThread::Split(Task& task, Stretch& stretch) {
  std::lock_guard lock(mutex_);
  if (static_cast<int>(tasks_.size()) >= idle_ || parts_ + 2 > kMaxParts) return;
  Part& part = *task.part;
  auto inside = std::make_unique<Part>();
  auto rest = std::make_unique<Part>();
  Task outer{rest.get(), {}, {}, 0};
  outer.levels.push_back(std::move(task.levels.front()));
  task.levels.erase(task.levels.begin());
  tasks_.push_back(std::move(outer));
  Append(part, std::move(stretch));
  stretch = Stretch{};
  task.part = inside.get();
  part.pieces.push_back({{}, std::move(inside)});
  part.pieces.push_back({{}, std::move(rest)});
  part.complete = true;
  parts_ += 2;
  if (!reading_.empty() && &part == reading_.back().get()) {
    frontMoved_ = true;
    collectable_.notify_one();
  }
  taskQueued_.notify_one();
}

void TSearchFileThread::Append(Part& part, Stretch&& stretch) {
  if (stretch.Empty()) return;
  if (part.pieces.size() > part.taken && !part.pieces.back().part) {
    part.pieces.back().stretch.Append(std::move(stretch));
  } else {
    part.pieces.push_back({std::move(stretch), nullptr});
  }
}

void TSearchFileThread::Publish(Part& part, Stretch& stretch, bool done, bool complete) {
  std::lock_guard lock(mutex_);
  Append(part, std::move(stretch));
  stretch = Stretch{};
  if (!done) return;
  part.complete = complete;
  if (complete && !reading_.empty() && &part == reading_.back().get()) {
    frontMoved_ = true;
    collectable_.notify_one();
  }
}

void TSearchFileThread::Collect() {
  while (!reading_.empty()) {
    Part& part = *reading_.back();
    if (part.taken < part.pieces.size()) {
      Part::Piece& piece = part.pieces[part.taken++];
      if (!piece.part) {
        std::move(piece.stretch).AddTo(batch_);
        piece.stretch = Stretch{};
      } else if (part.complete && part.taken == part.pieces.size()) {
        // The part's last piece takes its place, so that a long run of
        // hand-overs does not deepen the reading.
        std::unique_ptr<Part> next = std::move(piece.part);
        reading_.back() = std::move(next);
        --parts_;
      } else {
        reading_.push_back(std::move(piece.part));
      }
      continue;
    }
    if (!part.complete) {
      // Read to its end while its walker goes on: what it adds next starts afresh.
      part.pieces.clear();
      part.taken = 0;
      break;
    }
    reading_.pop_back();
    --parts_;
  }
}

void TSearchFileThread::Flush(bool last) {
  if (!last && !shown_) return;
  batch_.last = last;
  auto batch = std::make_shared<TFileBatch>(std::move(batch_));
  batch_ = TFileBatch{};
  batch_.currentPosition = batch->currentPosition;
  batch_.CurrentFile = batch->CurrentFile;
  shown_ = false;
  settings_.handOver.Post([this, batch] {
    struct MarkShown {
      std::atomic<bool>& shown;
      ~MarkShown() { shown = true; }
    } mark{shown_};
    settings_.checkFiles(*batch);
  });
}

}  // namespace tw
