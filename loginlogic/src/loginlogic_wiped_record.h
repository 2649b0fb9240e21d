// Records that hold secrets (passwords, tokens, proxy credentials) wiped
// before their memory goes back: on the heap through WipedBlock, on the stack
// through WipedRecord.
#pragma once

#include <memory>
#include <new>

#include "trelisc/securec.h"

namespace loginlogic {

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

// A value-initialised record of the stack, wiped however its scope is left.
template <class T>
struct WipedRecord {
  T record{};
  WipedRecord() = default;
  ~WipedRecord() { memset_s(&record, sizeof(T), 0, sizeof(T)); }
  WipedRecord(const WipedRecord&) = delete;
  WipedRecord& operator=(const WipedRecord&) = delete;
};

}  // namespace loginlogic
