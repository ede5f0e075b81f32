#pragma once
// The signed test programs that tests/support/make-signed-files puts into
// the build's bin\signed\ (a test program gets them, and the certificate
// library this header calls, with tidewall_signed_files in its CMake), and
// the test root their good signatures chain to. The root is in no store
// until a test adds it with InstallTestRoot: each Windows test program runs
// in a fresh prefix.
#include <windows.h>
#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tw::test {

struct TSignedFiles {
  std::string folder;       // ends in a backslash
  std::string signedFile;   // signed by kTestSigner under the test root
  std::string tampered;     // the same, one byte of its code changed after signing
  std::string unknownRoot;  // signed by kStrangerSigner under a root no store holds
  std::string unsigned_;    // the program as built
  std::string expired;      // signed in 2020 by a certificate that expired in 2021, no time-stamp
  std::string expiredStamped;  // the same, time-stamped in 2020 by a test authority of the root
  std::string missing;      // no file there
  std::string root;         // the test root's certificate (DER)
  // Names Microsoft in its version information, signed by kStrangerSigner.
  std::string claimsMicrosoft;
};

inline constexpr const char* kTestSigner = "Tidewall Test Signer";
inline constexpr const char* kStrangerSigner = "Tidewall Stranger";
inline constexpr const char* kExpiredSigner = "Tidewall Expired Signer";

inline TSignedFiles SignedFiles() {
  char path[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string program = path;
  const std::string folder = program.substr(0, program.find_last_of('\\') + 1) + "signed\\";
  return {folder,
          folder + "signed.exe",
          folder + "tampered.exe",
          folder + "unknown-root.exe",
          folder + "unsigned.exe",
          folder + "expired.exe",
          folder + "expired-stamped.exe",
          folder + "missing.exe",
          folder + "TestRoot.cer",
          folder + "claims-microsoft.exe"};
}

// Adds the test root to the machine's trusted roots (as an administrator
// would; Wine runs every program as one). Whether it is there now.
inline bool InstallTestRoot() {
  std::ifstream file(SignedFiles().root, std::ios::binary);
  const std::string der{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (der.empty()) return false;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (!store) return false;
  const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                                      reinterpret_cast<const BYTE*>(der.data()),
                                                      static_cast<DWORD>(der.size()), CERT_STORE_ADD_USE_EXISTING,
                                                      nullptr);
  CertCloseStore(store, 0);
  return added != FALSE;
}

}  // namespace tw::test
