#pragma once
// Who signed a program file, as Windows verifies it: the file's own
// Authenticode signature, or the system catalog that lists its hash. The
// verification never reaches the network (no revocation look-up, no
// certificate download): a list page asks for hundreds of files at once.
#include <string>

namespace tw {

enum class SignatureState {
  Signed,    // the signature verifies up to a trusted root
  NotSigned, // neither the file nor a catalog signs it
  Invalid,   // signed, but the signature does not verify (changed after
             // signing, an untrusted root, a certificate expired without a
             // time-stamp, a revoked certificate the system already knows)
  Missing,   // no file at the path
};

struct TSignature {
  SignatureState state = SignatureState::NotSigned;
  // The signer's name from its certificate (its common name), for Signed and
  // where known for Invalid; "" otherwise.
  std::string signer;
  // For Invalid: the system's reason, for the status line and the log.
  std::string reason;
  friend bool operator==(const TSignature&, const TSignature&) = default;
};

class CodeSignatures {
 public:
  virtual ~CodeSignatures() = default;
  // Verifies the file at `path` (a full path). Safe to call from several
  // threads at once; never throws: what cannot be read is Missing or Invalid.
  virtual TSignature Verify(const std::string& path) = 0;
};

}  // namespace tw
