// Who may change a folder, read from its owner and its access list, and
// folders made for administrators alone.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/win32/FolderRights_win.h"

namespace tw {
namespace {

// Rights that let their holder put files into the folder, change or remove
// what is there, or give itself more rights.
constexpr DWORD kChangeRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The installer service that owns the system's own folders.
constexpr const char kTrustedInstallerSid[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The rights a protected folder gets: full control for Administrators and
// SYSTEM, handed down to everything made inside, nothing inherited from above.
constexpr const char kAdminOnlyRights[] = "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

struct LocalMemory {
  void* memory = nullptr;
  ~LocalMemory() {
    if (memory) LocalFree(memory);
  }
};

// The token's user, when the token can be read.
std::vector<unsigned char> TokenUser() {
  std::vector<unsigned char> user;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return user;
  DWORD size = 0;
  GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
  if (size > 0) {
    user.resize(size);
    if (!GetTokenInformation(token, ::TokenUser, user.data(), size, &size)) user.clear();
  }
  CloseHandle(token);
  return user;
}

// The accounts that no user without administrator rights can act as. The
// program's own user is one while it runs elevated: an administrator's
// account is no standard user's. (Its programs that run without elevation
// could still write there; Windows does not keep one account's programs
// apart from each other.)
class TrustedAccounts {
 public:
  TrustedAccounts() {
    for (const WELL_KNOWN_SID_TYPE type : {WinBuiltinAdministratorsSid, WinLocalSystemSid, WinCreatorOwnerSid}) {
      std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
      DWORD size = static_cast<DWORD>(sid.size());
      if (CreateWellKnownSid(type, nullptr, sid.data(), &size)) sids_.push_back(std::move(sid));
    }
    PSID installer = nullptr;
    if (ConvertStringSidToSidA(kTrustedInstallerSid, &installer)) {
      const auto* bytes = static_cast<const unsigned char*>(installer);
      sids_.emplace_back(bytes, bytes + GetLengthSid(installer));
      LocalFree(installer);
    }
    if (Win32TokenIsElevated()) {
      const std::vector<unsigned char> user = TokenUser();
      if (!user.empty()) {
        PSID sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
        const auto* bytes = static_cast<const unsigned char*>(sid);
        sids_.emplace_back(bytes, bytes + GetLengthSid(sid));
      }
    }
  }

  bool Holds(PSID sid) const {
    if (!sid || !IsValidSid(sid)) return false;
    for (const auto& trusted : sids_)
      if (EqualSid(const_cast<unsigned char*>(trusted.data()), sid)) return true;
    return false;
  }

 private:
  std::vector<std::vector<unsigned char>> sids_;
};

}  // namespace

bool Win32TokenIsElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool known = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
  CloseHandle(token);
  if (known) return elevation.TokenIsElevated != 0;
  // Windows before Vista knows no elevation: an administrator's program has
  // every right of the group.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators))
    return false;
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

namespace {

// `heirs`: the folder stands for one to be made inside it, which gets the
// grants it hands down to folders as well as its own.
bool OpenToStandardUsers(const std::string& folder, const TrustedAccounts& trusted, bool heirs) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  LocalMemory descriptor;
  const DWORD read = GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT,
                                           OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                           &dacl, nullptr, &descriptor.memory);
  if (read == ERROR_FILE_NOT_FOUND || read == ERROR_PATH_NOT_FOUND) {
    // Not there yet: whoever may make it is whoever may add a folder to
    // the one above, and it gets what that one hands down.
    const size_t slash = folder.find_last_of("\\/");
    if (slash == std::string::npos || slash < 3) return true;
    return OpenToStandardUsers(folder.substr(0, slash), trusted, true);
  }
  // Rights that cannot be read prove nothing: the folder counts as open.
  if (read != ERROR_SUCCESS) return true;
  // No access list grants everyone everything.
  if (!dacl) return true;
  // An owner may always rewrite the access list.
  if (!heirs && !trusted.Holds(owner)) return true;
  // Denials are passed over: a folder counts as closed only when nobody
  // else is granted a change right at all.
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) return true;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    const bool own = !(header->AceFlags & INHERIT_ONLY_ACE);
    const bool handedDown = header->AceFlags & CONTAINER_INHERIT_ACE;
    if (!own && !(heirs && handedDown)) continue;
    if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE ||
        header->AceType == SYSTEM_AUDIT_ACE_TYPE || header->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE)
      continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
      return true;  // a grant this test cannot read
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if (!(allowed->Mask & kChangeRights)) continue;
    if (!trusted.Holds(const_cast<DWORD*>(&allowed->SidStart))) return true;
  }
  return false;
}

}  // namespace

bool Win32FolderWritableByStandardUsers(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return OpenToStandardUsers(path, TrustedAccounts(), false);
}

bool Win32CreateAdminOnlyFolder(const std::string& folder) {
  LocalMemory descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kAdminOnlyRights, SDDL_REVISION_1, &descriptor.memory,
                                                            nullptr))
    return false;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.memory, FALSE};
  // Windows gives the folder this owner only when the token may assign it,
  // which a standard user's may not: the folder is then not made.
  return CreateDirectoryA(folder.c_str(), &attributes) != 0;
}

}  // namespace tw
