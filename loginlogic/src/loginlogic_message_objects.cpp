// The objects that cross threads: the raw-event message and the three commands.
#include <cstring>
#include <new>

#include "loginlogic_message.h"
#include "trelisc/securec.h"

namespace loginlogic {

BuffMessageObject::BuffMessageObject() : type(0), p1(0), p2(0), data(nullptr), length(0) {}

BuffMessageObject::BuffMessageObject(uint32_t firstParam, uint32_t secondParam, const void* payload,
                                     int32_t size, uint32_t messageId)
    : type(messageId), p1(firstParam), p2(secondParam), data(nullptr), length(0) {
  CopyPayloadFrom(payload, size);
}

BuffMessageObject::BuffMessageObject(const BuffMessageObject& other)
    : MessageObject(other), type(other.type), p1(other.p1), p2(other.p2), text(other.text), data(nullptr),
      length(0) {
  CopyPayloadFrom(other.data, other.length);
}

BuffMessageObject& BuffMessageObject::operator=(const BuffMessageObject& other) {
  if (this != &other) {
    type = other.type;
    p1 = other.p1;
    p2 = other.p2;
    text = other.text;
    FreePayload();
    CopyPayloadFrom(other.data, other.length);
  }
  return *this;
}

BuffMessageObject::~BuffMessageObject() { FreePayload(); }

BuffMessageObject* BuffMessageObject::Clone() const { return new (std::nothrow) BuffMessageObject(*this); }

void BuffMessageObject::CopyPayloadFrom(const void* payload, int32_t size) {
  if (payload == nullptr || size < 1) {
    return;
  }
  auto* copy = new (std::nothrow) unsigned char[static_cast<size_t>(size)];
  if (copy == nullptr) {
    return;  // readers check the pointer; a message without payload is still delivered
  }
  std::memcpy(copy, payload, static_cast<size_t>(size));
  data = copy;
  length = size;
}

// Event payloads may carry keys and tokens (a pair code's temporary key): the
// copy is wiped before it goes back to the heap.
void BuffMessageObject::FreePayload() {
  if (data != nullptr && length > 0) {
    memset_s(data, static_cast<size_t>(length), 0, static_cast<size_t>(length));
  }
  delete[] data;
  data = nullptr;
  length = 0;
}

void ThreadAsyncRetExec::Exec() { (void)func_(); }

void ThreadNoRetExec::Exec() { func_(); }

ThreadExec::~ThreadExec() {
  if (!answered_) {
    Answer(kNotRun);  // a waiting caller must never hang on an abandoned promise
  }
}

void ThreadExec::Exec() {
  int result = kNotRun;
  try {
    result = func_();
  } catch (...) {
    Answer(kNotRun);
    throw;  // the worker logs what escaped
  }
  Answer(result);
}

void ThreadExec::Answer(int value) noexcept {
  if (answered_) {
    return;
  }
  answered_ = true;
  try {
    promise_.set_value(value);
  } catch (...) {
    // No shared state: nobody waits for this command.
  }
}

}  // namespace loginlogic
