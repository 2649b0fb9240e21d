// Builds the engine's event records that point at buffers, the way the engine
// hands them over: a zeroed record plus what it points to. Tests and the demo fill
// it, then send TakeEventBytes() as the event's record.
//
// Ownership follows the engine's. Texts and arrays that the engine keeps (images,
// lists, audit entries, the pairing data) stay the builder's and must outlive the
// event. Buffers that the module frees (the server-data JSON, the applicant array)
// come from the shared allocator (MIRT_MemMallocS) and travel with the bytes: once
// taken, the builder forgets them; a builder that never handed them over frees them.
// Everything the builder held is wiped before it is freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform_common/wiped_bytes.h"
#include "qor_login/event_records.h"
#include "qor_login/userdata_builder.h"  // PutText for the fixed texts

namespace qor_login_testing {

// Zeroes `size` bytes in a way the compiler keeps (records hold tokens and passwords).
void WipeBytes(void* data, std::size_t size);

// A record that is one text: its characters and the terminator.
platform_common::Bytes TextEventBytes(const std::string& text);

// A record that is an array of fixed-size items (the user-configuration items, the
// user-information entries), in order.
template <class Item>
platform_common::Bytes ArrayEventBytes(const std::vector<Item>& items) {
  return platform_common::CopyBytes(items.data(), items.size() * sizeof(Item));
}

// What a built record points to.
class PointedBuffers {
 public:
  PointedBuffers() = default;
  ~PointedBuffers();
  PointedBuffers(const PointedBuffers&) = delete;
  PointedBuffers& operator=(const PointedBuffers&) = delete;

  // A copy of `text` with its terminator that stays put until the builder dies.
  char* KeepText(const std::string& text);
  // A zeroed block that stays put until the builder dies.
  void* KeepBlock(std::size_t bytes);

  // A zeroed block of the shared allocator for `count` items, stored in `slot`; a
  // block an earlier call stored in the same slot, and still held, is released
  // first. Null (and the slot null) when the block cannot be had.
  template <class T>
  T* HandOver(T*& slot, std::size_t count) {
    return static_cast<T*>(
        HandOverBlock(&slot, count * sizeof(T), [&slot](void* block) { slot = static_cast<T*>(block); }));
  }
  // The record's bytes have been taken with the blocks: their slots in the
  // builder's record are cleared and the builder no longer frees the blocks.
  void ForgetHandedOver();

 private:
  struct HandedOver {
    const void* slot;
    void* block;
    std::size_t bytes;
    std::function<void(void*)> setSlot;
  };
  void* HandOverBlock(const void* slot, std::size_t bytes, std::function<void(void*)> setSlot);
  static void Release(HandedOver& handedOver);

  std::vector<std::unique_ptr<platform_common::Bytes>> kept_;
  std::vector<HandedOver> handedOver_;
};

// A zeroed record on the heap with the buffers it points to.
template <class RecordType>
class EventRecordBuilder {
 public:
  EventRecordBuilder() : record_(new RecordType()) {}
  // The buffers go first (declared last), while the record whose slots they clear lives.
  virtual ~EventRecordBuilder() { WipeBytes(record_.get(), sizeof(RecordType)); }
  EventRecordBuilder(const EventRecordBuilder&) = delete;
  EventRecordBuilder& operator=(const EventRecordBuilder&) = delete;

  // Every field may be set directly, counts and pointers included.
  RecordType& Data() { return *record_; }
  RecordType* Record() { return record_.get(); }
  // For fields no setter covers: a text the engine keeps for the event's lifetime.
  char* KeepText(const std::string& text) { return buffers_.KeepText(text); }

  // The record's bytes for an event; handed-over blocks travel with them.
  platform_common::Bytes TakeEventBytes() {
    platform_common::Bytes bytes = platform_common::CopyBytes(record_.get(), sizeof(RecordType));
    buffers_.ForgetHandedOver();
    return bytes;
  }

 protected:
  PointedBuffers& Buffers() { return buffers_; }

 private:
  std::unique_ptr<RecordType> record_;
  PointedBuffers buffers_;
};

// QOR_LOGIN_EVT_REG_REQUEST_SLIDER_RESULT.
class SliderResultBuilder : public EventRecordBuilder<tagLOGIN_S_REQUEST_SLIDER_RESULT> {
 public:
  // The two images as the engine's texts; a missing one stays a null pointer.
  void SetImages(const std::optional<std::string>& shadowImage, const std::optional<std::string>& cutImage);
};

// QOR_LOGIN_EVT_REQUEST_CONTROLLER_SLIDER_RESULT.
class ControllerSliderResultBuilder : public EventRecordBuilder<tagLOGIN_S_CONTROLLER_SLIDER_RESULT> {
 public:
  // The second and third texts, which the record points to; a missing one stays null.
  void SetPointedTexts(const std::optional<std::string>& text2, const std::optional<std::string>& text3);
};

// QOR_LOGIN_EVT_GET_DEVICE_INFO_RESULT.
class DeviceInfoBuilder : public EventRecordBuilder<tagLOGIN_S_DEVICE_INFO_RESULT> {
 public:
  // The list in order, with its count; an empty list leaves the pointer null.
  void SetList(const std::vector<std::string>& texts);
};

// QOR_LOGIN_EVT_QUERY_VERSION_RESULT.
class VersionInfoBuilder : public EventRecordBuilder<tagLOGIN_S_VERSION_INFO_RESULT> {
 public:
  // The list of 512-byte texts in order, with its count; an empty list leaves the
  // pointer null. False when a text does not fit (that entry stays empty).
  bool SetList(const std::vector<std::string>& texts);
};

// QOR_LOGIN_EVT_KRO_QUERY_CORP_APPLICANT_LIST_RESULT.
class CorpApplicantListBuilder : public EventRecordBuilder<tagLOGIN_S_CORP_APPLICANT_LIST> {
 public:
  // `count` zeroed applicants in a block of the shared allocator, for the caller to
  // fill; the count is set. Count 0 still gives a block, as the engine does. Null
  // when the block cannot be had.
  tagLOGIN_S_CORP_APPLICANT* SetApplicants(std::size_t count);
};

// QOR_LOGIN_EVT_LIST_IMAGE_AUDIT_STATUS_RESULT.
class AuditStatusListBuilder : public EventRecordBuilder<tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST> {
 public:
  // `count` zeroed entries that the engine keeps, for the caller to fill; the count
  // is set; count 0 leaves the pointer null.
  tagLOGIN_S_IMAGE_AUDIT_STATUS* SetEntries(std::size_t count);
};

// QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY.
class ServerDataJsonBuilder : public EventRecordBuilder<tagLOGIN_S_SERVER_DATA_JSON_NOTIFY> {
 public:
  // The JSON text in a block of the shared allocator, which the module frees. False
  // when the block cannot be had.
  bool SetJson(const std::string& json);
};

// QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT.
class OfflinePairBuilder : public EventRecordBuilder<tagLOGIN_S_OFFLINE_PAIR_RESULT> {
 public:
  // The pairing data text the record points to; a missing one stays a null pointer.
  void SetPairData(const std::optional<std::string>& pairData);
};

}  // namespace qor_login_testing
