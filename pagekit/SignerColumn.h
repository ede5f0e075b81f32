#pragma once
// The "Signer" column of the pages that list program files, over the shared
// signature cache: what a cell shows while the worker verifies, the rows the
// "Hide entries signed by Microsoft" option leaves out, and the note of a
// company a file's version information claims that its signature does not
// back. The page fills its rows without verifying anything; it asks the
// worker for the files that are not known yet and draws again as verdicts
// come in. Its text (tests, the console) verifies what is still unknown
// first, so it is always complete.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/ListSort.h"
#include "pagekit/Options.h"
#include "platform/Shell.h"
#include "routines/SignerCache.h"

namespace tw {

inline constexpr char kSignerCaption[] = "Signer";
inline constexpr char kSignerChecking[] = "Checking...";

class TSignerColumn {
 public:
  TSignerColumn(TSignerCache& cache, Shell& shell, const OptionControls& options)
      : cache_(cache), shell_(shell), options_(options) {}

  // The cell: the verdict known so far, "Checking..." until it is; "" for a
  // row that names no file.
  std::string Cell(const std::string& file) const;
  // Of `files`, those not verified yet, each once, in their order; and all
  // of them, each once (none empty).
  std::vector<std::string> Unknown(const std::vector<std::string>& files) const;
  static std::vector<std::string> Distinct(const std::vector<std::string>& files);
  // Verifies here whatever of `files` is not known yet.
  void VerifyAll(const std::vector<std::string>& files);
  // The option is on and the file's known signature verifies as Microsoft's.
  bool Hides(const std::string& file) const;
  bool Hiding() const { return options_.Checked(Preference::HideMicrosoft); }
  // "Claims <company>, not signed by it" once the file's verdict is known
  // and its version information names a company the signature does not
  // back; "" otherwise. The company is read once per file.
  std::string Claim(const std::string& file) const;

  // The verdict cached; none while unknown. The verdict now, verified here
  // when unknown (for an operation that acts on it).
  std::optional<TSignature> Known(const std::string& file) const { return cache_.Known(file); }
  TSignature Verify(const std::string& file) {
    Forget();
    return cache_.Verify(file);
  }
  // Where a row's verdict stands in the column's sort: its group
  // (SignerGroup) and, for a verified signature, the signer.
  struct SortKey {
    int group;
    std::string signer;
  };
  SortKey SortKeyOf(const std::string& file) const;

  // The rows were filled again or verdicts came in: what the cells showed is
  // asked of the cache again.
  void Forget() { seen_.clear(); }

 private:
  TSignerCache& cache_;
  Shell& shell_;
  const OptionControls& options_;
  mutable std::map<std::string, std::string> companies_;  // by PathKey
  // The verdict of each file a cell showed since Forget, known or not: a
  // cell drawn again does not make the cache look at the file's stamp again.
  std::optional<TSignature> Seen(const std::string& file) const;
  mutable std::map<std::string, std::optional<TSignature>> seen_;  // by PathKey
};

// The groups of the column's sort, in ascending order. A verdict still
// pending has no place yet, and a row without a file never will: both come
// after the rest in either direction.
enum SignerGroup : int { kSignedGroup, kInvalidGroup, kNotSignedGroup, kMissingGroup, kPendingGroup, kNoFileGroup };

// Sorts rows by their "Signer" cells as known now (nothing is verified for
// it): "Signed: <signer>" grouped by signer, then "Signature invalid", "Not
// signed", "File missing"; descending reverses those, pending rows stay
// last. Rows that compare as equal keep their order; the highlighted row
// stays on its row.
template <class Row, class FileOf>
void SortRowsBySigner(std::vector<Row>& rows, int& selected, const TSignerColumn& column,
                      const TextCollation& collation, bool descending, FileOf fileOf) {
  std::vector<TSignerColumn::SortKey> keys;
  keys.reserve(rows.size());
  for (const Row& row : rows) keys.push_back(column.SortKeyOf(fileOf(row)));
  std::vector<size_t> indexes(rows.size());
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  std::stable_sort(indexes.begin(), indexes.end(), [&](size_t x, size_t y) {
    const TSignerColumn::SortKey& a = keys[x];
    const TSignerColumn::SortKey& b = keys[y];
    if (a.group >= kPendingGroup || b.group >= kPendingGroup) return a.group < b.group;
    const int result = a.group != b.group ? (a.group < b.group ? -1 : 1) : collation.CompareNoCase(a.signer, b.signer);
    return descending ? result > 0 : result < 0;
  });
  ReorderRows(rows, selected, indexes);
}

// An analysis with a claim after it ("" claims leave it as it is).
std::string WithClaim(const std::string& analysis, const std::string& claim);

// The file of each row, in row order.
template <class Row, class FileOf>
std::vector<std::string> FilesOfRows(const std::vector<Row>& rows, FileOf fileOf) {
  std::vector<std::string> files;
  files.reserve(rows.size());
  for (const Row& row : rows) files.push_back(fileOf(row));
  return files;
}

// Takes out the rows whose file the option hides, keeping `selected` on the
// row it was on (-1 when that row went). True when any row went.
template <class Row, class FileOf>
bool EraseHiddenRows(std::vector<Row>& rows, int& selected, const TSignerColumn& column, FileOf fileOf) {
  if (!column.Hiding()) return false;
  std::vector<Row> kept;
  int keptSelected = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (column.Hides(fileOf(rows[i]))) continue;
    if (static_cast<int>(i) == selected) keptSelected = static_cast<int>(kept.size());
    kept.push_back(std::move(rows[i]));
  }
  const bool erased = kept.size() != rows.size();
  rows = std::move(kept);
  selected = keptSelected;
  return erased;
}

}  // namespace tw
