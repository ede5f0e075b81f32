#pragma once
// An index over one signature table that answers exactly as ClassifyName does,
// without walking every line: an Aho-Corasick automaton over the lines' keys
// finds every key that occurs in the name in one pass; only those keys get the
// file-name test, and the highest matching line wins, as in the linear walk.
// Built once when the table is loaded and only read afterwards, so any thread
// may use it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "signatures/SignatureTables.h"

namespace tw {

class TClassifyIndex {
 public:
  TClassifyIndex() = default;
  // The table must outlive the index and must not change afterwards.
  explicit TClassifyIndex(const SignatureTable& table);

  // The same answer as ClassifyName(name, table).
  std::string Classify(std::string_view name) const;

  // The part of the work a folder's path costs, done once for every file in
  // it: where the automaton stands after the folder and which keys occur
  // within it.
  class Folder {
    friend class TClassifyIndex;
    std::string path_;
    uint32_t state_ = 0;
    std::vector<uint32_t> keys_;
  };
  Folder ScanFolder(std::string folder) const;
  // The same answer as Classify of the path given to ScanFolder followed by fileName.
  std::string Classify(const Folder& folder, std::string_view fileName) const;

 private:
  struct Node {
    uint32_t firstEdge = 0;   // edges_[firstEdge, firstEdge + edgeCount), sorted by byte
    uint32_t edgeCount = 0;
    uint32_t failure = 0;     // longest proper suffix that is also a trie path
    uint32_t output = 0;      // nearest node on the failure chain that ends a key (0: none)
    int32_t key = -1;         // index into keys_ when a key ends here
  };
  struct Edge {
    unsigned char byte;
    uint32_t target;
  };
  struct Key {
    std::string text;
    int32_t lastLine;  // the last line of the table with this key
  };

  uint32_t Step(uint32_t state, unsigned char byte) const;
  // Feeds `text` from `state`; every key met goes to `found` (when not null)
  // and, if it holds the file-name part, may raise `best`.
  uint32_t Scan(uint32_t state, std::string_view text, std::string_view fileName, int32_t& best,
                std::vector<uint32_t>* found) const;
  std::string Answer(int32_t best) const;
  // False when no key can hold `fileName`: one of its three-byte pieces is in
  // no key. Most file names are ruled out here, before the automaton.
  bool MayBeInAKey(std::string_view fileName) const;
  uint32_t Child(uint32_t node, unsigned char byte) const;

  const SignatureTable* table_ = nullptr;
  std::vector<Node> nodes_;
  std::vector<Edge> edges_;
  std::vector<Key> keys_;
  // A bit per hashed three-byte piece of any key.
  std::vector<uint64_t> pieces_;
};

}  // namespace tw
