/*
 * Copies texts into two fixed rings and hands the copies out again in push order. A push runs
 * CopyText and then the ring's push under the lock; if the ring refuses, the copy is still owned
 * here and is wiped and freed at once. A pop clears the slot and passes ownership to the caller.
 * The rings do no locking themselves and rely on ServiceMsgQueue to take the shared mutex around
 * their calls.
 */
#include "LoginLogicServiceMsgQueue.h"

#include <cstdlib>

#include "loginlogic_log.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// MIRT_MutexInitRecursive is given the block's address but not its size, so this must be large
// enough for the platform's mutex record.
constexpr size_t kMutexBlockSize = 72;

}  // namespace

void WipeAndFreeText(char* text, uint32_t length) {
  if (text == nullptr) {
    return;
  }
  // Widened before the addition, so that with a 64-bit size_t the largest uint32_t length cannot
  // wrap to 0.
  const size_t size = static_cast<size_t>(length) + 1;
  memset_s(text, size, 0, size);
  std::free(text);
}

// slotCount must be a power of two, because push and pop find a slot by masking with capacity - 1.
void MsgRingBuffer::init(uint32_t slotCount) {
  capacity = slotCount;
  head = 0;
  tail = 0;
  slots = static_cast<QueuedText*>(std::calloc(slotCount, sizeof(QueuedText)));
}

bool MsgRingBuffer::push(char* text, uint32_t length) {
  // Unsigned subtraction stays right across the wrap: head 3 and tail 4294967294 give 5 queued
  // texts. On refusal the text still belongs to the caller.
  if (slots == nullptr || head - tail >= capacity) {
    return false;
  }
  // With 2048 slots the mask is 2047, so push number 2050, counted from zero, lands in slot 2.
  slots[head & (capacity - 1)] = QueuedText{text, length};
  ++head;
  return true;
}

bool MsgRingBuffer::pop(char** out, uint32_t* length) {
  if (out == nullptr || slots == nullptr || head == tail) {
    return false;
  }
  QueuedText& slot = slots[tail & (capacity - 1)];
  *out = slot.text;
  if (length != nullptr) {
    *length = slot.length;
  }
  // release() visits the whole array; a pointer left here would be freed a second time after its
  // new owner had freed it.
  slot = QueuedText{};
  ++tail;
  return true;
}

void MsgRingBuffer::release() {
  if (slots == nullptr) {
    return;
  }
  for (uint32_t i = 0; i < capacity; ++i) {
    WipeAndFreeText(slots[i].text, slots[i].length);
    slots[i] = QueuedText{};
  }
  std::free(slots);
  slots = nullptr;
}

// Holds the queue's mutex for one operation, on every path. A queue whose mutex
// could not be created runs its operations unlocked (and said so at construction).
class ServiceMsgQueue::Lock {
 public:
  explicit Lock(void* mutex) : mutex_(mutex) {
    if (mutex_ != nullptr) {
      MIRT_MutexLock(mutex_);
    }
  }
  ~Lock() {
    if (mutex_ != nullptr) {
      MIRT_MutexUnLock(mutex_);
    }
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  void* mutex_;
};

ServiceMsgQueue::ServiceMsgQueue() {
  recvRing_.init(kRingCapacity);
  sendRing_.init(kRingCapacity);
  mutex_ = std::calloc(1, kMutexBlockSize);
  // On failure the block is freed and the pointer cleared, since Lock takes a non-null pointer as
  // a usable mutex.
  if (mutex_ != nullptr && MIRT_MutexInitRecursive(mutex_, 0) != 0) {
    std::free(mutex_);
    mutex_ = nullptr;
  }
  if (mutex_ == nullptr) {
    LOGIC_LOG_ERR << "service queue mutex init failed";
  }
}

ServiceMsgQueue::~ServiceMsgQueue() {
  // The rings are released after the mutex is gone and without a lock, so no other thread may
  // still be using the queue.
  if (mutex_ != nullptr) {
    MIRT_MutexDestroy(mutex_);
    std::free(mutex_);
    mutex_ = nullptr;
  }
  sendRing_.release();
  recvRing_.release();
}

char* ServiceMsgQueue::CopyText(const char* text, uint32_t length) {
  if (text == nullptr || length == 0 || length > kMaxTextLength) {
    return nullptr;
  }
  const size_t size = static_cast<size_t>(length) + 1;
  char* copy = static_cast<char*>(std::calloc(size, 1));
  if (copy == nullptr) {
    return nullptr;
  }
  memcpy_s(copy, size, text, length);
  copy[length] = '\0';
  return copy;
}

bool ServiceMsgQueue::PushRecvMsg(char* text, uint32_t length) {
  bool copied = false;
  bool queued = false;
  {
    Lock lock(mutex_);
    char* copy = CopyText(text, length);
    if (copy != nullptr) {
      copied = true;
      // Done only once a copy exists, so a failed allocation does not destroy the only text.
      memset_s(text, length, 0, length);
      queued = recvRing_.push(copy, length);
      if (!queued) {
        WipeAndFreeText(copy, length);
      }
    }
  }
  // The request is lost either way; the host hears nothing of it, so the log
  // is the only trace. Written after the lock is released.
  if (copied && !queued) {
    LOGIC_LOG_ERR << "recv queue full, request dropped, length = " << length;
  } else if (!copied && text != nullptr && length != 0 && length <= kMaxTextLength) {
    // The condition repeats CopyText's argument checks, which leaves a failed allocation as the
    // cause; invalid arguments are refused without a log line.
    LOGIC_LOG_ERR << "no memory for a request, length = " << length;
  }
  return queued;
}

bool ServiceMsgQueue::PopRecvMsg(char** out, uint32_t* length) {
  Lock lock(mutex_);
  return recvRing_.pop(out, length);
}

bool ServiceMsgQueue::PushSendMsg(const char* text, uint32_t length) {
  bool queued = false;
  {
    Lock lock(mutex_);
    char* copy = CopyText(text, length);
    if (copy != nullptr) {
      queued = sendRing_.push(copy, length);
      if (!queued) {
        WipeAndFreeText(copy, length);
      }
    }
  }
  if (!queued) {
    // One line covers all three causes: invalid arguments, no memory and a full ring.
    LOGIC_LOG_ERR << "send queue refused a text, length = " << length;
  }
  return queued;
}

bool ServiceMsgQueue::PopSendMsg(char** out) {
  Lock lock(mutex_);
  // The length is dropped, so the receiver has to find the end by the terminating zero.
  return sendRing_.pop(out, nullptr);
}

uint32_t ServiceMsgQueue::RecvMsgCount() {
  Lock lock(mutex_);
  return recvRing_.count();
}

uint32_t ServiceMsgQueue::SendMsgCount() {
  Lock lock(mutex_);
  return sendRing_.count();
}

void ServiceMsgQueue::SetCountersForTest(uint32_t value) {
  Lock lock(mutex_);
  // Starting at 4294967295, one push moves head to 0 and the count is 0 - 4294967295 = 1. Texts
  // still queued would be lost to pop.
  recvRing_.head = recvRing_.tail = value;
  sendRing_.head = sendRing_.tail = value;
}

}  // namespace loginlogic
