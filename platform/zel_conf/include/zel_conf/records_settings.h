// Records of the settings the login module hands to the conference module: the
// enterprise's resources, the user's one resource flag and the local-recording
// quality. Plain 32-bit little-endian fields, zero-filled by the sender; the
// layouts are the conference module's and are checked here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Part of the layout: the text starts at 16, and 16 + 512 puts supportWaitingRoom at 528.
constexpr std::size_t ZEL_CORP_SENSITIVE_WORD_LEN = 512;
// Slots of the per-level band widths: "90p", "180p", "360p", "720p", "1080p".
constexpr std::size_t ZEL_CORP_VIDEO_LEVEL_COUNT = 5;
// Seven 4-byte values run from 568 to 596, where enableShiMoDocsApplication begins.
constexpr std::size_t ZEL_CORP_RESOURCE_PARAM_COUNT = 7;

// Apart from the text, whose length is a multiple of four, the members are 32 bits wide, so no
// padding arises: 41 integers and 512 bytes of text make 676.
struct tagZelCorpResourceParam {
  uint32_t hasRecordPerm;
  uint32_t enablePstn;
  uint32_t enableAiConfRecord;
  uint32_t isSMSEnable;
  char sensitiveWord[ZEL_CORP_SENSITIVE_WORD_LEN];
  uint32_t supportWaitingRoom;
  uint32_t supportVad;
  uint32_t shareProgrameType;
  uint32_t barrageSwitch;
  uint32_t videoQuality;
  // A slot's position is its level, lowest first. The slot for "360p" has index 2 and lies at 548
  // + 2 * 4 = 556.
  uint32_t videoQualityBandWidth[ZEL_CORP_VIDEO_LEVEL_COUNT];
  int32_t resourceParams[ZEL_CORP_RESOURCE_PARAM_COUNT];
  uint32_t enableShiMoDocsApplication;
  // The reserved words hold their place in the layout. Without this one, confMode would move from
  // 604 to 600 and the fields behind it would follow.
  uint32_t reserved1;  // always 0
  uint32_t confMode;
  uint32_t corpExtFlag;
  uint32_t enableRequestAnnotation;
  uint32_t reserved2[2];  // always 0
  uint32_t enableArAssist;
  uint32_t rendermode;
  uint32_t reserved3;  // always 0
  uint32_t corpEnableDataconfRTN;
  uint32_t enableNewP2P;
  uint32_t supportMultiShare;
  uint32_t supportController;
  uint32_t enableProjection;
  uint32_t corpEnableSummary;
  uint32_t corpDisableConfSchedule;
  uint32_t corpDisableAddressBook;
  uint32_t supportCollaborateCapability;
  // The last field, at 672, closes the record at 676 bytes. Appending another changes the size and
  // fails the check below, so both sides must change together.
  uint32_t corpDisableRoomsRecord;
};

// The user's basic-call ability, widened.
struct tagZelUserResourceParam {
  uint32_t basicCallAbility;
};

// Both fields have the same type, so swapping them would leave the size at 8; only the offset
// check on presetParam would notice.
struct tagZelRecordQualityParam {
  int32_t crfParam;
  int32_t presetParam;
};

// The record is zero-filled and handed over as raw bytes, which is valid only while its members
// stay plain data.
static_assert(std::is_trivially_copyable<tagZelCorpResourceParam>::value, "a plain byte record");
static_assert(sizeof(tagZelCorpResourceParam) == 676, "tagZelCorpResourceParam");
static_assert(offsetof(tagZelCorpResourceParam, isSMSEnable) == 12, "isSMSEnable");
static_assert(offsetof(tagZelCorpResourceParam, sensitiveWord) == 16, "sensitiveWord");
static_assert(offsetof(tagZelCorpResourceParam, supportWaitingRoom) == 528, "supportWaitingRoom");
static_assert(offsetof(tagZelCorpResourceParam, videoQuality) == 544, "videoQuality");
static_assert(offsetof(tagZelCorpResourceParam, videoQualityBandWidth) == 548, "level slots");
static_assert(offsetof(tagZelCorpResourceParam, resourceParams) == 568, "resourceParams");
static_assert(offsetof(tagZelCorpResourceParam, enableShiMoDocsApplication) == 596, "enableShiMoDocsApplication");
static_assert(offsetof(tagZelCorpResourceParam, reserved1) == 600, "reserved at 600");
static_assert(offsetof(tagZelCorpResourceParam, confMode) == 604, "confMode");
static_assert(offsetof(tagZelCorpResourceParam, corpExtFlag) == 608, "corpExtFlag");
static_assert(offsetof(tagZelCorpResourceParam, enableRequestAnnotation) == 612, "enableRequestAnnotation");
static_assert(offsetof(tagZelCorpResourceParam, reserved2) == 616, "reserved at 616");
static_assert(offsetof(tagZelCorpResourceParam, enableArAssist) == 624, "enableArAssist");
static_assert(offsetof(tagZelCorpResourceParam, rendermode) == 628, "rendermode");
static_assert(offsetof(tagZelCorpResourceParam, reserved3) == 632, "reserved at 632");
static_assert(offsetof(tagZelCorpResourceParam, corpEnableDataconfRTN) == 636, "corpEnableDataconfRTN");
static_assert(offsetof(tagZelCorpResourceParam, corpDisableRoomsRecord) == 672, "corpDisableRoomsRecord");
static_assert(sizeof(tagZelUserResourceParam) == 4, "tagZelUserResourceParam");
static_assert(sizeof(tagZelRecordQualityParam) == 8, "tagZelRecordQualityParam");
static_assert(offsetof(tagZelRecordQualityParam, presetParam) == 4, "presetParam");
