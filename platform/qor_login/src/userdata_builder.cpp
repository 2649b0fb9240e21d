/*
 * Assembles a login user-data record whose fixed-size lists live inside the record and whose
 * variable-size parts hang off it by pointer. The setters keep most of that outside storage in the
 * builder's own members and store the addresses in the record. TakeEventBytes then copies only the
 * record itself, so the builder must stay alive and unchanged while those bytes are read. The
 * bandwidth block is the exception: it comes from the MIRT allocator and leaves the builder's
 * ownership when the bytes are taken.
 */
#include "qor_login/userdata_builder.h"

#include <cstring>

#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"

namespace qor_login_testing {

// The terminator counts towards the capacity, so a field of 8 takes at most 7 characters. A longer
// text is refused with false and leaves the field empty, not cut.
bool PutText(char* field, std::size_t capacity, const std::string& text) {
  return strcpy_s(field, capacity, text.c_str()) == 0;
}

UserDataBuilder::UserDataBuilder() : record_(new tagLOGIN_S_KRO_USER_DATA()) {}

UserDataBuilder::~UserDataBuilder() {
  // This must come before the wipe, which would zero the only pointer to the block and leak it.
  // After TakeEventBytes the pointer is already null, so a block that was handed over is not freed
  // here.
  ReleaseBandWidths();
  // The record and the meeting rooms carry tokens and passwords.
  memset_s(record_.get(), sizeof(*record_), 0, sizeof(*record_));
  for (tagLOGIN_S_VMR_INFO& room : meetingRooms_) {
    memset_s(&room, sizeof(room), 0, sizeof(room));
  }
}

tagLOGIN_S_SITE_INFO* UserDataBuilder::AddSite() {
  int32_t& count = record_->siteNum;
  // A test may have set a negative count on purpose; the next add starts again from slot 0 instead
  // of indexing before the array.
  if (count < 0) {
    count = 0;
  }
  if (count >= QOR_LOGIN_MAX_SITE_NUM) {
    return nullptr;
  }
  // The pointer leads into the record's own array, so it stays valid as further sites are added,
  // for as long as the builder keeps the record.
  tagLOGIN_S_SITE_INFO* site = &record_->sites[count++];
  memset_s(site, sizeof(*site), 0, sizeof(*site));
  return site;
}

tagLOGIN_S_MEDIA_ACCESS_NODE* UserDataBuilder::AddNode(tagLOGIN_S_SITE_INFO& site) {
  int32_t& count = site.mediaAccessNodeNum;
  if (count < 0) {
    count = 0;
  }
  if (count >= QOR_LOGIN_MAX_MEDIA_NODE_NUM) {
    return nullptr;
  }
  tagLOGIN_S_MEDIA_ACCESS_NODE* node = &site.mediaAccessNodes[count++];
  memset_s(node, sizeof(*node), 0, sizeof(*node));
  return node;
}

bool UserDataBuilder::SetProbeAddress(tagLOGIN_S_SITE_INFO& site, std::size_t index, const std::string& nodeName,
                                      const std::string& ipv4, const std::string& ipv6, uint16_t port) {
  if (index >= QOR_LOGIN_OPT_DETECT_ADDR_NUM) {
    return false;
  }
  tagLOGIN_S_OPT_DETECT_ADDR& entry = site.optDetectAddrs[index];
  entry.port = port;
  // The three results are stored first so that each text is attempted; chaining the calls with &&
  // would skip the later fields after the first one that does not fit.
  const bool nameFits = PutText(entry.nodeName, nodeName);
  const bool ipv4Fits = PutText(entry.ipv4Addr, ipv4);
  const bool ipv6Fits = PutText(entry.ipv6Addr, ipv6);
  return nameFits && ipv4Fits && ipv6Fits;
}

bool UserDataBuilder::AddRelationStrategyName(tagLOGIN_S_SITE_INFO& site, const std::string& name) {
  int32_t& count = site.relationStrategyNum;
  if (count < 0) {
    count = 0;
  }
  if (count >= QOR_LOGIN_MAX_RELATION_STRATEGY_NUM) {
    return false;
  }
  // The slot is counted before the copy, so false for a name that is too long still uses up an
  // entry, while false for a full list changes nothing.
  return PutText(site.relationStrategyNames[count++], name);
}

void UserDataBuilder::SetSensitiveWords(const std::vector<std::optional<std::string>>& words) {
  sensitiveWordTexts_.clear();
  sensitiveWordTexts_.reserve(words.size());
  for (const auto& word : words) {
    // A missing word gets an empty placeholder to keep the indexes aligned. For "a", none, "b" the
    // count is 3 and the middle pointer is null, which differs from a pointer to an empty text.
    sensitiveWordTexts_.push_back(word.value_or(std::string()));
  }
  // Pointers only once the texts no longer move.
  sensitiveWordPointers_.assign(words.size(), nullptr);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i]) {
      sensitiveWordPointers_[i] = sensitiveWordTexts_[i].data();
    }
  }
  tagLOGIN_S_CORP_CONFIG& corp = record_->corpConfig;
  corp.sensitiveWordNum = static_cast<int32_t>(words.size());
  corp.sensitiveWords = sensitiveWordPointers_.empty() ? nullptr : sensitiveWordPointers_.data();
}

void UserDataBuilder::SetConfigItems(const std::vector<std::pair<std::string, std::string>>& items) {
  configItems_.assign(items.size(), tagLOGIN_S_CORP_CONFIG_ITEM());
  for (std::size_t i = 0; i < items.size(); ++i) {
    PutText(configItems_[i].name, items[i].first);
    PutText(configItems_[i].value, items[i].second);
  }
  tagLOGIN_S_CORP_CONFIG& corp = record_->corpConfig;
  corp.configItemNum = static_cast<int32_t>(items.size());
  corp.configItems = configItems_.empty() ? nullptr : configItems_.data();
}

bool UserDataBuilder::SetBandWidths(const std::vector<std::pair<std::string, int32_t>>& entries) {
  ReleaseBandWidths();
  const std::size_t bytes = entries.size() * sizeof(tagLOGIN_S_VIDEO_QUALITY_BANDWIDTH);
  // The block has to come from this allocator because ReleaseBandWidths frees it with the matching
  // MIRT call.
  auto* block = static_cast<tagLOGIN_S_VIDEO_QUALITY_BANDWIDTH*>(MIRT_MemMallocS(bytes));
  if (block == nullptr) {
    return false;
  }
  memset_s(block, bytes, 0, bytes);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PutText(block[i].name, entries[i].first);
    block[i].value = entries[i].second;
  }
  tagLOGIN_S_CORP_CONFIG& corp = record_->corpConfig;
  corp.videoQualityBandWidthNum = static_cast<int32_t>(entries.size());
  corp.videoQualityBandWidths = block;
  return true;
}

// Growing the list may move the rooms, so the record's pointer is refreshed on each call. A
// reference returned earlier may no longer be valid; fill one room before adding the next.
tagLOGIN_S_VMR_INFO& UserDataBuilder::AddMeetingRoom() {
  meetingRooms_.emplace_back();
  record_->vmrNum = static_cast<int32_t>(meetingRooms_.size());
  record_->vmrList = meetingRooms_.data();
  return meetingRooms_.back();
}

// Replacing the slot frees the earlier text, so the pointer from a previous call is dead and the
// caller has to store the new one in the record.
char* UserDataBuilder::KeepText(std::unique_ptr<std::string>& slot, const std::string& text) {
  slot = std::make_unique<std::string>(text);
  return slot->data();
}

void UserDataBuilder::SetQpaVqeParam(const std::string& text) { record_->qpaVqeParam = KeepText(qpaVqeParam_, text); }

void UserDataBuilder::SetJwtToken(const std::string& text) { record_->jwtToken = KeepText(jwtToken_, text); }

void UserDataBuilder::SetAppConfig(const std::string& text) { record_->appConfig = KeepText(appConfig_, text); }

platform_common::Bytes UserDataBuilder::TakeEventBytes() {
  platform_common::Bytes bytes = platform_common::CopyBytes(record_.get(), sizeof(*record_));
  // The copied bytes now hold the only pointer to the block, and clearing it here keeps the
  // builder from freeing it too. Taking bytes again without a new SetBandWidths call copies a null
  // pointer.
  record_->corpConfig.videoQualityBandWidths = nullptr;
  return bytes;
}

void UserDataBuilder::ReleaseBandWidths() {
  void* block = record_->corpConfig.videoQualityBandWidths;
  // The free call clears only this local pointer, so the record's field is reset separately;
  // otherwise a second release would free the same block again.
  MIRT_MemFreeSetNullD(&block, __LINE__, __FILE__);
  record_->corpConfig.videoQualityBandWidths = nullptr;
}

}  // namespace qor_login_testing
