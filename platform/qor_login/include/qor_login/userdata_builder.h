// Builds the engine's user data the way the engine hands it over with an
// authorisation or service-template result: one zeroed record with sites, media
// access nodes, probe addresses and corporate data, plus the arrays and texts it
// points to. Tests and the demo fill it, pass Record() to the module, or send it
// as an event with TakeEventBytes().
//
// Ownership follows the engine's: the texts, meeting-room records, configuration
// items and sensitive words stay the builder's and must outlive every reader; the
// band-width array comes from the shared allocator (MIRT_MemMallocS) and belongs to
// whoever holds the record pointing at it: the module frees it once it has read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform_common/wiped_bytes.h"
#include "qor_login/kro_records.h"

namespace qor_login_testing {

// Copies `text` with its terminator into a fixed field, as the engine's texts are
// laid out; false, with the field left empty, when it does not fit.
bool PutText(char* field, std::size_t capacity, const std::string& text);
template <std::size_t N>
bool PutText(char (&field)[N], const std::string& text) {
  return PutText(field, N, text);
}

class UserDataBuilder {
 public:
  UserDataBuilder();
  ~UserDataBuilder();
  UserDataBuilder(const UserDataBuilder&) = delete;
  UserDataBuilder& operator=(const UserDataBuilder&) = delete;

  // The record, writable: reading the corporate data releases the band-width array
  // through it. Every field may be set directly, counts included.
  tagLOGIN_S_KRO_USER_DATA* Record() { return record_.get(); }
  tagLOGIN_S_KRO_USER_DATA& Data() { return *record_; }

  // The next site of the fixed area, zeroed, with the site count raised; null once
  // all QOR_LOGIN_MAX_SITE_NUM sites are used.
  tagLOGIN_S_SITE_INFO* AddSite();
  // The next media access node of the site, with its count raised; null when full.
  static tagLOGIN_S_MEDIA_ACCESS_NODE* AddNode(tagLOGIN_S_SITE_INFO& site);
  // Fills the probe-address entry `index` of the site's fixed table of 64.
  static bool SetProbeAddress(tagLOGIN_S_SITE_INFO& site, std::size_t index, const std::string& nodeName,
                              const std::string& ipv4, const std::string& ipv6, uint16_t port);
  // Appends a relation-strategy name (an empty one too) and raises the count; false when full.
  static bool AddRelationStrategyName(tagLOGIN_S_SITE_INFO& site, const std::string& name);

  // Sensitive words of the enterprise; a missing word becomes a null pointer.
  void SetSensitiveWords(const std::vector<std::optional<std::string>>& words);
  // Named configuration items of the enterprise, in order.
  void SetConfigItems(const std::vector<std::pair<std::string, std::string>>& items);
  // The video-quality band widths in a block of the shared allocator; false when the
  // block cannot be had. A block set earlier and still held is released first.
  bool SetBandWidths(const std::vector<std::pair<std::string, int32_t>>& entries);
  // A new zeroed meeting-room record, counted; the reference holds until the next call.
  tagLOGIN_S_VMR_INFO& AddMeetingRoom();

  // The texts the record points to; each stays null until set.
  void SetQpaVqeParam(const std::string& text);
  void SetJwtToken(const std::string& text);
  void SetAppConfig(const std::string& text);

  // The record's bytes for an event. The band-width array travels with them, so the
  // builder stops owning it (its own pointer is cleared). The other pointers still
  // point into this builder: keep it alive until the event has been handled.
  platform_common::Bytes TakeEventBytes();

 private:
  static char* KeepText(std::unique_ptr<std::string>& slot, const std::string& text);
  void ReleaseBandWidths();

  std::unique_ptr<tagLOGIN_S_KRO_USER_DATA> record_;
  std::vector<tagLOGIN_S_VMR_INFO> meetingRooms_;
  std::vector<tagLOGIN_S_CORP_CONFIG_ITEM> configItems_;
  std::vector<std::string> sensitiveWordTexts_;
  std::vector<char*> sensitiveWordPointers_;
  std::unique_ptr<std::string> qpaVqeParam_;
  std::unique_ptr<std::string> jwtToken_;
  std::unique_ptr<std::string> appConfig_;
};

}  // namespace qor_login_testing
