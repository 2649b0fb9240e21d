// The bridge to the conference module: the one place through which the login
// module registers its notification callback there, fills the login parameters
// for SIP (from the gateway login's request and result, the TLS and proxy
// settings and the firewall types), numbers each hand-over and logs it with its
// secrets left out.
//
// Built so far: what the SIP hand-over of the login manager needs. The event
// table behind the callback and the settings forwarded to the conference module
// come with the conference links: until then every event is logged and dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "trelisc/securec.h"
#include "zel_conf/records.h"

namespace loginlogic {

// Owner of a large block of the login parameters: zeroes it before the memory
// goes back, since the blocks carry the SIP password.
template <class T>
struct WipedBlockDeleter {
  void operator()(T* block) const noexcept {
    if (block != nullptr) {
      memset_s(block, sizeof(T), 0, sizeof(T));
      delete block;
    }
  }
};
template <class T>
using WipedBlock = std::unique_ptr<T, WipedBlockDeleter<T>>;

// A zero-filled block allocated without throwing; empty when memory runs out.
template <class T>
WipedBlock<T> allocateWipedBlock() {
  WipedBlock<T> block(new (std::nothrow) T);
  if (block) {
    memset_s(block.get(), sizeof(T), 0, sizeof(T));
  }
  return block;
}

class CallConfManager {
 public:
  static CallConfManager& getInst();

  CallConfManager(const CallConfManager&) = delete;
  CallConfManager& operator=(const CallConfManager&) = delete;

  // Registers callConfCallBack with the conference module; its result.
  int initAndSetCallback();
  // Every event of the conference module enters here, on one of its threads.
  static void callConfCallBack(unsigned int msgId, int p1, int p2, void* payload, int payloadLen);

  // Fills a zero-filled record from the gateway login's request and result, the
  // login manager and firewall detection. Null: nothing is done. May leave heap
  // texts in the record: release them with releaseLoginParamTexts.
  void getCallConfParam(tagZelLoginParam* param);
  // Numbers the record, logs it and hands it to the conference module; the
  // conference module's result unchanged.
  int configAndRegisterSip(tagZelLoginParam& param);
  // Wipes and frees the heap texts getCallConfParam left in the record and
  // nulls the pointers. The conference module reads them only during the call,
  // so the login side keeps them and frees them here.
  static void releaseLoginParamTexts(tagZelLoginParam& param);

  // The SIP registration state the conference module reported last (2 registered).
  int getSipStatus() const { return sipStatus_.load(); }
  // Nothing to undo on this side: the conference module deregisters itself
  // when the login parameters ask it not to register. 0.
  int sipDeregister() { return 0; }
  bool isInConf();
  // The gateway result's SIP account; empty without a result.
  std::string getSipAccount();

  // ---- blocks of the login parameters, each built on a fresh zeroed block ----
  // The first three return the summed codes of their bounded copies (0: all fit).
  int getConfServerParam(tagZelConfServerParam& block);
  int getProxyParam(tagZelProxyParam& block);
  int getSipTLSParam(tagZelSipTlsParam& block);
  // Empty when the block cannot be allocated.
  WipedBlock<tagZelSipPrivateNetworkParam> getSipNetworkParam();
  WipedBlock<tagZelSipRegInfo> getSipAccountParam();
  // The address SIP registers from: the gateway's local address, else the
  // conference module's, else "255.255.255.255".
  std::string getSipRegisteringIP();

  // One information line: personal values masked, secrets left out.
  void infoLogLoginParam(const tagZelLoginParam& param);

 private:
  CallConfManager() = default;
  ~CallConfManager() = default;

  // Written by the conference module's events, read on any thread.
  std::atomic<int32_t> sipStatus_{0};
  // Main worker only; atomic so that a reader elsewhere never races it.
  std::atomic<int32_t> sipSno_{0};
};

}  // namespace loginlogic
