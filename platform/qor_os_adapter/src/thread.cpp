/*
 * Wraps POSIX threads and sleeping behind plain handles, with errors returned as errno-style
 * codes.
 */
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstring>

#include "qor_os_adapter/mirt.h"

static_assert(sizeof(pthread_t) <= sizeof(MIRT_THREAD_HANDLE), "a thread id must fit the handle");

int MIRT_PthreadCreate(MIRT_THREAD_HANDLE* handle, const void* /*attr*/, MIRT_THREAD_FUNC func, void* arg) {
  if (handle == nullptr || func == nullptr) return EINVAL;
  pthread_t thread;
  const int rc = pthread_create(&thread, nullptr, func, arg);
  if (rc != 0) return rc;
  *handle = static_cast<MIRT_THREAD_HANDLE>(thread);
  return 0;
}

int MIRT_PthreadJoin(MIRT_THREAD_HANDLE handle, void** result) {
  // Zero is treated as no thread, so an unset handle is refused here.
  if (handle == 0) return EINVAL;
  return pthread_join(static_cast<pthread_t>(handle), result);
}

void MIRT_PthreadSetName(const char* name) {
  if (name == nullptr) return;
  // The kernel keeps 15 characters and refuses longer names outright.
  char cut[16];
  // strncpy adds no terminator when it cuts, hence the next line.
  std::strncpy(cut, name, sizeof(cut) - 1);
  cut[sizeof(cut) - 1] = '\0';
  pthread_setname_np(pthread_self(), cut);
}

void MIRT_SleepMs(uint32_t ms) {
  // 2500 ms becomes 2 s and 500000000 ns.
  timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep stores the time left in `remaining`, so the retry sleeps only the
  // rest.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}
