// Parameters, settings and getters that the modules share through telemetry.
#include <utility>

#include "qor_commonlib/log_stream.h"
#include "trelisc/securec.h"
#include "track_sink.h"

using qor_track::TextArg;
using qor_track::TrackSink;

namespace {

// Handed to LogStream::FilterWord as its rule for both texts that MaskedToken masks.
constexpr int kTokenRule = 8;

// Shared path of the setters with a single text. The function name goes into the journal and is
// also the key under which ForceResult finds a forced result, so it must match the public name
// exactly.
int RecordOne(const char* function, const char* name, const char* text) {
  Json::Value args(Json::objectValue);
  args[name] = TextArg(text);
  return TrackSink::Instance().Record(function, std::move(args));
}

// Null stays null and never reaches FilterWord, so the file still shows whether a text was given.
Json::Value MaskedToken(const char* text) {
  return text == nullptr ? Json::Value() : Json::Value(LogStream::FilterWord(text, kTokenRule));
}

}  // namespace

// Builds two versions of the arguments: the full one for the journal in memory and a reduced one
// for the telemetry file. A new secret field has to be masked or removed in fileArgs as well,
// since the copy starts with everything in args.
extern "C" int Track_ConfigUploadParam(const TrackUploadParam* param) {
  if (param == nullptr) {
    return -1;
  }
  Json::Value args(Json::objectValue);
  args["account"] = TextArg(param->account);
  args["token"] = TextArg(param->token);
  args["utUploadParam"] = TextArg(param->utUploadParam);
  args["serverUri"] = TextArg(param->serverUri);
  args["useSignalProxy"] = param->useSignalProxy;
  args["serverPort"] = param->serverPort;
  args["caPath"] = TextArg(param->caPath);
  args["isVerify"] = param->isVerify;
  args["proxyPort"] = param->proxyPort;
  args["proxyServer"] = TextArg(param->proxyServer);
  args["proxyAccount"] = TextArg(param->proxyAccount);
  args["proxyPassword"] = TextArg(param->proxyPassword);

  // The file never holds the credentials in clear: the token and the upload
  // parameter are masked, the proxy password is left out altogether.
  Json::Value fileArgs = args;
  // Json::Value copies deeply, so these changes leave args, and with it the journal entry, as the
  // caller passed it.
  fileArgs["token"] = MaskedToken(param->token);
  fileArgs["utUploadParam"] = MaskedToken(param->utUploadParam);
  fileArgs.removeMember("proxyPassword");
  // Keeps the one fact about the password that the file may show. Null and an empty text both
  // count as no password.
  fileArgs["hasProxyPassword"] = param->proxyPassword != nullptr && param->proxyPassword[0] != '\0';
  return TrackSink::Instance().Record("Track_ConfigUploadParam", std::move(args), fileArgs);
}

extern "C" int Track_ConfigPublicSdkParam(const TrackPublicSdkParam* param) {
  if (param == nullptr) {
    return -1;
  }
  Json::Value args(Json::objectValue);
  args["uuid"] = TextArg(param->uuid);
  args["userName"] = TextArg(param->userName);
  args["serverUri"] = TextArg(param->serverUri);
  args["sipAddress"] = TextArg(param->sipAddress);
  args["selfCorpId"] = TextArg(param->selfCorpId);
  args["userAgent"] = TextArg(param->userAgent);
  return TrackSink::Instance().Record("Track_ConfigPublicSdkParam", std::move(args));
}

extern "C" int Track_ClearConfigPublicSdkParam(void) {
  // An empty object and not null, so that the journalled args are an object for calls without
  // arguments too.
  return TrackSink::Instance().Record("Track_ClearConfigPublicSdkParam", Json::Value(Json::objectValue));
}

extern "C" int Track_DelDotData(void) {
  return TrackSink::Instance().Record("Track_DelDotData", Json::Value(Json::objectValue));
}

extern "C" int Track_SetCertInfo(const TrackCertInfo* info) {
  if (info == nullptr) {
    return -1;
  }
  TrackSink::Instance().SetCertInfo(*info);
  // Reads the settings back because the sink forces a zero at the end of the path. The caller's
  // block may lack one, and the assignment to "caPath" below reads up to the first zero.
  const TrackCertInfo stored = TrackSink::Instance().CertInfo();
  Json::Value args(Json::objectValue);
  args["caPath"] = stored.caPath;
  args["tlsMode"] = stored.tlsMode;
  return TrackSink::Instance().Record("Track_SetCertInfo", std::move(args));
}

// The getters bypass Record: they leave no journal entry, and ForceResult does not reach them.
extern "C" int Track_GetCertInfo(TrackCertInfo* out) {
  if (out == nullptr) {
    return -1;
  }
  *out = TrackSink::Instance().CertInfo();
  return 0;
}

extern "C" int Track_GetVersion(char* out, uint32_t size) {
  if (out == nullptr || size == 0) {
    return -1;
  }
  // The size must include the closing zero: the default version "1.0.0" needs 6 bytes, and a size
  // of 5 gives -1. The text returned by Version() lives until the end of this statement, long
  // enough for the copy.
  return strcpy_s(out, size, TrackSink::Instance().Version().c_str()) == 0 ? 0 : -1;
}

extern "C" int Track_SetTerminalType(const char* terminalType) {
  return RecordOne("Track_SetTerminalType", "terminalType", terminalType);
}

extern "C" int Track_UpdateAccessDesc(const char* desc) { return RecordOne("Track_UpdateAccessDesc", "desc", desc); }

extern "C" int Track_UpdateLogPath(int level, int maxSizeKb, int fileCount, const char* logPath) {
  // A null or empty path leaves the current folder in use. The folder is switched before the call
  // is recorded, so the line about this call already goes to the file in the new folder.
  if (logPath != nullptr && logPath[0] != '\0') {
    TrackSink::Instance().SetFolder(logPath);
  }
  Json::Value args(Json::objectValue);
  args["level"] = level;
  args["maxSizeKb"] = maxSizeKb;
  args["fileCount"] = fileCount;
  args["logPath"] = TextArg(logPath);
  return TrackSink::Instance().Record("Track_UpdateLogPath", std::move(args));
}

extern "C" int Track_UpdateOpsAddress(const char* uri, int accessType) {
  Json::Value args(Json::objectValue);
  args["uri"] = TextArg(uri);
  args["accessType"] = accessType;
  return TrackSink::Instance().Record("Track_UpdateOpsAddress", std::move(args));
}

extern "C" int Qor_SetServerDomainStrategy(const char* suffix, bool modeNonZero) {
  Json::Value args(Json::objectValue);
  args["suffix"] = TextArg(suffix);
  args["modeNonZero"] = modeNonZero;
  return TrackSink::Instance().Record("Qor_SetServerDomainStrategy", std::move(args));
}

extern "C" int track_set_local_addr(const char* maskedAddr) {
  return RecordOne("track_set_local_addr", "localAddr", maskedAddr);
}

extern "C" int track_switch_deploy_mode(int mode, int reason) {
  Json::Value args(Json::objectValue);
  args["mode"] = mode;
  args["reason"] = reason;
  return TrackSink::Instance().Record("track_switch_deploy_mode", std::move(args));
}

extern "C" int track_set_deploy_mode(int mode) {
  Json::Value args(Json::objectValue);
  args["mode"] = mode;
  return TrackSink::Instance().Record("track_set_deploy_mode", std::move(args));
}

extern "C" int InitUnifiedTrack(int level, int maxSizeKb, int fileCount, const char* logPath, const char* dataPath) {
  // The data folder wins, and the log folder is the fallback: an empty dataPath with logPath
  // "/var/log" selects "/var/log". If both are null or empty, the folder stays as it is.
  const char* folder = (dataPath != nullptr && dataPath[0] != '\0') ? dataPath : logPath;
  if (folder != nullptr && folder[0] != '\0') {
    // Set before Record below, so that the start call itself is the first line this call writes to
    // the new folder's file. Level, size and file count are only recorded.
    TrackSink::Instance().SetFolder(folder);
  }
  Json::Value args(Json::objectValue);
  args["level"] = level;
  args["maxSizeKb"] = maxSizeKb;
  args["fileCount"] = fileCount;
  args["logPath"] = TextArg(logPath);
  args["dataPath"] = TextArg(dataPath);
  return TrackSink::Instance().Record("InitUnifiedTrack", std::move(args));
}

// Returns a copy made under the sink's lock, so a conference change on another thread cannot alter
// the text the caller holds.
std::string MediaTrack_GetConfId() { return TrackSink::Instance().ConfId(); }

int CheckAppIdAndSetDotData(const std::string& appId, int* out) {
  // Written before the call is recorded, so the caller finds 0 here even when ForceResult makes
  // the function return something else.
  if (out != nullptr) {
    *out = 0;
  }
  Json::Value args(Json::objectValue);
  args["appId"] = appId;
  return TrackSink::Instance().Record("CheckAppIdAndSetDotData", std::move(args));
}
