// The queues between the JSON host and the service: one ring of received
// request texts and one of outgoing reply and notification texts, each a fixed
// ring of heap copies, both serialised by one recursive mutex.
//
// A queue owns each copy from its push until a pop hands it on: received texts
// to the service thread, outgoing ones to the host, which releases them with
// free() (FreeExportMsg), so copies come from malloc.
#pragma once

#include <cstdint>

namespace loginlogic {

// One queued copy and the length it was pushed with. A text may hold a zero
// byte before its end, so only the length says how much of it to wipe.
struct QueuedText {
  char* text = nullptr;
  uint32_t length = 0;
};

// A ring of queued texts. Both counters only grow and wrap at 2^32; with a
// power-of-two capacity the wrap disturbs neither order nor count.
struct MsgRingBuffer {
  QueuedText* slots = nullptr;  // null when the slot array could not be allocated
  uint32_t head = 0;            // pushes so far
  uint32_t tail = 0;            // pops so far
  uint32_t capacity = 0;

  void init(uint32_t slotCount);
  bool push(char* text, uint32_t length);
  bool pop(char** out, uint32_t* length);
  uint32_t count() const { return head - tail; }
  // Wipes and frees every text still queued, then the slot array.
  void release();
};

// Zeroes the `length` bytes of a popped text and its terminating zero, then
// frees it.
void WipeAndFreeText(char* text, uint32_t length);

class ServiceMsgQueue {
 public:
  static constexpr uint32_t kRingCapacity = 2048;
  static constexpr uint32_t kMaxTextLength = 104857599;  // one byte short of 100 MiB

  ServiceMsgQueue();
  ~ServiceMsgQueue();
  ServiceMsgQueue(const ServiceMsgQueue&) = delete;
  ServiceMsgQueue& operator=(const ServiceMsgQueue&) = delete;

  // Copies `length` bytes, adds a zero byte and wipes the caller's bytes once
  // the copy exists (even when the ring then refuses it). A null text or a
  // length outside 1..kMaxTextLength is refused and the caller's bytes stay.
  bool PushRecvMsg(char* text, uint32_t length);
  // `length`, when given, receives the length the text was pushed with: the
  // bytes its new owner wipes (WipeAndFreeText), a zero byte inside included.
  bool PopRecvMsg(char** out, uint32_t* length = nullptr);
  // As PushRecvMsg, leaving the caller's text alone.
  bool PushSendMsg(const char* text, uint32_t length);
  bool PopSendMsg(char** out);
  uint32_t RecvMsgCount();
  uint32_t SendMsgCount();

  // Test door: moves both counters of both rings (queue empty) so that the
  // wrap at 2^32 can be reached.
  void SetCountersForTest(uint32_t value);

 private:
  class Lock;
  static char* CopyText(const char* text, uint32_t length);

  MsgRingBuffer recvRing_;
  MsgRingBuffer sendRing_;
  void* mutex_ = nullptr;  // the platform's recursive mutex record; null when it failed
};

}  // namespace loginlogic
