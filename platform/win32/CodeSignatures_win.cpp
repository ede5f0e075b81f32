// Signatures through wintrust. First form: it tells a missing file from one
// present and calls every present file not signed; the verification itself
// comes with the adapter's own commit.
#include <windows.h>

#include "platform/win32/Win32Platform.h"
#include "platform/win32/WidePath_win.h"

namespace tw {
namespace {

class Win32CodeSignatures final : public CodeSignatures {
 public:
  TSignature Verify(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return {SignatureState::Missing, {}, {}};
    return {SignatureState::NotSigned, {}, {}};
  }
};

}  // namespace

std::unique_ptr<CodeSignatures> CreateWin32CodeSignatures() { return std::make_unique<Win32CodeSignatures>(); }

}  // namespace tw
