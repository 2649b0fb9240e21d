/*
 * Assembles event records and manages the memory behind their pointer fields. The record builders
 * fill Data() and get pointed-to memory from a PointedBuffers, which deals in two kinds. Kept
 * blocks live as long as the PointedBuffers that made them. Handed-over blocks come from the MIRT
 * allocator and are wiped and freed by the destructor, unless ForgetHandedOver has let go of them
 * first.
 */
#include "qor_login/event_builders.h"

#include <utility>

#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"

namespace qor_login_testing {

// Uses memset_s because a plain memset on memory that is about to be freed may be optimized away.
void WipeBytes(void* data, std::size_t size) {
  if (data != nullptr && size != 0) {
    memset_s(data, size, 0, size);
  }
}

// The extra byte takes in the terminator: "abc" gives four bytes and an empty text gives one.
platform_common::Bytes TextEventBytes(const std::string& text) {
  return platform_common::CopyBytes(text.c_str(), text.size() + 1);
}

// ---- PointedBuffers ----------------------------------------------------------------------

PointedBuffers::~PointedBuffers() {
  for (HandedOver& handedOver : handedOver_) {
    Release(handedOver);
  }
}

// Each text has its own heap object, so when kept_ grows only the owning pointers move and texts
// returned earlier stay where they are.
char* PointedBuffers::KeepText(const std::string& text) {
  kept_.push_back(std::make_unique<platform_common::Bytes>(text.c_str(), text.c_str() + text.size() + 1));
  return reinterpret_cast<char*>(kept_.back()->data());
}

void* PointedBuffers::KeepBlock(std::size_t bytes) {
  kept_.push_back(std::make_unique<platform_common::Bytes>(bytes, 0));
  return kept_.back()->data();
}

// A slot owns at most one block: a second call for the same slot frees the first block before
// allocating. The slot is set even when allocation fails, so it then reads null.
void* PointedBuffers::HandOverBlock(const void* slot, std::size_t bytes, std::function<void(void*)> setSlot) {
  for (auto it = handedOver_.begin(); it != handedOver_.end(); ++it) {
    if (it->slot == slot) {
      Release(*it);
      handedOver_.erase(it);
      break;
    }
  }
  void* block = MIRT_MemMallocS(bytes);
  setSlot(block);
  if (block == nullptr) {
    return nullptr;
  }
  WipeBytes(block, bytes);
  handedOver_.push_back({slot, block, bytes, std::move(setSlot)});
  return block;
}

// Gives up the blocks without freeing them. Copy the record's bytes before this call, because
// afterwards its slots are null.
void PointedBuffers::ForgetHandedOver() {
  for (HandedOver& handedOver : handedOver_) {
    handedOver.setSlot(nullptr);
  }
  handedOver_.clear();
}

// The wipe has to come before the free. setSlot also runs from the destructor, so whatever it
// writes to must outlive this object.
void PointedBuffers::Release(HandedOver& handedOver) {
  WipeBytes(handedOver.block, handedOver.bytes);
  MIRT_MemFreeSetNullD(&handedOver.block, __LINE__, __FILE__);
  handedOver.setSlot(nullptr);
}

// ---- the records' builders ------------------------------------------------------------------

namespace {

// An absent text becomes a null pointer, while a present but empty one points to a lone
// terminator.
char* KeepOptionalText(PointedBuffers& buffers, const std::optional<std::string>& text) {
  return text ? buffers.KeepText(*text) : nullptr;
}

}  // namespace

void SliderResultBuilder::SetImages(const std::optional<std::string>& shadowImage,
                                    const std::optional<std::string>& cutImage) {
  Data().shadowImage = KeepOptionalText(Buffers(), shadowImage);
  Data().cutImage = KeepOptionalText(Buffers(), cutImage);
}

void ControllerSliderResultBuilder::SetPointedTexts(const std::optional<std::string>& text2,
                                                    const std::optional<std::string>& text3) {
  Data().text2 = KeepOptionalText(Buffers(), text2);
  Data().text3 = KeepOptionalText(Buffers(), text3);
}

void DeviceInfoBuilder::SetList(const std::vector<std::string>& texts) {
  Data().count = static_cast<int32_t>(texts.size());
  if (texts.empty()) {
    Data().list = nullptr;
    return;
  }
  auto** list = static_cast<char**>(Buffers().KeepBlock(texts.size() * sizeof(char*)));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    list[i] = Buffers().KeepText(texts[i]);
  }
  Data().list = list;
}

bool VersionInfoBuilder::SetList(const std::vector<std::string>& texts) {
  Data().listCount = static_cast<int32_t>(texts.size());
  if (texts.empty()) {
    Data().list = nullptr;
    return true;
  }
  auto* list =
      static_cast<tagLOGIN_S_VERSION_TEXT*>(Buffers().KeepBlock(texts.size() * sizeof(tagLOGIN_S_VERSION_TEXT)));
  bool allFit = true;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // PutText stands left of && so that it runs for every text; the other way round, one failure
    // would leave the later entries unfilled.
    allFit = PutText(list[i].text, texts[i]) && allFit;
  }
  Data().list = list;
  return allFit;
}

tagLOGIN_S_CORP_APPLICANT* CorpApplicantListBuilder::SetApplicants(std::size_t count) {
  tagLOGIN_S_CORP_APPLICANT* applicants = Buffers().HandOver(Data().applicants, count);
  // After a failed allocation the count is 0, so the record does not announce entries it lacks.
  Data().count = applicants == nullptr ? 0 : static_cast<int32_t>(count);
  return applicants;
}

// These entries are kept, not handed over, so they must not be freed by whoever reads the record.
tagLOGIN_S_IMAGE_AUDIT_STATUS* AuditStatusListBuilder::SetEntries(std::size_t count) {
  Data().count = static_cast<int32_t>(count);
  Data().entries = nullptr;
  if (count != 0) {
    void* block = Buffers().KeepBlock(count * sizeof(tagLOGIN_S_IMAGE_AUDIT_STATUS));
    Data().entries = static_cast<tagLOGIN_S_IMAGE_AUDIT_STATUS*>(block);
  }
  return Data().entries;
}

bool ServerDataJsonBuilder::SetJson(const std::string& json) {
  char* text = Buffers().HandOver(Data().jsonText, json.size() + 1);
  if (text == nullptr) {
    return false;
  }
  return memcpy_s(text, json.size() + 1, json.c_str(), json.size() + 1) == 0;
}

void OfflinePairBuilder::SetPairData(const std::optional<std::string>& pairData) {
  Data().pairData = KeepOptionalText(Buffers(), pairData);
}

}  // namespace qor_login_testing
