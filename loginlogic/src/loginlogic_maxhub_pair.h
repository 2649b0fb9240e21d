// The projection code shown while a meeting-room display may pair with this
// client: one request at once, then one per period of a periodic timer on the
// main worker. The period starts at 300000 ms and moves to half of every
// validity the server reports while the refresh runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace loginlogic {

class MaxhubPair {
 public:
  // Created on first use and never destroyed: the timer's callback and the
  // engine thread's relays may still reach it while statics go at exit.
  static MaxhubPair& getInst();

  // Starts (or restarts) the refresh with the 300000 ms period, keeps `mode`
  // for every request and sends the first one on the calling thread; returns
  // that request's code.
  int32_t requestPairCode(uint32_t mode);
  // One projection-code request from the gateway login's data of this moment.
  int32_t pairCodeUpdateProc();
  // Timer thread: the request goes to the main worker.
  static void pairCodeTimerProc(uint32_t param);
  // A result's validity, in seconds, moves the period to half of it; only while
  // the refresh runs, so a late result cannot revive a closed refresh.
  void restartTimer(uint32_t validSeconds);
  // The host or the conference module no longer shows a code.
  void closePair();
  // The logout's stop: as closePair, without its log line.
  void stopTimer();

  // The period a validity gives, in milliseconds.
  static uint32_t periodForValidity(uint32_t validSeconds);
  // The SIP number inside a SIP private identity ("sip:1001@domain" gives "1001").
  static std::string sipNumberOf(const std::string& sipImpi);

  MaxhubPair(const MaxhubPair&) = delete;
  MaxhubPair& operator=(const MaxhubPair&) = delete;

 private:
  MaxhubPair();
  ~MaxhubPair() = default;

  void stopLocked();

  const uint32_t timer_;  // 0 when creation failed; never deleted
  std::atomic<uint32_t> mode_{0};
  // Set by requestPairCode, cleared by closePair and stopTimer; guarded with
  // the timer calls by timerMutex_ so that a restart never follows a stop
  // that was meant to end the refresh.
  std::atomic<bool> refreshing_{false};
  std::mutex timerMutex_;
};

}  // namespace loginlogic
