// Credentials inside request texts: masked where a request is shown, wiped
// where a parsed request dies.
#include <cstring>
#include <set>
#include <string>

#include "LoginLogicQorService.h"
#include "trelisc/securec.h"

namespace {

const char kMask[] = "***";

bool IsSecretKey(const std::string& key) {
  static const std::set<std::string> kSecretKeys = {
      "password",      "proxy_pwd",       "proxyPassword", "middle_ground_token", "middle_ground_auth_code",
      "register_token", "authCode",       "authToken",     "newPassWord",         "token",
      "verifyCode",    "sliderToken"};
  return kSecretKeys.count(key) != 0;
}

// Every value under "header" is a header value that may carry a credential
// (authorisation, cookies); only the names stay readable.
void MaskHeader(Json::Value& header) {
  if (header.isObject()) {
    for (const std::string& name : header.getMemberNames()) {
      Json::Value& member = header[name];
      if (name != "name" || !member.isString()) {
        if (member.isObject() || member.isArray()) {
          MaskHeader(member);
        } else {
          member = kMask;
        }
      }
    }
  } else if (header.isArray()) {
    for (Json::Value& item : header) {
      if (item.isObject() || item.isArray()) {
        MaskHeader(item);
      } else {
        item = kMask;
      }
    }
  } else if (!header.isNull()) {
    header = kMask;
  }
}

void MaskValue(Json::Value& value) {
  if (value.isObject()) {
    for (const std::string& key : value.getMemberNames()) {
      Json::Value& member = value[key];
      if (key == "header") {
        MaskHeader(member);
      } else if (IsSecretKey(key) && !member.isNull()) {
        member = kMask;
      } else {
        MaskValue(member);
      }
    }
  } else if (value.isArray()) {
    for (Json::Value& item : value) {
      MaskValue(item);
    }
  }
}

void WipeString(Json::Value& value) {
  const char* begin = nullptr;
  const char* end = nullptr;
  if (value.isString() && value.getString(&begin, &end) && begin != nullptr && end > begin) {
    // The characters live in the value's own heap block; nothing else shares it.
    const size_t length = static_cast<size_t>(end - begin);
    memset_s(const_cast<char*>(begin), length, 0, length);
  }
}

void WipeAll(Json::Value& value, bool underSecret) {
  if (value.isObject()) {
    for (const std::string& key : value.getMemberNames()) {
      WipeAll(value[key], underSecret || key == "header" || IsSecretKey(key));
    }
  } else if (value.isArray()) {
    for (Json::Value& item : value) {
      WipeAll(item, underSecret);
    }
  } else if (underSecret) {
    WipeString(value);
  }
}

}  // namespace

Json::Value LoginLogicQorService::MaskedRequest(const Json::Value& request) {
  Json::Value copy = request;
  MaskValue(copy);
  return copy;
}

void LoginLogicQorService::WipeSecrets(Json::Value& request) { WipeAll(request, false); }
