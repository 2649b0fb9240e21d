// The host's upgrade, detection, upload, survey and pairing request records as
// the facade's parameters. Their numbered members pass on uninterpreted, in
// the order the records carry them.
#include <string>
#include <utility>

#include "LoginlogicDataConvert.h"

namespace loginlogic {

// The numeric members are converted to signed 32-bit without a range check, and the flag is true
// for any nonzero value. Neither the address nor the numbers are validated here, so a caller that
// needs limits must apply them itself.
DownloadUpgradeInfoParam LoginlogicDataConvert::DownloadUpgradeFrom(const ZELSDK::tagDownloadUpgradeInfo* in) {
  DownloadUpgradeInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.value1 = static_cast<int32_t>(in->value1);
  out.url = Text(in->url);
  out.text1 = Text(in->text1);
  out.flag1 = in->flag1 != 0;
  out.value2 = static_cast<int32_t>(in->value2);
  return out;
}

// Fills the caller's parameter instead of returning one, because the return value reports whether
// the count was acceptable. Both lists share that one count and are filled index by index, so
// entry i of the first belongs with entry i of the second.
bool LoginlogicDataConvert::DetectServerFrom(const ZELSDK::tagDetectServerInfo* in, LoginDetectServerParam& out) {
  if (in == nullptr) {
    // Null is not an error: the result is true and out stays as the caller passed it, so out
    // should arrive freshly constructed.
    return true;
  }
  // Tested before anything is written, since the count bounds the writes into the fixed arrays
  // below. With room for four servers, 4 is copied and 5 is refused with out untouched.
  if (in->count > LoginDetectServerParam::kMaxServers) {
    return false;
  }
  out.count = in->count;
  // A count of 0 skips the loop and still succeeds. Entries at or beyond the count keep what out
  // held before.
  for (uint32_t i = 0; i < in->count; ++i) {
    out.firstList[i].addressType = static_cast<int32_t>(in->firstList[i].addressType);
    out.firstList[i].address = Text(in->firstList[i].address);
    out.secondList[i].addressType = static_cast<int32_t>(in->secondList[i].addressType);
    out.secondList[i].address = Text(in->secondList[i].address);
  }
  return true;
}

// Nothing here depends on another field, so a blank text in the record simply becomes an empty
// string in the parameter.
QueryVersionInfoParam LoginlogicDataConvert::QueryVersionFrom(const ZELSDK::tagQueryVersionInfo* in) {
  QueryVersionInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.value1 = static_cast<int32_t>(in->value1);
  out.text1 = Text(in->text1);
  out.text2 = Text(in->text2);
  out.text3 = Text(in->text3);
  out.url = Text(in->url);
  out.value2 = static_cast<int32_t>(in->value2);
  return out;
}

RequestUploadInfoParam LoginlogicDataConvert::RequestUploadFrom(const ZELSDK::tagRequestUploadInfo* in) {
  RequestUploadInfoParam out;
  if (in == nullptr) {
    return out;
  }
  // The record's fields lie in another order than the members.
  out.value1 = static_cast<int32_t>(in->value1);
  out.text1 = Text(in->text1);
  out.text2 = Text(in->text2);
  out.text3 = Text(in->text3);
  out.flag1 = in->flag1 != 0;
  out.value2 = static_cast<int32_t>(in->value2);
  return out;
}

// Turns the host's pointer-and-count list of paths into a vector and derives the file count from
// that vector, so the two agree in the result.
CompressAndUploadInfoParam LoginlogicDataConvert::CompressAndUploadFrom(const ZELSDK::tagCompressAndUploadInfo* in) {
  CompressAndUploadInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.destPath = Text(in->destPath);
  out.productName = Text(in->productName);
  out.userName = Text(in->userName);
  out.corpName = Text(in->corpName);
  out.email = Text(in->email);
  out.phone = Text(in->phone);
  out.detailContent = Text(in->detailContent);
  // Space is reserved only when there is a list to read, although the loop below runs for the
  // count in either case.
  out.filePath.reserve(in->filePaths != nullptr ? in->count : 0);
  // A null list still yields one entry per counted file: a count of 3 gives three empty paths and
  // a fileCount of 3. With a list, an empty path keeps its slot, so positions match the host's.
  for (uint32_t i = 0; i < in->count; ++i) {
    out.filePath.push_back(in->filePaths != nullptr ? Text(in->filePaths[i]) : std::string());
  }
  // Taken from the vector's size after the loop, so it has to stay behind the last push_back.
  out.fileCount = static_cast<int32_t>(out.filePath.size());
  return out;
}

NssSurveyInfoParam LoginlogicDataConvert::NssSurveyFrom(const ZELSDK::tagNssSurveyInfo* in) {
  NssSurveyInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.confId = Text(in->confId);
  out.text1 = Text(in->text1);
  out.text2 = Text(in->text2);
  return out;
}

// value1 and value2 are assigned without a cast or a check, so the values the host set reach the
// service as they are.
RequestControllerSliderParam LoginlogicDataConvert::RequestControllerSliderFrom(
    const ZELSDK::tagRequestControllerSliderInfo* in) {
  RequestControllerSliderParam out;
  if (in == nullptr) {
    return out;
  }
  out.text1 = Text(in->text1);
  out.text2 = Text(in->text2);
  out.value1 = in->value1;
  out.value2 = in->value2;
  return out;
}

// Carries only the token and the two measurements. The texts given to RequestControllerSliderFrom
// are not repeated here.
CheckControllerSliderInfoParam LoginlogicDataConvert::CheckControllerSliderFrom(
    const ZELSDK::tagCheckControllerSliderInfo* in) {
  CheckControllerSliderInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.token = Text(in->token);
  out.pointX = in->pointX;
  out.slideTime = in->slideTime;
  return out;
}

// The flag is the one member that changes form: any nonzero value becomes true.
RequestPairParam LoginlogicDataConvert::RequestPairFrom(const ZELSDK::tagRequestPairInfo* in) {
  RequestPairParam out;
  if (in == nullptr) {
    return out;
  }
  out.text1 = Text(in->text1);
  out.value1 = in->value1;
  out.text2 = Text(in->text2);
  out.text3 = Text(in->text3);
  out.text4 = Text(in->text4);
  out.flag1 = in->flag1 != 0;
  return out;
}

// A null list gives an empty result whatever the count says, unlike CompressAndUploadFrom, which
// fills in empty entries. The list must hold at least count records.
ReportPairLinkParam LoginlogicDataConvert::ReportPairLinkFrom(const ZELSDK::tagReportPairLinkInfo* in) {
  ReportPairLinkParam out;
  if (in == nullptr || in->links == nullptr) {
    return out;
  }
  out.pairLinkList.reserve(in->count);
  for (uint32_t i = 0; i < in->count; ++i) {
    // Bound by reference, so the record with its fixed-size text fields is not copied on each
    // pass.
    const ZELSDK::tagPairLinkInfo& link = in->links[i];
    PairLinkParam entry;
    entry.text1 = Text(link.text1);
    entry.text2 = Text(link.text2);
    entry.text3 = Text(link.text3);
    entry.value1 = static_cast<int32_t>(link.value1);
    entry.value2 = static_cast<int32_t>(link.value2);
    // Moving hands the entry's three strings to the list; the entry is not used afterwards.
    out.pairLinkList.push_back(std::move(entry));
  }
  return out;
}

// The three texts keep their order and are copied even when blank; no check is made that they name
// an existing link.
UnbindPairLinkParam LoginlogicDataConvert::UnbindPairLinkFrom(const ZELSDK::tagUnbindPairLinkInfo* in) {
  UnbindPairLinkParam out;
  if (in == nullptr) {
    return out;
  }
  out.text1 = Text(in->text1);
  out.text2 = Text(in->text2);
  out.text3 = Text(in->text3);
  return out;
}

// Takes a reference and so has no null case; the caller must have a record before calling.
QueryCaCertVerionParam LoginlogicDataConvert::CaCertVersionFrom(const ZELSDK::tagCaCertVersionInfo& in) {
  QueryCaCertVerionParam out;
  out.value1 = static_cast<int32_t>(in.value1);
  out.text1 = Text(in.text1);
  out.text2 = Text(in.text2);
  return out;
}

}  // namespace loginlogic
