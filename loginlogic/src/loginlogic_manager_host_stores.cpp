// Record fields that the host sets on its own thread while the main worker may
// be between taking a copy of the record and setting it back: the worker's
// copy must not undo the host's store. Each store is remembered per field with
// a serial number; a record set back with an older serial gets the newer stores
// again. A record built afresh (serial 0) replaces everything, stores included.
#include <mutex>
#include <utility>

#include "loginlogic_manager.h"

namespace loginlogic {

void LoginManager::storeFromHost(HostStoreField field, std::function<void(LoginManagerInfo&)> store) {
  std::lock_guard<std::mutex> lock(m_infoMutex);
  HostStore& remembered = m_hostStores[static_cast<int>(field)];
  remembered.serial = ++m_hostStoreSerial;
  remembered.apply = std::move(store);
  remembered.apply(m_loginManagerInfo);
  m_loginManagerInfo.hostStoreSerial = m_hostStoreSerial;
}

void LoginManager::reapplyHostStores(LoginManagerInfo& record) {
  if (record.hostStoreSerial == 0) {
    for (HostStore& remembered : m_hostStores) {
      remembered = HostStore();
    }
  } else {
    for (const HostStore& remembered : m_hostStores) {
      if (remembered.serial > record.hostStoreSerial) {
        remembered.apply(record);
      }
    }
  }
  record.hostStoreSerial = m_hostStoreSerial;
}

}  // namespace loginlogic
