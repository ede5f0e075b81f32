// zlbpack: packs files into a signature archive.
//
//   zlbpack [--stored] [--plain-directory] -o ARCHIVE FILE...
//
// Each FILE becomes a member named after its file name, in the order given.
// Members are zlib-compressed and the directory compressed unless told otherwise.
// The archive is written to a temporary file and renamed into place, so a
// failed run never leaves a half-written archive behind.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/zlbpack/ArchiveWriter.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::cerr << "usage: zlbpack [--stored] [--plain-directory] -o ARCHIVE FILE...\n";
  return 2;
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes to a new file beside `target` and renames it into place.
// The new file is opened exclusively ("x"), under the first of
// TARGET.tmp, TARGET.tmp1, ... that no file has: a file that happens to
// bear such a name is never overwritten, and the only file removed after a
// failure is the one made here.
void WriteReplacing(const fs::path& target, const std::string& bytes) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path temporary = target.string() + ".tmp" + (attempt ? std::to_string(attempt) : "");
    std::FILE* out = std::fopen(temporary.string().c_str(), "wbx");
    if (!out) {
      if (fs::exists(temporary)) continue;
      throw std::runtime_error("cannot create " + temporary.string());
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    std::error_code error;
    if (std::fclose(out) != 0 || !written) {
      fs::remove(temporary, error);
      throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, target, error);
    if (error) {
      const std::string reason = error.message();
      fs::remove(temporary, error);
      throw std::runtime_error("cannot rename " + temporary.string() + " to " + target.string() + ": " + reason);
    }
    return;
  }
  throw std::runtime_error("no free temporary name beside " + target.string());
}

}  // namespace

int main(int argc, char** argv) {
  bool stored = false;
  bool compressDirectory = true;
  std::string output;
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--stored") stored = true;
    else if (arg == "--plain-directory") compressDirectory = false;
    else if (arg == "-o" && i + 1 < argc) output = argv[++i];
    else if (!arg.empty() && arg[0] == '-') return Usage();
    else inputs.emplace_back(arg);
  }
  if (output.empty() || inputs.empty()) return Usage();

  try {
    std::vector<tw::ArchiveMember> members;
    for (const fs::path& input : inputs)
      members.push_back({input.filename().string(), "", ReadWholeFile(input), stored});
    const std::string archive = tw::BuildArchive(members, compressDirectory);

    WriteReplacing(fs::path(output), archive);
  } catch (const std::exception& e) {
    std::cerr << "zlbpack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
