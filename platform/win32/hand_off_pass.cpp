// The pass's event: owner and only grantee the user of the token, checked by owner on the other
// side.
#include "platform/win32/hand_off_pass.h"

#include <aclapi.h>
#include <windows.h>

#include <vector>

namespace quillaven {
namespace {

inline constexpr char kPassPrefix[] = "QUILLAVEN-HANDOFF-";
inline constexpr DWORD kPassRights = EVENT_MODIFY_STATE | SYNCHRONIZE | READ_CONTROL;

// The user SID of this process's token; empty when it cannot be read.
std::vector<BYTE> ProcessUser() {
  std::vector<BYTE> user;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return user;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> info(size);
  if (size > 0 && GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
    const PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
    user.resize(GetLengthSid(sid));
    CopySid(static_cast<DWORD>(user.size()), user.data(), sid);
  }
  CloseHandle(token);
  return user;
}

// A security descriptor whose owner is user and whose access list lets user alone wait for,
// signal and inspect the event.
class OwnPassSecurity {
 public:
  explicit OwnPassSecurity(std::vector<BYTE> user) : user_(std::move(user)) {
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(Sid());
    acl_.resize(aclSize);
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    valid_ = InitializeAcl(acl, aclSize, ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, kPassRights, Sid()) &&
             InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorOwner(&descriptor_, Sid(), FALSE) &&
             SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE);
  }
  SECURITY_ATTRIBUTES* Attributes() {
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
    return valid_ ? &attributes_ : nullptr;
  }

 private:
  PSID Sid() { return reinterpret_cast<PSID>(user_.data()); }

  std::vector<BYTE> user_;
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool valid_ = false;
};

// True when the kernel object's owner is user.
bool OwnedBy(HANDLE object, std::vector<BYTE>& user) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool ours = owner != nullptr && EqualSid(owner, reinterpret_cast<PSID>(user.data()));
  LocalFree(descriptor);
  return ours;
}

}  // namespace

std::string HandOffPassName(std::uint16_t port) { return kPassPrefix + std::to_string(port); }

HandOffPass::HandOffPass(std::uint16_t port) {
  std::vector<BYTE> user = ProcessUser();
  if (user.empty()) return;
  OwnPassSecurity security(std::move(user));
  SECURITY_ATTRIBUTES* attributes = security.Attributes();
  if (attributes == nullptr) return;
  SetLastError(ERROR_SUCCESS);
  event_ = CreateEventA(attributes, TRUE, FALSE, HandOffPassName(port).c_str());
  // An event of that name made by someone else is no pass of ours.
  if (event_ != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(event_);
    event_ = nullptr;
  }
}

HandOffPass::~HandOffPass() {
  if (event_ != nullptr) CloseHandle(event_);
}

bool GrantHandOffPass(std::uint16_t port) {
  std::vector<BYTE> user = ProcessUser();
  if (user.empty()) return false;
  HANDLE pass = OpenEventA(EVENT_MODIFY_STATE | READ_CONTROL, FALSE, HandOffPassName(port).c_str());
  if (pass == nullptr) return false;
  const bool granted = OwnedBy(pass, user) && SetEvent(pass);
  CloseHandle(pass);
  return granted;
}

}  // namespace quillaven
