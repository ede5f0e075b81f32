#pragma once
// The "Signer" column's verdicts, cached and verified off the window's
// thread. A verdict is kept for a path while the file keeps its size and
// last-write time; a changed file is verified again. A page asks for its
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
  // The cached verdict; none when the path was never verified (or, once
  // stamps are kept, has changed since). Never verifies.
  std::optional<TSignature> Known(const std::string& path) const;
  // Verifies `paths` on the worker, in order, after whatever it was given
  // before; `verified` runs on the worker after each path (a page posts
  // itself a message there). An empty path is skipped.
  void Request(std::vector<std::string> paths, std::function<void(const std::string&)> verified);
  // Drops the requests not yet begun (a page that refreshes or closes).
  void CancelRequests();

 private:
  struct Job {
    std::string path;
    std::function<void(const std::string&)> verified;
  };
  void Work();

  CodeSignatures& signatures_;
  FileSystem& files_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, TSignature> known_;  // by PathKey
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace tw
