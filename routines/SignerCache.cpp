#include "routines/SignerCache.h"

#include <exception>

#include "common/PathKey.h"

namespace tw {

std::string SignerText(const TSignature& signature) {
  switch (signature.state) {
    case SignatureState::Signed: return "Signed: " + signature.signer;
    case SignatureState::NotSigned: return "Not signed";
    case SignatureState::Invalid: return "Signature invalid";
    case SignatureState::Missing: return "File missing";
  }
  return {};
}

bool SignedByMicrosoft(const TSignature& signature) {
  return signature.state == SignatureState::Signed &&
         (signature.signer == "Microsoft Corporation" || signature.signer == "Microsoft Windows" ||
          signature.signer == "Microsoft Windows Publisher");
}

TSignerCache::TSignerCache(CodeSignatures& signatures, FileSystem& files) : signatures_(signatures), files_(files) {}

TSignerCache::~TSignerCache() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::optional<FileStamp> TSignerCache::StampOf(const std::string& path) const {
  try {
    return files_.Stamp(path);
  } catch (const FileError&) {
    return std::nullopt;  // a path no file can have (a NUL in it)
  }
}

TSignature TSignerCache::Verify(const std::string& path) {
  const std::optional<FileStamp> stamp = StampOf(path);
  if (!stamp) return {SignatureState::Missing, {}, {}};
  const std::string key = PathKey(path);
  {
    std::lock_guard lock(mutex_);
    auto found = known_.find(key);
    if (found != known_.end() && found->second.stamp == *stamp) return found->second.signature;
  }
  // Stamped before the verification: a file changed while it is read is
  // verified again on the next ask, never kept with a verdict on its old bytes.
  TSignature signature = signatures_.Verify(path);
  std::lock_guard lock(mutex_);
  known_[key] = {*stamp, signature};
  return signature;
}

std::optional<TSignature> TSignerCache::Known(const std::string& path) const {
  const std::optional<FileStamp> stamp = StampOf(path);
  if (!stamp) return TSignature{SignatureState::Missing, {}, {}};
  std::lock_guard lock(mutex_);
  auto found = known_.find(PathKey(path));
  if (found == known_.end() || found->second.stamp != *stamp) return std::nullopt;
  return found->second.signature;
}

void TSignerCache::Request(std::vector<std::string> paths, std::function<void(const std::string&)> verified) {
  {
    std::lock_guard lock(mutex_);
    for (auto& path : paths)
      if (!path.empty()) jobs_.push_back({std::move(path), verified});
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  }
  wake_.notify_all();
}

void TSignerCache::CancelRequests() {
  std::unique_lock lock(mutex_);
  jobs_.clear();
  // A callback that cancels runs on the worker itself, which must not wait for itself.
  if (std::this_thread::get_id() == worker_.get_id()) return;
  idle_.wait(lock, [this] { return !working_; });
}

void TSignerCache::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    working_ = true;
    lock.unlock();
    // What escapes here would end the program: a path that cannot be
    // verified (out of memory) keeps no verdict and is told as done.
    try {
      Verify(job.path);
    } catch (const std::exception&) {
    }
    if (job.verified) job.verified(job.path);
    lock.lock();
    working_ = false;
    idle_.notify_all();
  }
}

}  // namespace tw
