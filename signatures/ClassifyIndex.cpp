#include "signatures/ClassifyIndex.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

namespace tw {
namespace {

constexpr int kPieceBits = 18;

uint32_t PieceHash(std::string_view text, size_t at) {
  const uint32_t piece = static_cast<uint32_t>(static_cast<unsigned char>(text[at])) << 16 |
                         static_cast<uint32_t>(static_cast<unsigned char>(text[at + 1])) << 8 |
                         static_cast<unsigned char>(text[at + 2]);
  return (piece * 2654435761u) >> (32 - kPieceBits);
}

}  // namespace

TClassifyIndex::TClassifyIndex(const SignatureTable& table) : table_(&table) {
  // Distinct non-empty keys, each with the last line that carries it.
  std::unordered_map<std::string_view, size_t> keyIds;
  for (size_t line = 0; line < table.size(); ++line) {
    const std::string_view key = SignatureKey(table[line]);
    if (key.empty()) continue;
    auto [it, added] = keyIds.emplace(key, keys_.size());
    if (added) keys_.push_back({std::string(key), static_cast<int32_t>(line)});
    else keys_[it->second].lastLine = static_cast<int32_t>(line);
  }

  pieces_.assign((size_t{1} << kPieceBits) / 64, 0);
  for (const Key& key : keys_)
    for (size_t at = 0; at + 3 <= key.text.size(); ++at) {
      const uint32_t bit = PieceHash(key.text, at);
      pieces_[bit / 64] |= uint64_t{1} << (bit % 64);
    }

  // The trie, built with ordered child maps, then flattened into sorted edges.
  std::vector<std::map<unsigned char, uint32_t>> children(1);
  std::vector<int32_t> keyAt(1, -1);
  for (size_t k = 0; k < keys_.size(); ++k) {
    uint32_t node = 0;
    for (char c : keys_[k].text) {
      const auto byte = static_cast<unsigned char>(c);
      auto found = children[node].find(byte);
      if (found == children[node].end()) {
        const auto next = static_cast<uint32_t>(children.size());
        children[node].emplace(byte, next);
        children.emplace_back();
        keyAt.push_back(-1);
        node = next;
      } else {
        node = found->second;
      }
    }
    keyAt[node] = static_cast<int32_t>(k);
  }
  nodes_.resize(children.size());
  for (size_t n = 0; n < children.size(); ++n) {
    nodes_[n].firstEdge = static_cast<uint32_t>(edges_.size());
    nodes_[n].edgeCount = static_cast<uint32_t>(children[n].size());
    nodes_[n].key = keyAt[n];
    for (const auto& [byte, target] : children[n]) edges_.push_back({byte, target});
  }

  // Failure and output links, breadth first.
  std::deque<uint32_t> queue;
  for (uint32_t e = 0; e < nodes_[0].edgeCount; ++e) queue.push_back(edges_[nodes_[0].firstEdge + e].target);
  while (!queue.empty()) {
    const uint32_t node = queue.front();
    queue.pop_front();
    for (uint32_t e = 0; e < nodes_[node].edgeCount; ++e) {
      const Edge edge = edges_[nodes_[node].firstEdge + e];
      uint32_t fallback = nodes_[node].failure;
      uint32_t target = Child(fallback, edge.byte);
      while (target == 0 && fallback != 0) {
        fallback = nodes_[fallback].failure;
        target = Child(fallback, edge.byte);
      }
      Node& child = nodes_[edge.target];
      child.failure = target == edge.target ? 0 : target;
      const Node& failureNode = nodes_[child.failure];
      child.output = failureNode.key >= 0 ? child.failure : failureNode.output;
      queue.push_back(edge.target);
    }
  }
}

uint32_t TClassifyIndex::Child(uint32_t node, unsigned char byte) const {
  const Node& n = nodes_[node];
  const Edge* first = edges_.data() + n.firstEdge;
  const Edge* last = first + n.edgeCount;
  const Edge* found = std::lower_bound(first, last, byte, [](const Edge& e, unsigned char b) { return e.byte < b; });
  return found != last && found->byte == byte ? found->target : 0;
}

uint32_t TClassifyIndex::Step(uint32_t state, unsigned char byte) const {
  for (;;) {
    const uint32_t next = Child(state, byte);
    if (next != 0 || state == 0) return next;
    state = nodes_[state].failure;
  }
}

uint32_t TClassifyIndex::Scan(uint32_t state, std::string_view text, std::string_view fileName, int32_t& best,
                              std::vector<uint32_t>* found) const {
  for (char c : text) {
    state = Step(state, static_cast<unsigned char>(c));
    for (uint32_t hit = nodes_[state].key >= 0 ? state : nodes_[state].output; hit != 0; hit = nodes_[hit].output) {
      const auto keyId = static_cast<uint32_t>(nodes_[hit].key);
      const Key& key = keys_[keyId];
      if (found) found->push_back(keyId);
      if (key.lastLine > best && key.text.find(fileName) != std::string::npos) best = key.lastLine;
    }
  }
  return state;
}

bool TClassifyIndex::MayBeInAKey(std::string_view fileName) const {
  for (size_t at = 0; at + 3 <= fileName.size(); ++at) {
    const uint32_t bit = PieceHash(fileName, at);
    if (!(pieces_[bit / 64] >> (bit % 64) & 1)) return false;
  }
  return true;
}

std::string TClassifyIndex::Answer(int32_t best) const {
  if (best < 0) return "(Unknown)";
  const std::string_view value = SignatureValue((*table_)[static_cast<size_t>(best)]);
  if (value.empty()) return "(Unknown)";
  if (const char* category = CategoryText(value.front())) return category + std::string(value.substr(1));
  return std::string(value);
}

std::string TClassifyIndex::Classify(std::string_view name) const {
  if (!table_ || nodes_.empty()) return "(Unknown)";
  const std::string_view fileName = SignatureFileName(name);
  if (fileName.empty() || !MayBeInAKey(fileName)) return "(Unknown)";
  // Every key occurring in the name that also holds the whole file-name part
  // is a match; the last line among all matches decides.
  int32_t best = -1;
  Scan(0, name, fileName, best, nullptr);
  return Answer(best);
}

TClassifyIndex::Folder TClassifyIndex::ScanFolder(std::string folder) const {
  Folder scan;
  scan.path_ = std::move(folder);
  if (nodes_.empty()) return scan;
  int32_t unused = -1;
  scan.state_ = Scan(0, scan.path_, {}, unused, &scan.keys_);
  std::sort(scan.keys_.begin(), scan.keys_.end());
  scan.keys_.erase(std::unique(scan.keys_.begin(), scan.keys_.end()), scan.keys_.end());
  return scan;
}

std::string TClassifyIndex::Classify(const Folder& folder, std::string_view fileName) const {
  const std::string& path = folder.path_;
  // The file-name part must be `fileName` itself: the folder has to end where
  // a name starts and the name may hold no folder of its own.
  if (path.empty() || (path.back() != '\\' && path.back() != ':') ||
      fileName.find_first_of("\\:") != std::string_view::npos)
    return Classify(path + std::string(fileName));
  if (!table_ || nodes_.empty() || fileName.empty() || !MayBeInAKey(fileName)) return "(Unknown)";
  int32_t best = -1;
  for (uint32_t keyId : folder.keys_) {
    const Key& key = keys_[keyId];
    if (key.lastLine > best && key.text.find(fileName) != std::string::npos) best = key.lastLine;
  }
  Scan(folder.state_, fileName, fileName, best, nullptr);
  return Answer(best);
}

}  // namespace tw
