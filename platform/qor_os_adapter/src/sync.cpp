#include <pthread.h>
#include <semaphore.h>

#include <cerrno>
#include <cstdint>

#include "qor_os_adapter/mirt.h"

// The block may sit anywhere in a caller's record, so the mutex goes at its
// first suitably aligned address; it must fit from there in every case.
static_assert(sizeof(pthread_mutex_t) + alignof(pthread_mutex_t) - 1 <= MIRT_MUTEX_BLOCK_SIZE,
              "the mutex must fit the caller's block at any alignment");
static_assert(sizeof(sem_t) <= MIRT_SEM_BLOCK_SIZE, "the semaphore must fit the caller's block");
static_assert(alignof(sem_t) <= alignof(MIRT_SEM), "MIRT_SEM must be aligned for sem_t");

namespace {

// A mutex cannot be moved, so it lives in the caller's block itself. The block
// must therefore stay where it was initialised until it is destroyed.
pthread_mutex_t* MutexIn(void* block) {
  if (block == nullptr) return nullptr;
  constexpr uintptr_t kAlign = alignof(pthread_mutex_t);
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(block) + kAlign - 1) & ~(kAlign - 1);
  return reinterpret_cast<pthread_mutex_t*>(aligned);
}

sem_t* SemIn(MIRT_SEM* sem) { return sem == nullptr ? nullptr : reinterpret_cast<sem_t*>(sem->opaque); }

}  // namespace

int MIRT_MutexInitRecursive(void* block, int /*flags*/) {
  pthread_mutex_t* mutex = MutexIn(block);
  if (mutex == nullptr) return EINVAL;
  pthread_mutexattr_t attr;
  int rc = pthread_mutexattr_init(&attr);
  if (rc != 0) return rc;
  rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  if (rc == 0) rc = pthread_mutex_init(mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  return rc;
}

int MIRT_MutexLock(void* block) {
  pthread_mutex_t* mutex = MutexIn(block);
  return mutex == nullptr ? EINVAL : pthread_mutex_lock(mutex);
}

int MIRT_MutexUnLock(void* block) {
  pthread_mutex_t* mutex = MutexIn(block);
  return mutex == nullptr ? EINVAL : pthread_mutex_unlock(mutex);
}

int MIRT_MutexDestroy(void* block) {
  pthread_mutex_t* mutex = MutexIn(block);
  return mutex == nullptr ? EINVAL : pthread_mutex_destroy(mutex);
}

int MIRT_SemInit(MIRT_SEM* sem, int shared, unsigned int value) {
  sem_t* s = SemIn(sem);
  if (s == nullptr) return EINVAL;
  return sem_init(s, shared, value) == 0 ? 0 : errno;
}

int MIRT_SemWait(MIRT_SEM* sem) {
  sem_t* s = SemIn(sem);
  if (s == nullptr) return EINVAL;
  while (sem_wait(s) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int MIRT_SemPost(MIRT_SEM* sem) {
  sem_t* s = SemIn(sem);
  if (s == nullptr) return EINVAL;
  return sem_post(s) == 0 ? 0 : errno;
}

int MIRT_SemDestroy(MIRT_SEM* sem) {
  sem_t* s = SemIn(sem);
  if (s == nullptr) return EINVAL;
  return sem_destroy(s) == 0 ? 0 : errno;
}
