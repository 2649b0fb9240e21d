// How the login record describes the client to the servers: fixed tables by
// client type (the platform number 0 to 11) and the collaboration-product flag.
// Every component asks the record, so the tables live here only.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "loginlogic_login_records.h"

namespace loginlogic {
namespace {

constexpr int32_t kClientTypeCount = 12;

// The texts of one client type; servers match them exactly, case included.
struct ClientIdentityRow {
  const char* terminalType;
  const char* sipUserAgent;
  const char* multiAppUserAgent;
  const char* gatewayUserAgent;
  const char* middleGroundUserAgent;
  const char* softwareTypeNuvlet;
  const char* softwareTypeOther;
};

// Indexed by client type: 0 Windows, 1 Mac, 2 Android phone, 3 iOS phone, 4 vision
// device, 5 Android pad, 6 iOS pad, 7 meeting board, 8 smart-rooms device,
// 9 OpenHarmony PC, 10 OpenHarmony phone, 11 OpenHarmony pad.
constexpr ClientIdentityRow kClientIdentityRows[kClientTypeCount] = {
    {"PC", "Nuvlet-desktop", "open-desktop", "Nuvlet-desktop", "Nuvlet-meeting", "Nuvlet-windows",
     "corvamund-windows"},
    {"PC", "Nuvlet-desktop", "open-desktop", "Nuvlet-desktop", "Nuvlet-mac", "Nuvlet-MAC", "corvamund-MAC"},
    {"Mobile", "Nuvlet-mobile", "open-mobile", "Nuvlet-Mobile", "", "Nuvlet-android", "corvamund-android"},
    {"Mobile", "Nuvlet-mobile", "open-mobile", "Nuvlet-Mobile", "", "Nuvlet-ios", "corvamund-ios"},
    {"TV", "zamvel-vision", "zamvel-vision", "zamvel-vision", "", "zamvel-vision", "zamvel-vision"},
    {"Pad", "Nuvlet-pad", "open-pad", "Ombrel Mobile Pad", "", "Nuvlet-pad-android", "corvamund-android"},
    {"Pad", "Nuvlet-pad", "open-pad", "Ombrel Mobile Pad", "", "Nuvlet-pad-ios", "corvamund-ios"},
    {"Rooms", "Nuvlet-desktop", "open-desktop", "Nuvlet-desktop (IWB)", "Nuvlet-board", "corvamund-windows",
     "corvamund-windows"},
    {"Rooms", "Nuvlet-rooms", "Nuvlet-rooms", "Nuvlet-rooms", "", "Nuvlet-smartrooms", "corvamund-smartrooms"},
    {"PC", "Nuvlet-desktop", "open-desktop", "Nuvlet-desktop", "", "Nuvlet-oh-pc", "corvamund-oh-pc"},
    {"Mobile", "Nuvlet-mobile", "open-mobile", "Nuvlet-Mobile", "", "Nuvlet-oh-mobile", "corvamund-oh-mobile"},
    {"Pad", "Nuvlet-pad", "open-pad", "Ombrel Mobile Pad", "", "Nuvlet-oh-mobile", "corvamund-oh-mobile"},
};

// Any number outside 0 to 11, negative ones included.
constexpr ClientIdentityRow kUnknownClientRow = {"Unknow",        "Nuvlet-desktop",    "Nuvlet-desktop",
                                                 "Nuvlet-Desktop", "",                  "corvamund-windows",
                                                 "corvamund-windows"};

const ClientIdentityRow& RowOf(int32_t clientType) {
  if (clientType < 0 || clientType >= kClientTypeCount) {
    return kUnknownClientRow;
  }
  return kClientIdentityRows[static_cast<std::size_t>(clientType)];
}

bool IsOneOf(int32_t clientType, std::initializer_list<int32_t> types) {
  for (int32_t type : types) {
    if (type == clientType) {
      return true;
    }
  }
  return false;
}

}  // namespace

LOGINLOGIC_E_CLIENTTYPE AuthorizeInfoEnhance::getClientType() const {
  return IsOneOf(clientType, {2, 3, 10}) ? LOGINLOGIC_E_CLIENTTYPE_MOBILE : LOGINLOGIC_E_CLIENTTYPE_PC;
}

int AuthorizeInfoEnhance::isMobile() const { return IsOneOf(clientType, {2, 3, 4, 5, 6, 10, 11}) ? 1 : 0; }

// A guest login never takes the middle-ground path.
int AuthorizeInfoEnhance::isMiddleGroundAuth() const {
  return (isAnonymous == 0 && isNuvlet && IsOneOf(clientType, {0, 1, 7})) ? 1 : 0;
}

int AuthorizeInfoEnhance::isNuvletPhoneOrPad() const {
  return (isAnonymous == 0 && isNuvlet && IsOneOf(clientType, {2, 3, 5, 6, 10, 11})) ? 1 : 0;
}

std::string AuthorizeInfoEnhance::getTerminalType() const { return RowOf(clientType).terminalType; }

// The SIP user agent is the same over every transport.
std::string AuthorizeInfoEnhance::getSipUserAgent(bool /*isSipTls*/) const { return RowOf(clientType).sipUserAgent; }

std::string AuthorizeInfoEnhance::getMultiAppLoginUserAgent() const { return RowOf(clientType).multiAppUserAgent; }

// Filled once: a value the host set, or the first derived one, stays even when
// the client type changes later.
std::string AuthorizeInfoEnhance::getKroUserAgent() {
  if (kroUserAgent.empty()) {
    kroUserAgent = RowOf(clientType).gatewayUserAgent;
  }
  return kroUserAgent;
}

std::string AuthorizeInfoEnhance::getMiddleGroundUserAgent() const {
  if (!isNuvlet) {
    return std::string();
  }
  return RowOf(clientType).middleGroundUserAgent;
}

std::string AuthorizeInfoEnhance::getSoftwareType() const {
  if (!cfgClientType.empty()) {
    return cfgClientType;
  }
  const ClientIdentityRow& row = RowOf(clientType);
  return isNuvlet ? row.softwareTypeNuvlet : row.softwareTypeOther;
}

}  // namespace loginlogic
