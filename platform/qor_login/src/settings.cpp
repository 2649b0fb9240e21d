// Connection and client settings that the engine applies to the requests that follow.
#include <array>
#include <string>

#include "engine.h"

using qor_login_engine::Engine;
using qor_login_engine::EngineState;
using qor_login_engine::RecordRequest;
using qor_login_engine::Request;
using qor_login_engine::TextRecord;
using qor_login_engine::TextRequest;

namespace {

constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

using CapabilityBlock = std::array<uint32_t, QOR_LOGIN_CLIENT_CAPABILITY_COUNT>;
// qor_login_set_client_capability views the caller's plain array as this type and copies sizeof
// bytes from it. Padding would make that copy read past the array's end.
static_assert(sizeof(CapabilityBlock) == QOR_LOGIN_CLIENT_CAPABILITY_COUNT * sizeof(uint32_t), "packed array");

using TextSetting = std::optional<std::string> qor_login_testing::EngineSettings::*;
using ServerSetting = std::optional<qor_login_testing::ServerInfo> qor_login_testing::EngineSettings::*;

// The member pointer selects which setting is written. A refused call leaves the former value, and
// an empty text is stored as a present, empty setting, which differs from one never set.
int SetText(const char* function, const char* text, TextSetting setting) {
  return TextRequest(function, text,
                     [setting](EngineState& state, const char* value) { state.settings.*setting = std::string(value); });
}

// Journals address and port whatever the outcome, but changes the setting only when the call is
// accepted. The port is not checked for range.
int SetServer(const char* function, const char* address, int port, ServerSetting setting) {
  Request request;
  request.function = function;
  request.fields["port"] = std::to_string(port);
  // The terminator must lie within the size, so the longest accepted address is one byte shorter
  // than QOR_LOGIN_SERVER_ADDRESS_SIZE. A longer one is still journaled, cut to that size and
  // without a terminator.
  auto record = TextRecord(address, QOR_LOGIN_SERVER_ADDRESS_SIZE);
  request.valid = record.has_value();
  if (record) {
    request.record = std::move(*record);
    qor_login_testing::ServerInfo server{address, port};
    // The lambda holds its own copies of the member pointer and the server, so it does not depend
    // on this block's locals when Handle runs it.
    request.apply = [setting, server](EngineState& state) { state.settings.*setting = server; };
  } else if (address != nullptr) {
    // Journal what arrived so that a test sees the over-long address.
    request.record = platform_common::CopyBytes(address, QOR_LOGIN_SERVER_ADDRESS_SIZE);
  }
  return Engine::Instance().Handle(std::move(request));
}

}  // namespace

// The whole record replaces the former one; nothing is merged, so a caller must fill in the fields
// that are to stay the same.
extern "C" int qor_login_set_proxy(const tagLOGIN_S_PROXY_PARAM* proxy) {
  return RecordRequest<tagLOGIN_S_PROXY_PARAM>(
      "qor_login_set_proxy", proxy,
      [](EngineState& state, const tagLOGIN_S_PROXY_PARAM& record) { state.settings.proxy = record; });
}

// Stored apart from the setting of qor_login_set_proxy, so changing one leaves the other as it
// was.
extern "C" int qor_login_set_inner_http_proxy(const tagLOGIN_S_PROXY_PARAM* proxy) {
  return RecordRequest<tagLOGIN_S_PROXY_PARAM>(
      "qor_login_set_inner_http_proxy", proxy,
      [](EngineState& state, const tagLOGIN_S_PROXY_PARAM& record) { state.settings.innerHttpProxy = record; });
}

// A null record is refused and does not clear the setting; the parameters set before stay in
// force.
extern "C" int qor_login_set_tls_param(const tagLOGIN_S_TLS_PARAM* tls) {
  return RecordRequest<tagLOGIN_S_TLS_PARAM>(
      "qor_login_set_tls_param", tls,
      [](EngineState& state, const tagLOGIN_S_TLS_PARAM& record) { state.settings.tls = record; });
}

extern "C" int qor_login_set_kro_http_header(const tagLOGIN_S_KRO_HTTP_HEADER* header) {
  return RecordRequest<tagLOGIN_S_KRO_HTTP_HEADER>(
      "qor_login_set_kro_http_header", header,
      [](EngineState& state, const tagLOGIN_S_KRO_HTTP_HEADER& record) { state.settings.kroHttpHeader = record; });
}

// The parameter is really a pointer, so its declared length is not enforced: the caller must
// supply QOR_LOGIN_CLIENT_CAPABILITY_COUNT values. All of them are copied and replaced together.
extern "C" int qor_login_set_client_capability(const uint32_t capabilities[QOR_LOGIN_CLIENT_CAPABILITY_COUNT]) {
  return RecordRequest<CapabilityBlock>(
      "qor_login_set_client_capability", reinterpret_cast<const CapabilityBlock*>(capabilities),
      [](EngineState& state, const CapabilityBlock& record) { state.settings.clientCapability = record; });
}

// The list is stored as one text, neither split nor checked.
extern "C" int qor_login_set_guaranteed_ip_addresses(const char* list) {
  return SetText("qor_login_set_guaranteed_ip_addresses", list,
                 &qor_login_testing::EngineSettings::guaranteedIpAddresses);
}

// The cast changes only the pointer's type; the bytes are stored as they came.
extern "C" int qor_login_set_global_guaranteed_ip_addresses(const unsigned char* list) {
  return SetText("qor_login_set_global_guaranteed_ip_addresses", reinterpret_cast<const char*>(list),
                 &qor_login_testing::EngineSettings::globalGuaranteedIpAddresses);
}

extern "C" int qor_login_register_set_server_info(const char* address, int port) {
  return SetServer("qor_login_register_set_server_info", address, port,
                   &qor_login_testing::EngineSettings::serverInfo);
}

// Takes the same path as qor_login_register_set_server_info but writes another member, so the two
// servers are set independently.
extern "C" int qor_login_register_set_sink_server_info(const char* address, int port) {
  return SetServer("qor_login_register_set_sink_server_info", address, port,
                   &qor_login_testing::EngineSettings::sinkServerInfo);
}

// The lambda runs only for an accepted call, so a call with a non-zero code leaves the earlier
// server record.
extern "C" int qor_login_anonymous_set_server_param(const tagLOGIN_S_ANONYMOUS_SERVER_PARAM* server) {
  return RecordRequest<tagLOGIN_S_ANONYMOUS_SERVER_PARAM>(
      "qor_login_anonymous_set_server_param", server,
      [](EngineState& state, const tagLOGIN_S_ANONYMOUS_SERVER_PARAM& record) {
        state.settings.anonymousServer = record;
      });
}
