// The guest-join calls of the conference module: each journalled with a copy
// of its record taken during the call (the caller wipes or frees its own once
// the call returns) and answered with the forced result, else 0.
#include <cstring>
#include <map>
#include <string>

#include "conf_journal.h"
#include "zel_conf/zel_conf.h"

namespace {

using zel_conf_internal::RecordCall;

template <class Record>
platform_common::Bytes BytesOf(const Record& record) {
  return platform_common::CopyBytes(&record, sizeof(record));
}

std::string CodeText(unsigned int code) { return std::to_string(code); }

// The bytes behind an image pointer, `length` of them, and whether the byte
// after them is the terminating zero the login side adds.
void CopyImage(const unsigned char* image, uint32_t length, const char* name,
               std::map<std::string, std::string>& fields) {
  if (image == nullptr) {
    fields[std::string(name) + "Null"] = "1";
    return;
  }
  fields[name] = std::string(reinterpret_cast<const char*>(image), length);
  fields[std::string(name) + "Terminated"] = image[length] == 0 ? "1" : "0";
}

}  // namespace

int SdkPrivateCallConfManager::EnterAnonymouseConf(tagZelOneKeyEnterConfParam& param) {
  return RecordCall("EnterAnonymouseConf", BytesOf(param), {});
}

int SdkPrivateCallConfManager::NotifyAnonymousLoginStatus(tagCONFLOGIC_E_ANONYCONF_LOGIN_STATE state,
                                                          tagZelAnonyLoginResult& result) {
  return RecordCall("NotifyAnonymousLoginStatus", BytesOf(result), {{"state", std::to_string(state)}});
}

int SdkPrivateCallConfManager::JoinOfflineLinkConf(tagZelLinkJoinConfInfo& info) {
  return RecordCall("JoinOfflineLinkConf", BytesOf(info), {});
}

int SdkPrivateCallConfManager::ConfigServiceByQuickAnonymousJoinConf(tagZelLoginParam& param) {
  // The token is a secret: only whether the texts were there is kept.
  std::map<std::string, std::string> fields;
  fields["jwtToken"] = param.jwtToken != nullptr ? "present" : "null";
  if (param.qpaVqeParam != nullptr) {
    fields["qpaVqeParam"] = param.qpaVqeParam;
  }
  return RecordCall("ConfigServiceByQuickAnonymousJoinConf", BytesOf(param), std::move(fields));
}

void SdkPrivateCallConfManager::OnAnonymousAuthConfResult(unsigned int code, tagZelAnonymousAuthResult& result) {
  RecordCall("OnAnonymousAuthConfResult", BytesOf(result), {{"code", CodeText(code)}});
}

void SdkPrivateCallConfManager::OnAnonymousSendSmsResult(unsigned int code) {
  RecordCall("OnAnonymousSendSmsResult", {}, {{"code", CodeText(code)}});
}

void SdkPrivateCallConfManager::OnAnonymousCheckSliderResult(unsigned int code,
                                                             tagZelAnonymousCheckSliderResult& result) {
  RecordCall("OnAnonymousCheckSliderResult", BytesOf(result), {{"code", CodeText(code)}});
}

void SdkPrivateCallConfManager::OnAnonymousGetSliderResult(unsigned int code, tagZelAnonymousGetSliderResult& result) {
  std::map<std::string, std::string> fields{{"code", CodeText(code)}};
  CopyImage(result.image1, result.image1Length, "image1", fields);
  CopyImage(result.image2, result.image2Length, "image2", fields);
  RecordCall("OnAnonymousGetSliderResult", BytesOf(result), std::move(fields));
}

void SdkPrivateCallConfManager::OnAnonymousGetConfInfoResult(unsigned int code,
                                                             tagZelAnonymousGetConfInfoResultFromServer& result) {
  RecordCall("OnAnonymousGetConfInfoResult", BytesOf(result), {{"code", CodeText(code)}});
}

void SdkPrivateCallConfManager::OnJoinCascadingConfResult(unsigned int code, tagZelJoinCascadingConfResult& result) {
  RecordCall("OnJoinCascadingConfResult", BytesOf(result), {{"code", CodeText(code)}});
}

void SdkPrivateCallConfManager::JoinConfActionNotify(const std::string& text) {
  RecordCall("JoinConfActionNotify", {}, {{"text", text}});
}
