// The conference module's side of a guest join: entering, the anonymous login
// state, the offline link join, the quick join's login parameters, and the login
// engine's guest-join answers turned into the conference module's own records.
//
// The engine's records are read by offset through the bounded reader, over the
// length the engine's layout gives them; each conference record is zero-filled
// first and lives on this stack for the duration of the call.
#include <cstring>
#include <new>

#include "loginlogic_callconf.h"
#include "loginlogic_callconf_payload.h"
#include "loginlogic_log.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

namespace {

// Lengths of the engine's guest-join result records (the last field's end).
constexpr int32_t kEngineAuthResultLength = 1150;
// The second text starts at 512 and the record ends at 576, which leaves it 64 bytes.
constexpr int32_t kEngineCheckSliderResultLength = 576;
constexpr int32_t kEngineCascadingResultLength = 276;
// Set by the integer at 2524, the last field of the layout: 2524 + 4 = 2528.
constexpr int32_t kEngineGetConfInfoResultLength = 2528;
// The slider result: two image addresses with their lengths, then a value and
// two texts. The addresses are native pointers, so the layout follows the
// pointer width: the 32-bit one is the wire layout.
constexpr size_t kPointer = sizeof(void*);
constexpr size_t kSliderImage1 = 0;
// With 4-byte pointers the fields are packed: address 0, length 4, address 8, length 12, value 16,
// texts from 20. With 8-byte pointers the second address must start on a multiple of eight, so
// four unused bytes follow the first length: address 0, length 8, address 16, length 24, value 28,
// texts from 32.
constexpr size_t kSliderImage1Length = kPointer == 4 ? 4 : 8;
constexpr size_t kSliderImage2 = kPointer == 4 ? 8 : 16;
constexpr size_t kSliderImage2Length = kPointer == 4 ? 12 : 24;
constexpr size_t kSliderValue = kPointer == 4 ? 16 : 28;
constexpr size_t kSliderText1 = kPointer == 4 ? 20 : 32;
constexpr size_t kSliderText2 = kSliderText1 + 512;
// The second text is 64 bytes long, so the record ends at 20 + 512 + 64 = 596 with 4-byte pointers
// and at 32 + 512 + 64 = 608 with 8-byte ones.
constexpr int32_t kEngineSliderResultLength = static_cast<int32_t>(kSliderText2 + 64);

// The destination's size is used both as the width of the source field and as the room to write,
// so each conference field must be as wide as the engine's field it is read from.
template <size_t N>
int copyField(const ConfPayloadReader& record, size_t from, char (&to)[N]) {
  return record.copyTextTo(from, N, to, N);
}

// Copies the pointer out byte by byte, which avoids an unaligned read. Gives null when the record
// does not hold the bytes.
const unsigned char* pointerAt(const ConfPayloadReader& record, size_t offset) {
  const unsigned char* bytes = record.bytesAt(offset, kPointer);
  const unsigned char* address = nullptr;
  if (bytes != nullptr) {
    std::memcpy(&address, bytes, kPointer);
  }
  return address;
}

// A new zero-filled buffer one byte longer than `length` holding its bytes; null
// when it cannot be allocated.
unsigned char* copyImage(const unsigned char* source, uint32_t length) {
  // A zero length still gives a one-byte buffer, so null means only that the allocation failed.
  auto* copy = new (std::nothrow) unsigned char[static_cast<size_t>(length) + 1];
  if (copy == nullptr) {
    return nullptr;
  }
  std::memset(copy, 0, static_cast<size_t>(length) + 1);
  // A null source with a length leaves the buffer all zero, so the length passed on still matches
  // the memory behind it.
  if (source != nullptr && length > 0) {
    std::memcpy(copy, source, length);
  }
  return copy;
}

void logCopyErrors(int sum) {
  if (sum != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << sum;
  }
}

}  // namespace

int CallConfManager::enterAnonymouseConf(tagZelOneKeyEnterConfParam& param) {
  LOGIC_LOG_INFO << "[callconf] [anonymous] start!";
  return SdkPrivateCallConfManager::EnterAnonymouseConf(param);
}

int CallConfManager::notifyAnonymousLoginResult(tagCONFLOGIC_E_ANONYCONF_LOGIN_STATE state,
                                                tagZelAnonyLoginResult& result) {
  LOGIC_LOG_INFO << "[callconf] [anonymous] start!";
  return SdkPrivateCallConfManager::NotifyAnonymousLoginStatus(state, result);
}

int CallConfManager::joinOfflineLinkConf(tagZelLinkJoinConfInfo& info) {
  return SdkPrivateCallConfManager::JoinOfflineLinkConf(info);
}

int CallConfManager::ConfigServiceByQuickAnonymousJoinConf(tagZelLoginParam& param) {
  LOGIC_LOG_INFO << "[callconf] [anonymous] quick join config start!";
  // Logged before the call, so the parameters are on record even if the call does not return
  // normally.
  infoLogLoginParam(param);
  const int result = SdkPrivateCallConfManager::ConfigServiceByQuickAnonymousJoinConf(param);
  LOGIC_LOG_INFO << "[callconf] [anonymous] quick join config ret = " << result;
  return result;
}

// The conference module is told in either case: without an engine record it gets the code with an
// all-zero result, so whoever waits for the answer is not left waiting.
void CallConfManager::OnLoginAnonymousAuthConfResult(uint32_t code, const void* engineRecord) {
  tagZelAnonymousAuthResult result;
  std::memset(&result, 0, sizeof(result));
  if (engineRecord == nullptr) {
    LOGIC_LOG_ERR << "param error";
  } else {
    // The caller must pass a record of at least this length, since the pointer carries no size of
    // its own; the reader then keeps each read inside it.
    const ConfPayloadReader record(engineRecord, kEngineAuthResultLength);
    int sum = copyField(record, 0, result.text1);
    sum += copyField(record, 256, result.text2);
    sum += copyField(record, 384, result.text3);
    logCopyErrors(sum);
  }
  SdkPrivateCallConfManager::OnAnonymousAuthConfResult(code, result);
}

void CallConfManager::OnLoginAnonymousSendSmsResult(uint32_t code) {
  SdkPrivateCallConfManager::OnAnonymousSendSmsResult(code);
}

// Like the authentication answer, this passes the code on with an all-zero result when the engine
// gave no record.
void CallConfManager::OnLoginAnonymousCheckSliderResult(uint32_t code, const void* engineRecord) {
  tagZelAnonymousCheckSliderResult result;
  std::memset(&result, 0, sizeof(result));
  if (engineRecord == nullptr) {
    LOGIC_LOG_ERR << "param error";
  } else {
    const ConfPayloadReader record(engineRecord, kEngineCheckSliderResultLength);
    int sum = copyField(record, 0, result.text1);
    sum += copyField(record, 512, result.text2);
    logCopyErrors(sum);
  }
  SdkPrivateCallConfManager::OnAnonymousCheckSliderResult(code, result);
}

// The engine's record only points at the two images, so they are copied into buffers owned by this
// function, lent to the conference module for the call and freed afterwards. No return may be
// added between the copies and the deletes without freeing both.
void CallConfManager::OnLoginAnonymousGetSliderResult(uint32_t code, const void* engineRecord) {
  tagZelAnonymousGetSliderResult result;
  std::memset(&result, 0, sizeof(result));
  if (engineRecord == nullptr) {
    LOGIC_LOG_ERR << "param error";
    // The zeroed result has null images and zero lengths, so the code can be passed on without any
    // buffers.
    SdkPrivateCallConfManager::OnAnonymousGetSliderResult(code, result);
    return;
  }
  const ConfPayloadReader record(engineRecord, kEngineSliderResultLength);
  const uint32_t length1 = record.uint32At(kSliderImage1Length);
  const uint32_t length2 = record.uint32At(kSliderImage2Length);
  unsigned char* image1 = copyImage(pointerAt(record, kSliderImage1), length1);
  unsigned char* image2 = copyImage(pointerAt(record, kSliderImage2), length2);
  if (image1 == nullptr || image2 == nullptr) {
    LOGIC_LOG_ERR << "alloc memory error.";
    // Either copy may be the one that failed; delete[] on a null pointer does nothing, so both can
    // be released without a test.
    delete[] image1;
    delete[] image2;
    return;
  }
  result.image1 = image1;
  // The lengths are the engine's own and do not count the extra zero byte that copyImage adds.
  result.image1Length = length1;
  result.image2 = image2;
  result.image2Length = length2;
  result.value = record.uint32At(kSliderValue);
  int sum = copyField(record, kSliderText1, result.text1);
  sum += copyField(record, kSliderText2, result.text2);
  logCopyErrors(sum);
  SdkPrivateCallConfManager::OnAnonymousGetSliderResult(code, result);
  // The conference module reads the images during the call only.
  delete[] image1;
  delete[] image2;
}

// Copies a flat record field by field. The value and text numbers follow the conference structure
// and not the offsets, so check the offset when adding or moving a field.
void CallConfManager::OnLoginAnonymousGetConfInfoResult(uint32_t code, const void* engineRecord) {
  tagZelAnonymousGetConfInfoResultFromServer result;
  std::memset(&result, 0, sizeof(result));
  if (engineRecord == nullptr) {
    LOGIC_LOG_ERR << "param error";
  } else {
    const ConfPayloadReader record(engineRecord, kEngineGetConfInfoResultLength);
    int sum = copyField(record, 0, result.text1);
    sum += copyField(record, 128, result.text2);
    sum += copyField(record, 256, result.text3);
    sum += copyField(record, 512, result.text4);
    sum += copyField(record, 640, result.text5);
    sum += copyField(record, 896, result.text6);
    sum += copyField(record, 1024, result.text7);
    sum += copyField(record, 1280, result.text8);
    sum += copyField(record, 1536, result.text9);
    result.value1 = record.int32At(1792);
    sum += copyField(record, 1796, result.text10);
    sum += copyField(record, 1924, result.text11);
    sum += copyField(record, 2052, result.text12);
    // Three integers in a row at 2116, 2120 and 2124 end at 2128, where text13 starts.
    result.value2 = record.int32At(2116);
    result.value3 = record.int32At(2120);
    result.value4 = record.int32At(2124);
    result.value5 = record.int32At(2384);
    result.value6 = record.int32At(2388);
    // value7 is the record's last field, after text15, while value8 at 2392 lies before text14 at
    // 2396.
    result.value7 = record.int32At(2524);
    result.value8 = record.int32At(2392);
    sum += copyField(record, 2128, result.text13);
    sum += copyField(record, 2396, result.text14);
    sum += copyField(record, 2460, result.text15);
    logCopyErrors(sum);
  }
  SdkPrivateCallConfManager::OnAnonymousGetConfInfoResult(code, result);
}

// Unlike the other answers, a missing record is not passed on: the conference module gets no call
// and the code goes no further.
void CallConfManager::OnLoginJoinCascadingConfResult(uint32_t code, const void* engineRecord) {
  if (engineRecord == nullptr) {
    LOGIC_LOG_ERR << "param error";
    return;
  }
  tagZelJoinCascadingConfResult result;
  std::memset(&result, 0, sizeof(result));
  const ConfPayloadReader record(engineRecord, kEngineCascadingResultLength);
  // The value comes first, and the texts follow at 4, 68, 132 and 148. With the record's end at
  // 276, that gives them 64, 64, 16 and 128 bytes.
  result.value = record.int32At(0);
  int sum = copyField(record, 4, result.text1);
  sum += copyField(record, 68, result.text2);
  sum += copyField(record, 132, result.text3);
  sum += copyField(record, 148, result.text4);
  logCopyErrors(sum);
  SdkPrivateCallConfManager::OnJoinCascadingConfResult(code, result);
}

void CallConfManager::JoinConfActionNotify(const std::string& text) {
  SdkPrivateCallConfManager::JoinConfActionNotify(text);
}

}  // namespace loginlogic
