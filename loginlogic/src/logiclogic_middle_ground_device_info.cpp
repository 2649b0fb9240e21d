// The device-identity list that every middle-ground request carries: the
// hardware address of each network adapter, the processor identification and
// the machine GUID. Each value identifies the machine, so it is logged masked.
#include <cstdint>
#include <cstdio>
#include <string>

#include "logiclogic_middle_ground_request.h"
#include "loginlogic_log.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "win32compat/identity.h"

namespace loginlogic {

namespace {

// One adapter record of the 32-bit peer: enough for the usual single adapter,
// and the query reports the size it needs when there are more.
constexpr uint32_t kFirstAdapterBufferBytes = 648;
constexpr size_t kMachineGuidBufferBytes = 1024;
constexpr int kFilterIdentity = 0;

void appendDevice(Json::Value& list, const char* type, const std::string& value) {
  Json::Value element(Json::objectValue);
  element["deviceType"] = type;
  element["deviceValue"] = value;
  list.append(element);
}

void appendAdapters(Json::Value& list) {
  uint32_t size = kFirstAdapterBufferBytes;
  auto* buffer = static_cast<Win32AdapterInfo*>(MIRT_MemMallocS(size));
  uint32_t rs = buffer != nullptr ? GetAdaptersInfo(buffer, &size) : WIN32COMPAT_ERROR_BUFFER_OVERFLOW;
  if (rs == WIN32COMPAT_ERROR_BUFFER_OVERFLOW) {
    if (buffer != nullptr) MIRT_MemFreeD(buffer, __LINE__, __FILE__);
    buffer = size > 0 ? static_cast<Win32AdapterInfo*>(MIRT_MemMallocS(size)) : nullptr;
    rs = buffer != nullptr ? GetAdaptersInfo(buffer, &size) : WIN32COMPAT_ERROR_BUFFER_OVERFLOW;
  }
  LOGIC_LOG_INFO << "rs = " << rs << ", ulOutBufLen = " << size;
  if (rs == WIN32COMPAT_NO_ERROR) {
    for (const Win32AdapterInfo* adapter = buffer; adapter != nullptr; adapter = adapter->Next) {
      char text[32] = {0};
      sprintf_s(text, sizeof(text), "%.2X-%.2X-%.2X-%.2X-%.2X-%.2X", adapter->Address[0], adapter->Address[1],
                adapter->Address[2], adapter->Address[3], adapter->Address[4], adapter->Address[5]);
      appendDevice(list, "MAC", text);
      LOGIC_LOG_INFO << "MAC = " << LogStream::FilterWord(text, kFilterIdentity);
    }
  }
  if (buffer != nullptr) MIRT_MemFreeD(buffer, __LINE__, __FILE__);
}

void appendCpuId(Json::Value& list) {
  const std::string text = win32compat::CpuIdText();
  appendDevice(list, "CPUID", text);
  LOGIC_LOG_INFO << "CPUID = " << LogStream::FilterWord(text, kFilterIdentity);
}

void appendMachineGuid(Json::Value& list) {
  char guid[kMachineGuidBufferBytes];
  memset_s(guid, sizeof(guid), 0, sizeof(guid));
  if (win32compat::ReadMachineGuid(guid, sizeof(guid)) != WIN32COMPAT_NO_ERROR) {
    LOGIC_LOG_WARN << "MachineGuid cannot be read, no GUID element";
    return;
  }
  const std::string text(guid, strnlen(guid, sizeof(guid)));
  appendDevice(list, "GUID", text);
  LOGIC_LOG_INFO << "GUID = " << LogStream::FilterWord(text, kFilterIdentity);
}

}  // namespace

int LoginMiddleGroundRequest::getDeviceInfo(Json::Value& body) {
  Json::Value list(Json::arrayValue);
  appendAdapters(list);
  appendCpuId(list);
  appendMachineGuid(list);
  body["deviceInfo"] = list;
  return 0;
}

}  // namespace loginlogic
