// Special members of the credential sub-records of a login request and of the
// network mode. Members marked secret in the header are wiped in the destructor,
// before a copy overwrites them and in the source of a move.
#include <utility>

#include "loginlogic_login_records.h"
#include "loginlogic_login_records_secret.h"

namespace loginlogic {

// ---- NetworkModeParam -------------------------------------------------------

NetworkModeParam::NetworkModeParam() = default;

// Takes the two numbers that assignment also carries. The address is not an argument and starts
// from its own default.
NetworkModeParam::NetworkModeParam(int32_t accessTypeValue, int32_t netConnectTypeValue)
    : accessType(accessTypeValue), netConnectType(netConnectTypeValue) {}

// Construction copies the address too, since a new object has none of its own to keep. With a
// source holding 1, 2 and an address, a copy built from it has all three, while an existing record
// assigned from it takes 1 and 2 and keeps its own address.
NetworkModeParam::NetworkModeParam(const NetworkModeParam& other) = default;

// The address belongs to the record that was queried; a new mode must not erase it.
NetworkModeParam& NetworkModeParam::operator=(const NetworkModeParam& other) {
  // No self-check is needed: copying two numbers onto themselves changes nothing.
  accessType = other.accessType;
  netConnectType = other.netConnectType;
  return *this;
}

NetworkModeParam::~NetworkModeParam() = default;

// ---- AppIdAuthorizeInfo -----------------------------------------------------

AppIdAuthorizeInfo::AppIdAuthorizeInfo() = default;
// The default is enough for construction, because the new object has no earlier secret to wipe.
// Assignment overwrites an existing one and so is written out below.
AppIdAuthorizeInfo::AppIdAuthorizeInfo(const AppIdAuthorizeInfo& other) = default;

// Texts are moved and the two plain numbers copied, so the source keeps its expiry and client
// type. Being noexcept matters to containers: a growing std::vector would otherwise copy the
// records and leave the signature in more places.
AppIdAuthorizeInfo::AppIdAuthorizeInfo(AppIdAuthorizeInfo&& other) noexcept
    : m_signature(std::move(other.m_signature)),
      m_appId(std::move(other.m_appId)),
      m_corpId(std::move(other.m_corpId)),
      m_userId(std::move(other.m_userId)),
      m_deptCode(std::move(other.m_deptCode)),
      m_expireTime(other.m_expireTime),
      m_nonce(std::move(other.m_nonce)),
      m_clienType(other.m_clienType),
      m_userName(std::move(other.m_userName)),
      m_userEmail(std::move(other.m_userEmail)),
      m_userPhone(std::move(other.m_userPhone)) {
  // Must wait for the constructor body, when both texts have already been taken. A nonce of 8
  // characters, for example, normally sits inside the string object and is copied rather than
  // handed over, so the source still holds its bytes.
  secret::WipeMovedFrom(other.m_signature);
  secret::WipeMovedFrom(other.m_nonce);
}

// A member added to the class has to be added here, in the move assignment and in the move
// constructor. The defaulted copy constructor needs no change.
AppIdAuthorizeInfo& AppIdAuthorizeInfo::operator=(const AppIdAuthorizeInfo& other) {
  if (this != &other) {
    // With an old signature of 40 characters and a new one of 10, a plain assignment could write
    // 10 characters and a terminator into the same buffer and leave the last 29 old ones readable.
    // Assign wipes the 40 first.
    secret::Assign(m_signature, other.m_signature);
    m_appId = other.m_appId;
    m_corpId = other.m_corpId;
    m_userId = other.m_userId;
    m_deptCode = other.m_deptCode;
    m_expireTime = other.m_expireTime;
    secret::Assign(m_nonce, other.m_nonce);
    m_clienType = other.m_clienType;
    m_userName = other.m_userName;
    m_userEmail = other.m_userEmail;
    m_userPhone = other.m_userPhone;
  }
  return *this;
}

// Leaves the source without signature or nonce, but with its numbers unchanged. The other texts in
// the source are valid but unspecified, so assign them before reading them again.
AppIdAuthorizeInfo& AppIdAuthorizeInfo::operator=(AppIdAuthorizeInfo&& other) noexcept {
  if (this != &other) {
    // Wipes on both sides: the old signature before the move, because its block may pass to the
    // source, and the source afterwards, because a short text stays behind there.
    secret::MoveAssign(m_signature, other.m_signature);
    m_appId = std::move(other.m_appId);
    m_corpId = std::move(other.m_corpId);
    m_userId = std::move(other.m_userId);
    m_deptCode = std::move(other.m_deptCode);
    m_expireTime = other.m_expireTime;
    secret::MoveAssign(m_nonce, other.m_nonce);
    m_clienType = other.m_clienType;
    m_userName = std::move(other.m_userName);
    m_userEmail = std::move(other.m_userEmail);
    m_userPhone = std::move(other.m_userPhone);
  }
  return *this;
}

// Wipes before the member destructors run. Once the strings have released their blocks, the bytes
// could no longer be reached.
AppIdAuthorizeInfo::~AppIdAuthorizeInfo() {
  SecureWipe(m_signature);
  SecureWipe(m_nonce);
}

// ---- AuthCodeAuthorizeInfo --------------------------------------------------

AuthCodeAuthorizeInfo::AuthCodeAuthorizeInfo() = default;

// Both arguments are taken by value, so a caller passing a temporary avoids a copy. A caller
// passing a named string keeps its own copy of the code and has to wipe that itself, as only the
// parameter is wiped here.
AuthCodeAuthorizeInfo::AuthCodeAuthorizeInfo(SecureString authCode, std::string deviceId)
    : m_authCode(std::move(authCode)), m_deviceId(std::move(deviceId)) {
  // A short code stays in the argument's inline buffer after the move.
  secret::WipeMovedFrom(authCode);
}

// Declaring the copy operations suppresses the implicit moves, so std::move on this record still
// copies. The source then keeps its code until its destructor wipes it.
AuthCodeAuthorizeInfo::AuthCodeAuthorizeInfo(const AuthCodeAuthorizeInfo& other) = default;

AuthCodeAuthorizeInfo& AuthCodeAuthorizeInfo::operator=(const AuthCodeAuthorizeInfo& other) {
  if (this != &other) {
    // If the copy runs out of memory, the old code is already wiped and m_deviceId still has its
    // old value.
    secret::Assign(m_authCode, other.m_authCode);
    m_deviceId = other.m_deviceId;
  }
  return *this;
}

// Also covers temporaries, such as the fresh record that AuthorizeInfo::reset() assigns from.
AuthCodeAuthorizeInfo::~AuthCodeAuthorizeInfo() { SecureWipe(m_authCode); }

// ---- AccessTokenAuthorizeInfo -----------------------------------------------

AccessTokenAuthorizeInfo::AccessTokenAuthorizeInfo() = default;
// Duplicates the token, so two objects now hold it and each wipes its own copy when destroyed.
AccessTokenAuthorizeInfo::AccessTokenAuthorizeInfo(const AccessTokenAuthorizeInfo& other) = default;

// Each initialiser reads a different member of the source, so the order in which they run does not
// affect the result.
AccessTokenAuthorizeInfo::AccessTokenAuthorizeInfo(AccessTokenAuthorizeInfo&& other) noexcept
    : m_authServerType(std::move(other.m_authServerType)),
      m_authType(std::move(other.m_authType)),
      m_accessToken(std::move(other.m_accessToken)),
      m_clientType(other.m_clientType),
      m_domain(std::move(other.m_domain)),
      m_nickName(std::move(other.m_nickName)),
      m_userID(std::move(other.m_userID)) {
  // For a long token the heap block has already changed hands and there is little left to wipe.
  // The call matters for a short one, whose characters remain in the source object.
  secret::WipeMovedFrom(other.m_accessToken);
}

// The server and auth types are assigned before the token, so an allocation failure part way
// leaves a mix of new and old members. After an exception, do not use the target as a complete
// record.
AccessTokenAuthorizeInfo& AccessTokenAuthorizeInfo::operator=(const AccessTokenAuthorizeInfo& other) {
  if (this != &other) {
    m_authServerType = other.m_authServerType;
    m_authType = other.m_authType;
    // The only member here that needs wiping first; the others are replaced by plain assignment.
    secret::Assign(m_accessToken, other.m_accessToken);
    m_clientType = other.m_clientType;
    m_domain = other.m_domain;
    m_nickName = other.m_nickName;
    m_userID = other.m_userID;
  }
  return *this;
}

AccessTokenAuthorizeInfo& AccessTokenAuthorizeInfo::operator=(AccessTokenAuthorizeInfo&& other) noexcept {
  // Moving a record onto itself must leave it whole. MoveAssign has its own check, but the plain
  // texts beside it rely on this one.
  if (this != &other) {
    m_authServerType = std::move(other.m_authServerType);
    m_authType = std::move(other.m_authType);
    // m_accessToken is passed without std::move, because MoveAssign takes the source by reference
    // and must wipe it after the transfer.
    secret::MoveAssign(m_accessToken, other.m_accessToken);
    m_clientType = other.m_clientType;
    m_domain = std::move(other.m_domain);
    m_nickName = std::move(other.m_nickName);
    m_userID = std::move(other.m_userID);
  }
  return *this;
}

// A record whose token was already moved away is wiped again here, which does no harm.
AccessTokenAuthorizeInfo::~AccessTokenAuthorizeInfo() { SecureWipe(m_accessToken); }

// ---- ZamvelAccountAuthorizeInfo ---------------------------------------------

ZamvelAccountAuthorizeInfo::ZamvelAccountAuthorizeInfo() = default;
ZamvelAccountAuthorizeInfo::ZamvelAccountAuthorizeInfo(const ZamvelAccountAuthorizeInfo& other) = default;

// Takes over nine texts and copies m_clientType. Of the texts, m_credential alone gets extra care
// in the body.
ZamvelAccountAuthorizeInfo::ZamvelAccountAuthorizeInfo(ZamvelAccountAuthorizeInfo&& other) noexcept
    : m_param1(std::move(other.m_param1)),
      m_param2(std::move(other.m_param2)),
      m_credential(std::move(other.m_credential)),
      m_param3(std::move(other.m_param3)),
      m_param4(std::move(other.m_param4)),
      m_clientType(other.m_clientType),
      m_domain(std::move(other.m_domain)),
      m_nickName(std::move(other.m_nickName)),
      m_param5(std::move(other.m_param5)),
      m_userID(std::move(other.m_userID)) {
  // Runs after the initialiser list, so the new object already owns the credential. Wiping the
  // source earlier would lose it.
  secret::WipeMovedFrom(other.m_credential);
}

ZamvelAccountAuthorizeInfo& ZamvelAccountAuthorizeInfo::operator=(const ZamvelAccountAuthorizeInfo& other) {
  if (this != &other) {
    m_param1 = other.m_param1;
    m_param2 = other.m_param2;
    // Wipes the old credential before the new one is written, so a shorter value cannot leave the
    // end of a longer one behind.
    secret::Assign(m_credential, other.m_credential);
    m_param3 = other.m_param3;
    m_param4 = other.m_param4;
    m_clientType = other.m_clientType;
    m_domain = other.m_domain;
    m_nickName = other.m_nickName;
    m_param5 = other.m_param5;
    m_userID = other.m_userID;
  }
  return *this;
}

// noexcept holds because moving strings with an ordinary allocator and wiping allocate nothing. A
// member whose move can throw would end the process here through std::terminate.
ZamvelAccountAuthorizeInfo& ZamvelAccountAuthorizeInfo::operator=(ZamvelAccountAuthorizeInfo&& other) noexcept {
  if (this != &other) {
    m_param1 = std::move(other.m_param1);
    m_param2 = std::move(other.m_param2);
    // After this line the credential is in the target only. The source record can still be
    // assigned to or destroyed.
    secret::MoveAssign(m_credential, other.m_credential);
    m_param3 = std::move(other.m_param3);
    m_param4 = std::move(other.m_param4);
    m_clientType = other.m_clientType;
    m_domain = std::move(other.m_domain);
    m_nickName = std::move(other.m_nickName);
    m_param5 = std::move(other.m_param5);
    m_userID = std::move(other.m_userID);
  }
  return *this;
}

// The wipe is tied to the object's lifetime, so early returns and exceptions in a caller's scope
// are covered too.
ZamvelAccountAuthorizeInfo::~ZamvelAccountAuthorizeInfo() { SecureWipe(m_credential); }

// ---- ZamvelAccountBindingInfo -----------------------------------------------

ZamvelAccountBindingInfo::ZamvelAccountBindingInfo() = default;
ZamvelAccountBindingInfo::ZamvelAccountBindingInfo(const ZamvelAccountBindingInfo& other) = default;

// Only the token is wiped from the source; m_name is an ordinary text and is simply moved.
ZamvelAccountBindingInfo::ZamvelAccountBindingInfo(ZamvelAccountBindingInfo&& other) noexcept
    : m_bindToken(std::move(other.m_bindToken)), m_name(std::move(other.m_name)) {
  secret::WipeMovedFrom(other.m_bindToken);
}

ZamvelAccountBindingInfo& ZamvelAccountBindingInfo::operator=(const ZamvelAccountBindingInfo& other) {
  if (this != &other) {
    // The self-check around this is what protects m_name's pairing with the token: both come from
    // the same source or neither changes.
    secret::Assign(m_bindToken, other.m_bindToken);
    m_name = other.m_name;
  }
  return *this;
}

ZamvelAccountBindingInfo& ZamvelAccountBindingInfo::operator=(ZamvelAccountBindingInfo&& other) noexcept {
  if (this != &other) {
    // Assigning a default record this way clears the target: the old token is wiped, then replaced
    // by an empty text.
    secret::MoveAssign(m_bindToken, other.m_bindToken);
    m_name = std::move(other.m_name);
  }
  return *this;
}

ZamvelAccountBindingInfo::~ZamvelAccountBindingInfo() { SecureWipe(m_bindToken); }

// ---- ZamvelAccountSkipNonceInfo and SkipNonceInfo ---------------------------

ZamvelAccountSkipNonceInfo::ZamvelAccountSkipNonceInfo() = default;
ZamvelAccountSkipNonceInfo::ZamvelAccountSkipNonceInfo(const ZamvelAccountSkipNonceInfo& other) = default;

// The number is copied, so the source keeps its client type while its nonce is gone.
ZamvelAccountSkipNonceInfo::ZamvelAccountSkipNonceInfo(ZamvelAccountSkipNonceInfo&& other) noexcept
    : m_skipNonce(std::move(other.m_skipNonce)), m_clientType(other.m_clientType) {
  secret::WipeMovedFrom(other.m_skipNonce);
}

ZamvelAccountSkipNonceInfo& ZamvelAccountSkipNonceInfo::operator=(const ZamvelAccountSkipNonceInfo& other) {
  if (this != &other) {
    // Should the copy throw, m_clientType is not reached: the record is left with its old client
    // type and without its old nonce.
    secret::Assign(m_skipNonce, other.m_skipNonce);
    m_clientType = other.m_clientType;
  }
  return *this;
}

ZamvelAccountSkipNonceInfo& ZamvelAccountSkipNonceInfo::operator=(ZamvelAccountSkipNonceInfo&& other) noexcept {
  if (this != &other) {
    // A nonce kept in two records could be sent twice by a caller; moving leaves it in the target
    // alone.
    secret::MoveAssign(m_skipNonce, other.m_skipNonce);
    m_clientType = other.m_clientType;
  }
  return *this;
}

ZamvelAccountSkipNonceInfo::~ZamvelAccountSkipNonceInfo() { SecureWipe(m_skipNonce); }

SkipNonceInfo::SkipNonceInfo() = default;
SkipNonceInfo::SkipNonceInfo(const SkipNonceInfo& other) = default;

// Same steps as ZamvelAccountSkipNonceInfo, but the two types share no code, so a change to one
// has to be repeated in the other.
SkipNonceInfo::SkipNonceInfo(SkipNonceInfo&& other) noexcept
    : m_skipNonce(std::move(other.m_skipNonce)), m_clientType(other.m_clientType) {
  secret::WipeMovedFrom(other.m_skipNonce);
}

SkipNonceInfo& SkipNonceInfo::operator=(const SkipNonceInfo& other) {
  if (this != &other) {
    // The wipe comes before the copy, so the old nonce is gone even if the copy then fails.
    secret::Assign(m_skipNonce, other.m_skipNonce);
    m_clientType = other.m_clientType;
  }
  return *this;
}

SkipNonceInfo& SkipNonceInfo::operator=(SkipNonceInfo&& other) noexcept {
  if (this != &other) {
    // Both the target's old nonce and what remains in the source are wiped, leaving one live copy.
    secret::MoveAssign(m_skipNonce, other.m_skipNonce);
    m_clientType = other.m_clientType;
  }
  return *this;
}

SkipNonceInfo::~SkipNonceInfo() { SecureWipe(m_skipNonce); }

// ---- bindWeChatMessage and BindAnonymous ------------------------------------

bindWeChatMessage::bindWeChatMessage() = default;
bindWeChatMessage::bindWeChatMessage(const bindWeChatMessage& other) = default;

// token is the secret of this record. The four param texts are moved without a wipe, so a secret
// should not be put in them without changing these members.
bindWeChatMessage::bindWeChatMessage(bindWeChatMessage&& other) noexcept
    : token(std::move(other.token)),
      param1(std::move(other.param1)),
      param2(std::move(other.param2)),
      param3(std::move(other.param3)),
      param4(std::move(other.param4)) {
  secret::WipeMovedFrom(other.token);
}

// Assigning from a const source leaves the source untouched, token included, so both records must
// be wiped in their own time.
bindWeChatMessage& bindWeChatMessage::operator=(const bindWeChatMessage& other) {
  if (this != &other) {
    secret::Assign(token, other.token);
    param1 = other.param1;
    param2 = other.param2;
    param3 = other.param3;
    param4 = other.param4;
  }
  return *this;
}

bindWeChatMessage& bindWeChatMessage::operator=(bindWeChatMessage&& other) noexcept {
  if (this != &other) {
    // The source's token is wiped at once rather than when the source is destroyed, which may be
    // much later.
    secret::MoveAssign(token, other.token);
    param1 = std::move(other.param1);
    param2 = std::move(other.param2);
    param3 = std::move(other.param3);
    param4 = std::move(other.param4);
  }
  return *this;
}

bindWeChatMessage::~bindWeChatMessage() { SecureWipe(token); }

BindAnonymous::BindAnonymous() = default;
BindAnonymous::BindAnonymous(const BindAnonymous& other) = default;

// Mirrors bindWeChatMessage member for member. The types are separate, so keep both sets of
// operations in step.
BindAnonymous::BindAnonymous(BindAnonymous&& other) noexcept
    : token(std::move(other.token)),
      param1(std::move(other.param1)),
      param2(std::move(other.param2)),
      param3(std::move(other.param3)),
      param4(std::move(other.param4)) {
  secret::WipeMovedFrom(other.token);
}

BindAnonymous& BindAnonymous::operator=(const BindAnonymous& other) {
  if (this != &other) {
    // token is assigned first, so a failure among the param texts leaves the new token beside old
    // parameters.
    secret::Assign(token, other.token);
    param1 = other.param1;
    param2 = other.param2;
    param3 = other.param3;
    param4 = other.param4;
  }
  return *this;
}

BindAnonymous& BindAnonymous::operator=(BindAnonymous&& other) noexcept {
  if (this != &other) {
    // The old token is wiped before the move, since a string move may pass its block on to the
    // source.
    secret::MoveAssign(token, other.token);
    param1 = std::move(other.param1);
    param2 = std::move(other.param2);
    param3 = std::move(other.param3);
    param4 = std::move(other.param4);
  }
  return *this;
}

BindAnonymous::~BindAnonymous() { SecureWipe(token); }

// ---- BindSSOAuthInfo --------------------------------------------------------

BindSSOAuthInfo::BindSSOAuthInfo() = default;
BindSSOAuthInfo::BindSSOAuthInfo(const BindSSOAuthInfo& other) = default;

// Members are initialised in the order the class declares them, whatever order is written here.
// The client type and the two privacy flags are copied and stay readable in the source.
BindSSOAuthInfo::BindSSOAuthInfo(BindSSOAuthInfo&& other) noexcept
    : m_clientType(other.m_clientType),
      code(std::move(other.code)),
      domain(std::move(other.domain)),
      authServerType(std::move(other.authServerType)),
      isSupportSignPrivacy(other.isSupportSignPrivacy),
      isAgreedSignPrivacy(other.isAgreedSignPrivacy) {
  // code is the secret here; domain and authServerType are ordinary texts.
  secret::WipeMovedFrom(other.code);
}

BindSSOAuthInfo& BindSSOAuthInfo::operator=(const BindSSOAuthInfo& other) {
  if (this != &other) {
    m_clientType = other.m_clientType;
    // Everything that describes the code is copied with it, so the privacy flags always belong to
    // the same request as the code.
    secret::Assign(code, other.code);
    domain = other.domain;
    authServerType = other.authServerType;
    isSupportSignPrivacy = other.isSupportSignPrivacy;
    isAgreedSignPrivacy = other.isAgreedSignPrivacy;
  }
  return *this;
}

BindSSOAuthInfo& BindSSOAuthInfo::operator=(BindSSOAuthInfo&& other) noexcept {
  if (this != &other) {
    m_clientType = other.m_clientType;
    // This is the path AuthorizeInfo::reset() takes: the old code is wiped, an empty one moves in,
    // and the flags go back to the defaults of the fresh record.
    secret::MoveAssign(code, other.code);
    domain = std::move(other.domain);
    authServerType = std::move(other.authServerType);
    isSupportSignPrivacy = other.isSupportSignPrivacy;
    isAgreedSignPrivacy = other.isAgreedSignPrivacy;
  }
  return *this;
}

BindSSOAuthInfo::~BindSSOAuthInfo() { SecureWipe(code); }

}  // namespace loginlogic
