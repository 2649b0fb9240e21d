// Telemetry of the SDK: timed and one-shot events, the parameters the uploader
// needs, and a few settings and getters the modules share through it.
//
// Every record and every text handed in is read during the call only; the
// library keeps copies. Results are 0 on success; callers never change their
// course on them.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
#include <string>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// One event, handed to Track_FinishEvent and Track_AddUserTrack. Null means "no
// text", as opposed to a pointer to an empty text.
typedef struct TrackEventRecord {
  const char* type;       // "1"; "2" for the feedback event
  const char* eventName;  // "ut_event_sdk_..."
  const char* code;       // result code as decimal text, or the event's own code text
  const char* detail;
  const char* body;       // compact JSON object, or null for events without a body
  uint8_t reserved[8];    // zero
} TrackEventRecord;

// One step added to an index that another module starts and finishes.
typedef struct TrackSubEventRecord {
  const char* step;
  uint32_t reserved;  // zero
} TrackSubEventRecord;

// Parameters the telemetry uploader reaches its server with. The token and the
// proxy password are in clear during the call; the library never writes them out.
typedef struct TrackUploadParam {
  const char* account;
  const char* token;
  const char* utUploadParam;
  const char* serverUri;
  int32_t useSignalProxy;  // 1 when the signal proxy replaced the report server
  uint16_t serverPort;
  const char* caPath;
  int32_t isVerify;
  uint16_t proxyPort;
  const char* proxyServer;
  const char* proxyAccount;
  const char* proxyPassword;
} TrackUploadParam;

// Identity of the signed-in user for the telemetry of other modules.
typedef struct TrackPublicSdkParam {
  const char* uuid;
  const char* userName;
  const char* serverUri;
  const char* sipAddress;
  const char* selfCorpId;
  const char* userAgent;
  uint8_t reserved[16];  // zero
} TrackPublicSdkParam;

// Certificate settings: Track_SetCertInfo stores them, Track_GetCertInfo reads them back.
typedef struct TrackCertInfo {
  char caPath[512];
  uint32_t tlsMode;  // non-zero: verify the peer
} TrackCertInfo;

int Track_StartEvent(const char* indexName);
// Finishes the event started under indexName; the time in between is recorded.
int Track_FinishEvent(const char* indexName, const TrackEventRecord* record);
int Track_AddUserTrack(const TrackEventRecord* record);
int Track_AddSubEvent(const char* indexName, const TrackSubEventRecord* record);
// Counts commands run by the module's worker; cheap enough for every command.
void Track_MsgDotCount(int count);

int Track_ConfigUploadParam(const TrackUploadParam* param);
int Track_ConfigPublicSdkParam(const TrackPublicSdkParam* param);
int Track_ClearConfigPublicSdkParam(void);
// Drops the data gathered for the previous server.
int Track_DelDotData(void);

int Track_SetCertInfo(const TrackCertInfo* info);
// Fills `out` with the stored settings; before any were stored, mode 1 (verify)
// and an empty path (the system's CA store). A stored mode 0 turns verification off.
int Track_GetCertInfo(TrackCertInfo* out);
// Copies the SDK version text with its zero; -1 (and "" in out) when it does not fit.
int Track_GetVersion(char* out, uint32_t size);

int Track_SetTerminalType(const char* terminalType);
int Track_UpdateAccessDesc(const char* desc);
// Later changes of the log folder; the telemetry file lives there.
int Track_UpdateLogPath(int level, int maxSizeKb, int fileCount, const char* logPath);
int Track_UpdateOpsAddress(const char* uri, int accessType);
int Qor_SetServerDomainStrategy(const char* suffix, bool modeNonZero);

int track_set_local_addr(const char* maskedAddr);
int track_switch_deploy_mode(int mode, int reason);
int track_set_deploy_mode(int mode);

// First start of telemetry in the process: the log folder and the folder of the
// telemetry file (the module passes the same folder twice).
int InitUnifiedTrack(int level, int maxSizeKb, int fileCount, const char* logPath, const char* dataPath);

#ifdef __cplusplus
}  // extern "C"

// The current conference id, empty outside a conference.
std::string MediaTrack_GetConfId();

// Binds the gathered data to the application id; *out receives 0 (may be null).
int CheckAppIdAndSetDotData(const std::string& appId, int* out);

#include <cstddef>

static_assert(sizeof(TrackCertInfo) == 516, "certificate block is 516 bytes");
static_assert(offsetof(TrackCertInfo, tlsMode) == 512, "mode follows the 512-byte path");

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TrackEventRecord) == 28, "five text pointers and an 8-byte zero tail");
static_assert(offsetof(TrackEventRecord, eventName) == 4, "event name is field 2");
static_assert(offsetof(TrackEventRecord, code) == 8, "code text is field 3");
static_assert(offsetof(TrackEventRecord, detail) == 12, "detail text is field 4");
static_assert(offsetof(TrackEventRecord, body) == 16, "body is field 5");
static_assert(offsetof(TrackEventRecord, reserved) == 20, "zero tail follows the body");
static_assert(sizeof(TrackSubEventRecord) == 8, "step pointer and a 32-bit zero");
static_assert(sizeof(TrackPublicSdkParam) == 40, "public SDK record is 40 bytes");
static_assert(offsetof(TrackPublicSdkParam, userAgent) == 20, "user agent is the sixth pointer");
#endif
#endif
