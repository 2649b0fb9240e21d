// Credentials inside request texts: masked where a request is shown, wiped
// where a parsed request dies.
#include <cstring>
#include <set>
#include <string>

#include "LoginLogicQorService.h"
#include "trelisc/securec.h"

namespace {

const char kMask[] = "***";

// Every key whose value is a credential, in requests and in the notifications
// built from the login logic's records. An app-id login's "signature" and
// "nonce" are its bearer credential until the request's expiry time.
bool IsSecretKey(const std::string& key) {
  // Never destroyed: detached request threads and the engine's thread mask
  // their texts while the process exits.
  static const std::set<std::string>* const kSecretKeys = new std::set<std::string>{
      "password",      "proxy_pwd",     "proxyPassword", "middle_ground_token", "middle_ground_auth_code",
      "register_token", "authCode",     "authToken",     "newPassWord",         "token",
      "verifyCode",    "sliderToken",   "signature",     "nonce",               "login_token",
      "refresh_token", "tmpKey",        "kro_token"};
  return kSecretKeys->count(key) != 0;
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

// Wipes every string at or below `value`: whatever sits under a secret key or
// a header is a credential throughout.
void WipeTree(Json::Value& value) {
  if (value.isObject()) {
    for (const std::string& key : value.getMemberNames()) {
      WipeTree(value[key]);
    }
  } else if (value.isArray()) {
    for (Json::Value& item : value) {
      WipeTree(item);
    }
  } else {
    WipeString(value);
  }
}

// The replaced value's characters would otherwise stay behind in the block the
// assignment frees.
void WipeAndMask(Json::Value& value) {
  WipeTree(value);
  value = kMask;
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
          WipeAndMask(member);
        }
      }
    }
  } else if (header.isArray()) {
    for (Json::Value& item : header) {
      if (item.isObject() || item.isArray()) {
        MaskHeader(item);
      } else {
        WipeAndMask(item);
      }
    }
  } else if (!header.isNull()) {
    WipeAndMask(header);
  }
}

void MaskValue(Json::Value& value) {
  if (value.isObject()) {
    for (const std::string& key : value.getMemberNames()) {
      Json::Value& member = value[key];
      if (key == "header") {
        MaskHeader(member);
      } else if (IsSecretKey(key) && !member.isNull()) {
        WipeAndMask(member);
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

void WipeSecretsIn(Json::Value& value) {
  if (value.isObject()) {
    for (const std::string& key : value.getMemberNames()) {
      Json::Value& member = value[key];
      if (key == "header" || IsSecretKey(key)) {
        WipeTree(member);
      } else {
        WipeSecretsIn(member);
      }
    }
  } else if (value.isArray()) {
    for (Json::Value& item : value) {
      WipeSecretsIn(item);
    }
  }
}

}  // namespace

Json::Value LoginLogicQorService::MaskedRequest(const Json::Value& request) {
  Json::Value copy = request;
  MaskValue(copy);
  return copy;
}

void LoginLogicQorService::WipeSecrets(Json::Value& request) { WipeSecretsIn(request); }
