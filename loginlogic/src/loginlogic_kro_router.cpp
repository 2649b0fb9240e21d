// The engine's one callback: every engine event enters the module here, on the
// engine's own thread, and goes to its handler. Handlers that change login
// state only copy and post; the callback itself does one line and one lookup.
#include "loginlogic_kro.h"
#include "loginlogic_kro_router_table.h"
#include "loginlogic_log.h"

namespace loginlogic {

namespace {

// Names of the engine events for the log; ids without a row are logged as "unknow".
struct EngineEventName {
  // Pairs an event id with a string literal. The literal lives as long as the program, so the
  // pointer can be passed on freely and must not be freed.
  unsigned int id;
  const char* name;
};

// This table serves the log alone. A row here does not mean that the event is handled, and an
// event without a row can still have a handler, because dispatch goes through kroEventHandlers. A
// new event therefore needs a row here for its name and an entry there for its effect. The ids
// have gaps, so they cannot serve as an index.
const EngineEventName kEngineEventNames[] = {
    {0x8f000000u, "LOGIN_E_EVT_BEGIN"},
    {0x8f000001u, "LOGIN_E_EVT_PASSWORD_CHANGEED_RESULT"},
    {0x8f000007u, "LOGIN_E_EVT_CONFIG_QUERY_RES"},
    {0x8f000008u, "LOGIN_E_EVT_SEARCH_SERVER_RESULT"},
    {0x8f000009u, "LOGIN_E_EVT_AUTHORIZE_RESULT"},
    {0x8f00000au, "LOGIN_E_EVT_TIVRANE_AUTHORIZE_RESULT"},
    {0x8f00000cu, "LOGIN_E_EVT_GET_NONCE_RESULT"},
    {0x8f00000du, "LOGIN_E_EVT_DOWNLOAD_CONFIG_RESULT"},
    {0x8f00000eu, "LOGIN_E_EVT_DVL_AUTHORIZE_RESULT"},
    {0x8f00000fu, "LOGIN_E_EVT_FIREWALL_DETECT_RESULT"},
    {0x8f000010u, "LOGIN_E_EVT_QEL_TUNNEL_BUILD_RESULT"},
    {0x8f000012u, "LOGIN_E_EVT_QEL_STUNNEL_DISCONNECTED"},
    {0x8f000013u, "LOGIN_E_EVT_MAIN_SITE_IS_VALID"},
    {0x8f000014u, "LOGIN_E_EVT_GET_REDIRECT_ADDR_RESULT"},
    {0x8f000015u, "LOGIN_E_EVT_STARLEAF_CONFIG_QUERY_RES"},
    {0x8f000016u, "LOGIN_E_EVT_GET_PROJECTION_CODE_RESULT"},
    {0x8f000017u, "LOGIN_E_EVT_GET_SITE_INFO_RESULT"},
    {0x8f000018u, "LOGIN_E_EVT_GET_PLENAR_VERSION_RESULT"},
    {0x8f000019u, "LOGIN_E_EVT_DOWNLOAD_CA_CERT_RESULT"},
    {0x8f00001au, "LOGIN_E_EVT_GET_TEMPUSER_RESULT"},
    {0x8f00001bu, "LOGIN_E_EVT_PORT_DETECT_RESULT"},
    {0x8f00001cu, "LOGIN_E_EVT_GET_PAIR_INFO_RESULT"},
    {0x8f00001du, "LOGIN_E_EVT_GET_HEAD_PORTRAIT_RESULT"},
    {0x8f00001eu, "LOGIN_E_EVT_GET_USERINFO_RESULT"},
    {0x8f00001fu, "LOGIN_E_EVT_HTTP_DETECT_RESULT"},
    {0x8f000020u, "LOGIN_E_EVT_GET_PLENAR_ADDR_RESULT"},
    {0x8f000021u, "LOGIN_E_EVT_RECORD_PRIVACY_RESULT"},
    {0x8f000022u, "LOGIN_E_EVT_QUERY_USER_ACCOUNT_RESULT"},
    {0x8f000023u, "LOGIN_E_EVT_REQ_VERIFICATION_CODE_RESULT"},
    {0x8f000024u, "LOGIN_E_EVT_VERIFY_VERIFICATION_CODE_RESULT"},
    {0x8f000025u, "LOGIN_E_EVT_FROGET_PWD_RESULT"},
    {0x8f000026u, "LOGIN_E_EVT_CURRENT_DNS_RESULT"},
    {0x8f000027u, "LOGIN_E_EVT_QUERY_VERSION_RESULT"},
    {0x8f000028u, "LOGIN_E_EVT_DOWNLOAD_PROGRESS"},
    {0x8f000029u, "LOGIN_E_EVT_DOWNLOAD_UPGRADE_RESULT"},
    {0x8f00002au, "LOGIN_E_EVT_LOGOUT_RESULT"},
    {0x8f00002bu, "LOGIN_E_EVT_REQUEST_UPLOAD_INFO_RESULT"},
    {0x8f00002cu, "LOGIN_E_EVT_GET_CROP_RESOURCE_RESULT"},
    {0x8f00002du, "LOGIN_E_EVT_REPORT_DOTDATA_INFO"},
    {0x8f00002eu, "LOGIN_E_EVT_GET_BARVOLT_CONFIG_RESULT"},
    {0x8f00002fu, "LOGIN_E_EVT_SET_BARVOLT_CONFIG_RESULT"},
    {0x8f000030u, "LOGIN_E_EVT_GET_MEMBER_CORP_RESULT"},
    {0x8f000031u, "LOGIN_E_EVT_REQUEST_VEK_CONGIG_INFO_RESULT"},
    {0x8f000032u, "LOGIN_E_EVT_DOWNLOAD_VEK_CONFIG_RESULT"},
    {0x8f000033u, "LOGIN_E_EVT_GET_DEVICE_INFO_RESULT"},
    {0x8f000034u, "LOGIN_E_EVT_STUN_MSG_REPORT"},
    {0x8f000036u, "LOGIN_E_EVT_FIREWALL_DETECT_ANY_PORT_RESULT"},
    {0x8f000037u, "LOGIN_E_EVT_KRO_AUTHORIZE_USERDATA_RESULT"},
    {0x8f000038u, "LOGIN_E_EVT_REG_REQUEST_VERIFY_CODE_RESULT"},
    {0x8f000039u, "LOGIN_E_EVT_REG_REQUEST_SLIDER_RESULT"},
    {0x8f00003au, "LOGIN_E_EVT_REG_CHECK_SLIDER_RESULT"},
    {0x8f00003bu, "LOGIN_E_EVT_MEMBER_PRE_VERIFY_RESULT"},
    {0x8f00003cu, "LOGIN_E_EVT_USER_REGISTER_RESULT"},
    {0x8f00003du, "LOGIN_E_EVT_KRO_RESET_PASS_WORD_RESULT"},
    {0x8f00003eu, "LOGIN_E_EVT_PWD_SEND_VERIFY_CODE_RESULT"},
    {0x8f00003fu, "LOGIN_E_EVT_PWD_CHECK_VERIFY_CODE_RESULT"},
    {0x8f000040u, "LOGIN_E_EVT_KRO_REGISTER_CORP_RESULT"},
    {0x8f000041u, "LOGIN_E_EVT_KRO_CANCLE_CORP_RESULT"},
    {0x8f000042u, "LOGIN_E_EVT_KRO_REFRESH_QEL_TOKEN_RESULT"},
    {0x8f000045u, "LOGIN_E_EVT_KRO_BINDACCOUNT_BY_WECHAT_RESULT"},
    {0x8f000046u, "LOGIN_E_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT"},
    {0x8f000051u, "LOGIN_E_EVT_ACTIVE_BY_CODE_RESULT"},
    {0x8f000052u, "LOGIN_E_EVT_QUERYQR_CODE_RESULT"},
    {0x8f000053u, "LOGIN_E_EVT_QUERYQR_CODE_DETAIL_RESULT"},
    {0x8f000054u, "LOGIN_E_EVT_KRO_CHANGE_USER_INFO_RESULT"},
    {0x8f000055u, "LOGIN_E_EVT_REQUEST_VEK_URL_RESULT"},
    {0x8f000059u, "LOGIN_E_EVT_GET_NONCE_BY_TYPE_RESULT"},
    {0x8f000067u, "LOGIN_E_EVT_DEPRECATED_SDK_CHECK_RESULT"},
    {0x8f000068u, "LOGIN_E_EVT_GENERATE_IMAGE_AUDIT_JOB_RESULT"},
    {0x8f000069u, "LOGIN_E_EVT_START_IMAGE_AUDIT_JOB_RESULT"},
    {0x8f00006au, "LOGIN_E_EVT_LIST_IMAGE_AUDIT_STATUS_RESULT"},
    {0x8f000075u, "LOGIN_E_EVT_SWITCH_TO_SINK_MODE_NOTIFY"},
    {0x8f000076u, "LOGIN_E_EVT_GLOBAL_FAULT_RECOVERED_NOTIFY"},
    {0x8f000077u, "LOGIN_E_EVT_GLOBAL_MCS_PROBE_RESULT"},
    {0x8f000079u, "LOGIN_E_EVT_END"},
};

}  // namespace

// Walks the table from the front and does not rely on its order. An id without a row gives null,
// which the caller has to replace before it writes the name.
const char* LoginKRO::engineEventName(unsigned int id) {
  for (const EngineEventName& entry : kEngineEventNames) {
    if (entry.id == id) {
      return entry.name;
    }
  }
  return nullptr;
}


namespace {

// Set while this thread runs the engine's callback: a synchronous question to
// the engine asked here would wait for an answer this very thread brings.
thread_local bool t_inEngineCallback = false;

// Sets the flag for the lifetime of the object and puts the earlier value back, on an early return
// or an exception too. Restoring instead of clearing matters if a callback is entered again on the
// same thread: the inner mark saves true and restores true, so the outer call stays marked until
// its own mark restores false.
struct EngineCallbackMark {
  // The initialiser reads the old value before the body overwrites it; the other way round, the
  // flag would stay true for good.
  EngineCallbackMark() : outer(t_inEngineCallback) { t_inEngineCallback = true; }
  ~EngineCallbackMark() { t_inEngineCallback = outer; }
  const bool outer;
};

}  // namespace

// Speaks for the calling thread only. Work that a handler has posted to another thread gets false
// there, even while the callback is still running.
bool LoginKRO::inEngineCallback() { return t_inEngineCallback; }

// Marks the thread, logs the event, looks up its handler and calls it. The parameters and data are
// passed on as they came, without a copy or a check, so their meaning and any null test are the
// handler's business.
void LoginKRO::qorLoginCallBack(unsigned int eventId, unsigned int param1, unsigned int param2, const void* data) {
  // It must be a named object and come first. An unnamed temporary would end with this statement,
  // and the flag would be down again before the handler runs.
  const EngineCallbackMark mark;
  const char* name = engineEventName(eventId);
  LOGIC_LOG_INFO << "------ " << (name != nullptr ? name : "unknow") << " [" << eventId << "], param1 = " << param1
                 << ", param2 = " << param2;
  // Bound by reference, so the table is not copied for each event.
  const auto& handlers = kroEventHandlers();
  const auto handler = handlers.find(eventId);
  // An event without a handler is no error: it is logged and dropped, even when it has a name in
  // the table above.
  if (handler == handlers.end()) {
    LOGIC_LOG_INFO << "do nothing.";
    return;
  }
  // The handler runs synchronously while the mark is still set, so inEngineCallback gives true
  // inside it, and the engine's thread is held until it returns.
  handler->second(param1, param2, data);
}

}  // namespace loginlogic
