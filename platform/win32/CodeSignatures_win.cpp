// Signatures through wintrust: the file's own Authenticode signature first;
// a file that carries none may still be signed through a system catalog
// that lists its hash (most of Windows' own files are), so the catalogs are
// asked next. Nothing here may reach the network or show a window: a list
// page verifies hundreds of files on a worker, revocation is not checked and
// only certificates already on the machine build a chain.
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <mscat.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/WidePath_win.h"
#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

// Our words for the failures a list meets most, where the system has none
// of its own (Wine's message table lacks the trust providers' texts).
const char* OwnReason(LONG status) {
  switch (status) {
    case TRUST_E_BAD_DIGEST: return "The file was changed after it was signed.";
    case CERT_E_UNTRUSTEDROOT: return "The signature leads to a root certificate that is not trusted.";
    case CERT_E_CHAINING: return "The signer's certificate leads to no root certificate.";
    case CERT_E_EXPIRED: return "The signer's certificate had expired and the signature has no time-stamp.";
    case CERT_E_REVOKED: return "The signer's certificate was revoked.";
    case TRUST_E_EXPLICIT_DISTRUST: return "The signer's certificate is marked as not trusted.";
    case TRUST_E_CERT_SIGNATURE: return "A certificate's own signature does not verify.";
    case CERT_E_WRONG_USAGE: return "The signer's certificate is not one for signing programs.";
    default: return nullptr;
  }
}

std::string ReasonOf(LONG status) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length ? NarrowText(buffer) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty() && OwnReason(status)) text = OwnReason(status);
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  return text.empty() ? std::string("Error ") + code + "." : text + " (" + code + ")";
}

bool IsNotFound(LONG status) {
  return status == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || status == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) ||
         status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

// What wintrust answers for a file that holds no signature at all (a text
// file, an image without a certificate table, a format no provider reads).
bool IsUnsigned(LONG status) {
  return status == TRUST_E_NOSIGNATURE || status == TRUST_E_SUBJECT_FORM_UNKNOWN || status == TRUST_E_PROVIDER_UNKNOWN;
}

CRYPT_PROVIDER_SGNR* FirstSigner(HANDLE state) {
  CRYPT_PROVIDER_DATA* provider = state ? WTHelperProvDataFromStateData(state) : nullptr;
  return provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
}

// The simple display name of the signer's certificate (its common name, else
// its e-mail or organisation).
std::string SignerName(const CRYPT_PROVIDER_SGNR* signer) {
  if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert) return {};
  PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
  const DWORD length = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
  if (length <= 1) return {};
  std::vector<wchar_t> name(length);
  CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
  return NarrowText(name.data());
}

// A fault of the signer's chain that no Authenticode policy accepts. Windows
// never passes such a chain, so this changes nothing there; Wine's policy
// passes a chain that ends in a root no store trusts, and its chain engine
// marks it all the same.
LONG ChainFault(const CRYPT_PROVIDER_SGNR* signer) {
  if (!signer || !signer->pChainContext) return ERROR_SUCCESS;
  const DWORD status = signer->pChainContext->TrustStatus.dwErrorStatus;
  if (status & CERT_TRUST_IS_REVOKED) return CERT_E_REVOKED;
  if (status & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return TRUST_E_CERT_SIGNATURE;
  if (status & CERT_TRUST_IS_UNTRUSTED_ROOT) return CERT_E_UNTRUSTEDROOT;
  if (status & CERT_TRUST_IS_PARTIAL_CHAIN) return CERT_E_CHAINING;
  return ERROR_SUCCESS;
}

struct Verdict {
  LONG status = 0;
  std::string signer;
};

// One WinVerifyTrust verification with the state kept open long enough to
// read the signer, and closed whatever it answered.
Verdict VerifyTrust(WINTRUST_DATA& data) {
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
  HWND noUser = static_cast<HWND>(INVALID_HANDLE_VALUE);
  Verdict verdict;
  verdict.status = WinVerifyTrust(noUser, &action, &data);
  // Closed also when reading the signer throws (out of memory).
  struct Closer {
    WINTRUST_DATA& data;
    GUID& action;
    HWND window;
    ~Closer() {
      data.dwStateAction = WTD_STATEACTION_CLOSE;
      WinVerifyTrust(window, &action, &data);
    }
  } closer{data, action, noUser};
  const CRYPT_PROVIDER_SGNR* signer = FirstSigner(data.hWVTStateData);
  verdict.signer = SignerName(signer);
  if (verdict.status == ERROR_SUCCESS) verdict.status = ChainFault(signer);
  return verdict;
}

// The catalog calls that pick the hash algorithm came with Windows 8; on
// Windows 7 the catalogs are SHA-1 only, through the first calls.
using AcquireContext2Fn = BOOL(WINAPI*)(HCATADMIN*, const GUID*, const WCHAR*, const CERT_STRONG_SIGN_PARA*, DWORD);
using CalcHash2Fn = BOOL(WINAPI*)(HCATADMIN, HANDLE, DWORD*, BYTE*, DWORD);

struct CatalogCalls {
  AcquireContext2Fn acquire2 = nullptr;
  CalcHash2Fn calcHash2 = nullptr;
};

const CatalogCalls& Catalog2() {
  static const CatalogCalls calls = [] {
    CatalogCalls found;
    // The delay import has loaded wintrust by the time a catalog is asked.
    if (HMODULE wintrust = GetModuleHandleW(L"wintrust.dll")) {
      found.acquire2 = reinterpret_cast<AcquireContext2Fn>(
          reinterpret_cast<void*>(GetProcAddress(wintrust, "CryptCATAdminAcquireContext2")));
      found.calcHash2 = reinterpret_cast<CalcHash2Fn>(
          reinterpret_cast<void*>(GetProcAddress(wintrust, "CryptCATAdminCalcHashFromFileHandle2")));
    }
    return found;
  }();
  return calls;
}

class CatalogAdmin {
 public:
  // SHA-256 catalogs when `sha256` (and the system has those calls), else SHA-1.
  explicit CatalogAdmin(bool sha256) {
    const CatalogCalls& calls = Catalog2();
    if (sha256) {
      if (calls.acquire2 && calls.calcHash2 && calls.acquire2(&admin_, nullptr, L"SHA256", nullptr, 0))
        calcHash2_ = calls.calcHash2;
      else
        admin_ = nullptr;
    } else if (!CryptCATAdminAcquireContext(&admin_, nullptr, 0)) {
      admin_ = nullptr;
    }
  }
  ~CatalogAdmin() {
    if (admin_) CryptCATAdminReleaseContext(admin_, 0);
  }
  CatalogAdmin(const CatalogAdmin&) = delete;
  CatalogAdmin& operator=(const CatalogAdmin&) = delete;

  explicit operator bool() const { return admin_ != nullptr; }
  HCATADMIN get() const { return admin_; }
  // Made by the calls that pick the hash: the verification must be told it.
  bool PicksTheHash() const { return calcHash2_ != nullptr; }

  // Empty when the file cannot be hashed (it is then listed by no catalog).
  std::vector<BYTE> Hash(HANDLE file) const {
    // The first call only tells the size (and fails, ERROR_INSUFFICIENT_BUFFER).
    DWORD size = 0;
    Calc(file, &size, nullptr);
    if (size == 0 || size > 64) return {};
    std::vector<BYTE> hash(size);
    if (!Calc(file, &size, hash.data())) return {};
    hash.resize(size);
    return hash;
  }

 private:
  // From the start of the file whatever read it before (the file's own
  // verification moves the handle's position).
  BOOL Calc(HANDLE file, DWORD* size, BYTE* hash) const {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    return calcHash2_ ? calcHash2_(admin_, file, size, hash, 0)
                      : CryptCATAdminCalcHashFromFileHandle(file, size, hash, 0);
  }

  HCATADMIN admin_ = nullptr;
  CalcHash2Fn calcHash2_ = nullptr;
};

// The catalog member with the context that hashed it, which Windows 8 and
// later read when cbStruct covers it (the headers for Windows 7 stop before
// it): without it a SHA-256 hash would be checked as SHA-1 and never match.
struct CatalogMember {
  WINTRUST_CATALOG_INFO info;
  HCATADMIN admin;
};
static_assert(offsetof(CatalogMember, admin) == sizeof(WINTRUST_CATALOG_INFO));

std::wstring HexOf(const std::vector<BYTE>& bytes) {
  static const wchar_t digits[] = L"0123456789ABCDEF";
  std::wstring text;
  for (BYTE b : bytes) {
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 15]);
  }
  return text;
}

// The catalog that lists the file's hash, verified as the file's signature;
// nothing when no catalog lists it.
std::optional<Verdict> VerifyThroughCatalog(const std::wstring& path, HANDLE file, bool sha256) {
  CatalogAdmin admin(sha256);
  if (!admin) return std::nullopt;
  std::vector<BYTE> hash = admin.Hash(file);
  if (hash.empty()) return std::nullopt;
  HCATINFO catalog = CryptCATAdminEnumCatalogFromHash(admin.get(), hash.data(), static_cast<DWORD>(hash.size()), 0,
                                                      nullptr);
  if (!catalog) return std::nullopt;
  std::optional<Verdict> verdict;
  CATALOG_INFO info{};
  info.cbStruct = sizeof info;
  if (CryptCATCatalogInfoFromContext(catalog, &info, 0)) {
    const std::wstring tag = HexOf(hash);
    CatalogMember member{};
    member.info.cbStruct = admin.PicksTheHash() ? sizeof member : sizeof member.info;
    member.info.pcwszCatalogFilePath = info.wszCatalogFile;
    member.info.pcwszMemberTag = tag.c_str();
    member.info.pcwszMemberFilePath = path.c_str();
    member.info.hMemberFile = file;
    member.info.pbCalculatedFileHash = hash.data();
    member.info.cbCalculatedFileHash = static_cast<DWORD>(hash.size());
    member.admin = admin.get();
    WINTRUST_DATA data{};
    data.dwUnionChoice = WTD_CHOICE_CATALOG;
    data.pCatalog = &member.info;
    verdict = VerifyTrust(data);
  }
  CryptCATAdminReleaseCatalogContext(admin.get(), catalog, 0);
  return verdict;
}

TSignature FromVerdict(const Verdict& verdict) {
  if (verdict.status == ERROR_SUCCESS) return {SignatureState::Signed, verdict.signer, {}};
  if (IsNotFound(verdict.status)) return {SignatureState::Missing, {}, {}};
  if (IsUnsigned(verdict.status)) return {SignatureState::NotSigned, {}, {}};
  return {SignatureState::Invalid, verdict.signer, ReasonOf(verdict.status)};
}

class Win32CodeSignatures final : public CodeSignatures {
 public:
  TSignature Verify(const std::string& path) override {
    try {
      return VerifyPath(path);
    } catch (const std::exception& error) {
      return {SignatureState::Invalid, {}, error.what()};
    }
  }

 private:
  static TSignature VerifyPath(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return {SignatureState::Missing, {}, {}};
    const std::wstring wide = WidePath(path);
    // One handle for the embedded signature and the catalog's hash, shared so
    // that a program running from the file or writing its log there is read all
    // the same.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // Without backup semantics a folder does not open (access denied).
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {SignatureState::Missing, {}, {}};
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
        return {SignatureState::Missing, {}, {}};
      return {SignatureState::Invalid, {}, "The file could not be read: " + ReasonOf(HRESULT_FROM_WIN32(error))};
    }
    const std::unique_ptr<void, decltype(&CloseHandle)> closer(file, &CloseHandle);
    return VerifyOpen(wide, file);
  }

  static TSignature VerifyOpen(const std::wstring& path, HANDLE file) {
    WINTRUST_FILE_INFO subject{};
    subject.cbStruct = sizeof subject;
    subject.pcwszFilePath = path.c_str();
    subject.hFile = file;
    WINTRUST_DATA data{};
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &subject;
    const Verdict own = VerifyTrust(data);
    if (!IsUnsigned(own.status)) return FromVerdict(own);
    // Newer catalogs list SHA-256 hashes, older ones SHA-1: a file is looked
    // for under both before it counts as not signed.
    for (bool sha256 : {true, false})
      if (auto listed = VerifyThroughCatalog(path, file, sha256)) return FromVerdict(*listed);
    return {SignatureState::NotSigned, {}, {}};
  }
};

}  // namespace

std::unique_ptr<CodeSignatures> CreateWin32CodeSignatures() { return std::make_unique<Win32CodeSignatures>(); }

}  // namespace tw
