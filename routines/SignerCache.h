#pragma once
// The "Signer" column's verdicts, cached and verified off the window's
// thread. A verdict is kept for a path while the file keeps its size and
// last-write time (FileSystem::Stamp); a changed file is verified again, and
// a path with no file is "File missing" without a verification. A page asks for its
// files' verdicts with Request, shows what is Known at once and draws again
// as the worker calls back.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/CodeSignatures.h"
#include "platform/FileSystem.h"

namespace tw {

// The column's text: "Signed: <signer>", "Not signed", "Signature invalid",
// "File missing".
std::string SignerText(const TSignature& signature);
// A verified signature whose signer is Microsoft (its Windows and its
// products' signing names).
bool SignedByMicrosoft(const TSignature& signature);

class TSignerCache {
 public:
  TSignerCache(CodeSignatures& signatures, FileSystem& files);
  ~TSignerCache();
  TSignerCache(const TSignerCache&) = delete;
  TSignerCache& operator=(const TSignerCache&) = delete;

  // The verdict now: the cached one while the file is unchanged, else
  // verified here and cached.
  TSignature Verify(const std::string& path);
  // The cached verdict; none when the path was never verified or the file
  // has changed since (it asks the file's stamp, never verifies). A missing
  // file is always known: "File missing".
  std::optional<TSignature> Known(const std::string& path) const;
  // Verifies `paths` on the worker, in order, after whatever it was given
  // before; `verified` runs on the worker after each path (a page posts
  // itself a message there; it must neither throw nor wait for the thread
  // that asked).
  // An empty path is skipped.
  void Request(std::vector<std::string> paths, std::function<void(const std::string&)> verified);
  // Drops the requests not yet begun and waits for the one under way (a
  // page that refreshes or closes): once it returns, no `verified` of an
  // earlier request runs again.
  void CancelRequests();

 private:
  struct Job {
    std::string path;
    std::function<void(const std::string&)> verified;
  };
  struct Entry {
    FileStamp stamp;
    TSignature signature;
  };
  void Work();
  // The file's stamp; none when there is no file (or no path a file can have).
  std::optional<FileStamp> StampOf(const std::string& path) const;

  CodeSignatures& signatures_;
  FileSystem& files_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<std::string, Entry> known_;  // by PathKey
  std::deque<Job> jobs_;
  bool working_ = false;  // the worker is verifying a job or calling back
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace tw
