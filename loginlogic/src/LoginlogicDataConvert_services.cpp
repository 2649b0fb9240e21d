// The host's upgrade, detection, upload, survey and pairing request records as
// the facade's parameters. Their numbered members pass on uninterpreted, in
// the order the records carry them.
#include <string>
#include <utility>

#include "LoginlogicDataConvert.h"

namespace loginlogic {

namespace {

template <std::size_t N>
std::string text(const char (&field)[N]) {
  return LoginlogicDataConvert::Text(field);
}

}  // namespace

DownloadUpgradeInfoParam LoginlogicDataConvert::DownloadUpgradeFrom(const ZELSDK::tagDownloadUpgradeInfo* in) {
  DownloadUpgradeInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.value1 = static_cast<int32_t>(in->value1);
  out.url = text(in->url);
  out.text1 = text(in->text1);
  out.flag1 = in->flag1 != 0;
  out.value2 = static_cast<int32_t>(in->value2);
  return out;
}

bool LoginlogicDataConvert::DetectServerFrom(const ZELSDK::tagDetectServerInfo* in, LoginDetectServerParam& out) {
  if (in == nullptr) {
    return true;
  }
  if (in->count > LoginDetectServerParam::kMaxServers) {
    return false;
  }
  out.count = in->count;
  for (uint32_t i = 0; i < in->count; ++i) {
    out.firstList[i].addressType = static_cast<int32_t>(in->firstList[i].addressType);
    out.firstList[i].address = text(in->firstList[i].address);
    out.secondList[i].addressType = static_cast<int32_t>(in->secondList[i].addressType);
    out.secondList[i].address = text(in->secondList[i].address);
  }
  return true;
}

QueryVersionInfoParam LoginlogicDataConvert::QueryVersionFrom(const ZELSDK::tagQueryVersionInfo* in) {
  QueryVersionInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.value1 = static_cast<int32_t>(in->value1);
  out.text1 = text(in->text1);
  out.text2 = text(in->text2);
  out.text3 = text(in->text3);
  out.url = text(in->url);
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
  out.text1 = text(in->text1);
  out.text2 = text(in->text2);
  out.text3 = text(in->text3);
  out.flag1 = in->flag1 != 0;
  out.value2 = static_cast<int32_t>(in->value2);
  return out;
}

CompressAndUploadInfoParam LoginlogicDataConvert::CompressAndUploadFrom(const ZELSDK::tagCompressAndUploadInfo* in) {
  CompressAndUploadInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.destPath = text(in->destPath);
  out.productName = text(in->productName);
  out.userName = text(in->userName);
  out.corpName = text(in->corpName);
  out.email = text(in->email);
  out.phone = text(in->phone);
  out.detailContent = text(in->detailContent);
  out.filePath.reserve(in->filePaths != nullptr ? in->count : 0);
  for (uint32_t i = 0; i < in->count; ++i) {
    out.filePath.push_back(in->filePaths != nullptr ? text(in->filePaths[i]) : std::string());
  }
  out.fileCount = static_cast<int32_t>(out.filePath.size());
  return out;
}

NssSurveyInfoParam LoginlogicDataConvert::NssSurveyFrom(const ZELSDK::tagNssSurveyInfo* in) {
  NssSurveyInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.confId = text(in->confId);
  out.text1 = text(in->text1);
  out.text2 = text(in->text2);
  return out;
}

RequestControllerSliderParam LoginlogicDataConvert::RequestControllerSliderFrom(
    const ZELSDK::tagRequestControllerSliderInfo* in) {
  RequestControllerSliderParam out;
  if (in == nullptr) {
    return out;
  }
  out.text1 = text(in->text1);
  out.text2 = text(in->text2);
  out.value1 = in->value1;
  out.value2 = in->value2;
  return out;
}

CheckControllerSliderInfoParam LoginlogicDataConvert::CheckControllerSliderFrom(
    const ZELSDK::tagCheckControllerSliderInfo* in) {
  CheckControllerSliderInfoParam out;
  if (in == nullptr) {
    return out;
  }
  out.token = text(in->token);
  out.pointX = in->pointX;
  out.slideTime = in->slideTime;
  return out;
}

RequestPairParam LoginlogicDataConvert::RequestPairFrom(const ZELSDK::tagRequestPairInfo* in) {
  RequestPairParam out;
  if (in == nullptr) {
    return out;
  }
  out.text1 = text(in->text1);
  out.value1 = in->value1;
  out.text2 = text(in->text2);
  out.text3 = text(in->text3);
  out.text4 = text(in->text4);
  out.flag1 = in->flag1 != 0;
  return out;
}

ReportPairLinkParam LoginlogicDataConvert::ReportPairLinkFrom(const ZELSDK::tagReportPairLinkInfo* in) {
  ReportPairLinkParam out;
  if (in == nullptr || in->links == nullptr) {
    return out;
  }
  out.pairLinkList.reserve(in->count);
  for (uint32_t i = 0; i < in->count; ++i) {
    const ZELSDK::tagPairLinkInfo& link = in->links[i];
    PairLinkParam entry;
    entry.text1 = text(link.text1);
    entry.text2 = text(link.text2);
    entry.text3 = text(link.text3);
    entry.value1 = static_cast<int32_t>(link.value1);
    entry.value2 = static_cast<int32_t>(link.value2);
    out.pairLinkList.push_back(std::move(entry));
  }
  return out;
}

UnbindPairLinkParam LoginlogicDataConvert::UnbindPairLinkFrom(const ZELSDK::tagUnbindPairLinkInfo* in) {
  UnbindPairLinkParam out;
  if (in == nullptr) {
    return out;
  }
  out.text1 = text(in->text1);
  out.text2 = text(in->text2);
  out.text3 = text(in->text3);
  return out;
}

QueryCaCertVerionParam LoginlogicDataConvert::CaCertVersionFrom(const ZELSDK::tagCaCertVersionInfo& in) {
  QueryCaCertVerionParam out;
  out.value1 = static_cast<int32_t>(in.value1);
  out.text1 = text(in.text1);
  out.text2 = text(in.text2);
  return out;
}

}  // namespace loginlogic
