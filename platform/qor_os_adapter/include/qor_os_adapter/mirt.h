// The operating-system adapter: threads, locks, semaphores, the clock, relative
// timers, random numbers, the shared allocator and small string functions.
//
// Every MIRT_ time function and every relative timer reads one clock. In real mode
// it follows the system; in manual mode (qor_os_adapter/testing.h) it moves only
// when a test advances it, and due timer callbacks run on the timer thread before
// the advance returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- threads ---------------------------------------------------------------
typedef uintptr_t MIRT_THREAD_HANDLE;
typedef void* (*MIRT_THREAD_FUNC)(void* arg);

// Starts a joinable thread running func(arg); attr is not used. 0 on success.
int MIRT_PthreadCreate(MIRT_THREAD_HANDLE* handle, const void* attr, MIRT_THREAD_FUNC func, void* arg);
// Waits for the thread; the routine's result goes to *result when it is not null.
int MIRT_PthreadJoin(MIRT_THREAD_HANDLE handle, void** result);
// Names the calling thread (cut to the 15 characters the kernel keeps).
void MIRT_PthreadSetName(const char* name);
void MIRT_SleepMs(uint32_t ms);

// ---- mutexes and semaphores --------------------------------------------------
// A mutex lives in a caller-allocated, zero-filled block of this size, at any
// alignment. A mutex cannot move: the block stays put from init to destroy.
// The mutex is recursive: its owner may lock it again and unlocks as often.
#define MIRT_MUTEX_BLOCK_SIZE 72
int MIRT_MutexInitRecursive(void* block, int flags);
int MIRT_MutexLock(void* block);
int MIRT_MutexUnLock(void* block);
int MIRT_MutexDestroy(void* block);

// A counting semaphore in a caller-allocated block.
#define MIRT_SEM_BLOCK_SIZE 64
typedef struct {
  alignas(8) unsigned char opaque[MIRT_SEM_BLOCK_SIZE];
} MIRT_SEM;
int MIRT_SemInit(MIRT_SEM* sem, int shared, unsigned int value);
int MIRT_SemWait(MIRT_SEM* sem);
int MIRT_SemPost(MIRT_SEM* sem);
int MIRT_SemDestroy(MIRT_SEM* sem);

// ---- time ----------------------------------------------------------------------
uint64_t MIRT_GetSystemTime();     // wall clock, milliseconds since 1970
uint32_t MIRT_GetSysTimeSec();     // wall clock, seconds since 1970
uint64_t MIRT_GetSysRunTimeEx();   // monotonic milliseconds since an arbitrary start

typedef struct {
  int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
  int tm_msec;
} MIRT_TM;
// Local calendar time of the clock (year - 1900, month - 1, as struct tm) with
// its milliseconds. 0 on success, non-zero for a null record.
int MIRT_GetTime(MIRT_TM* out);

// ---- relative timers -------------------------------------------------------------
// Kind 0 fires at every period until stopped or restarted; kind 1 fires once per start.
#define MIRT_TIMER_PERIODIC 0
#define MIRT_TIMER_ONCE 1
typedef void (*MIRT_TIMER_CALLBACK)(uint32_t param);

// A handle, or 0 on failure (null callback, unknown kind). The callback runs on
// the timer thread; an exception escaping it is caught there.
uint32_t MIRT_CreateRelTimerM(MIRT_TIMER_CALLBACK callback, int kind, const char* name);
// (Re)starts the timer: it fires `ms` from now with `param`, and a periodic one
// every `ms` after that (a period of 0 counts as 1 ms). 0 on success, non-zero
// for an unknown handle.
int MIRT_StartRelTimer(uint32_t handle, uint32_t ms, uint32_t param);
// Stops the timer; once it returns no further callback of this timer starts,
// and a callback running on another thread has finished. Called from inside a
// timer callback it does not wait (so it cannot deadlock). Stopping a stopped
// timer is harmless; non-zero for an unknown handle.
int MIRT_StopRelTimer_Safe(uint32_t handle);
// Stops the timer as MIRT_StopRelTimer_Safe does and releases the handle; a
// callback may free its own timer.
int MIRT_FreeRelTimer(uint32_t handle);

// ---- random numbers ----------------------------------------------------------------
// Uniform 32-bit numbers (scriptable through qor_os_adapter/testing.h).
uint32_t MIRT_Random();

// ---- the shared allocator ----------------------------------------------------------
// Buffers handed from one library to another (HTTP bodies, engine arrays) come
// from here and go back here, whoever frees them.
// Null only on failure (a zero size still yields a block); releasing null is a no-op.
void* MIRT_MemMallocS(size_t size);
void MIRT_MemFreeD(void* p, int line, const char* file);
void MIRT_MemFreeSetNullD(void** pp, int line, const char* file);

// ---- the Windows version -------------------------------------------------------------
// The build number of the running Windows and the platform's system-version code;
// 0 off Windows (tests set them through qor_os_adapter/testing.h).
int MIRT_GetWindowsOsBuildNum();
int MIRT_GetWindowsSystemVersion();

// ---- strings -----------------------------------------------------------------------
// A null text compares equal to null and below every other text.
int MIRT_StrCmp(const char* a, const char* b);
int MIRT_StriCmp(const char* a, const char* b);   // ASCII case-insensitive
size_t MIRT_StrLen(const char* s);                 // 0 for null
const char* MIRT_StrStr(const char* haystack, const char* needle);  // null for a null argument

// ---- files and folders -------------------------------------------------------------
// Paths are UTF-8. Every call that fails sets the calling thread's last error
// (MIRT_GetLastErr): the system's errno, or 32 for a removal a test forced to
// fail as a file held open by another process would on Windows.

typedef FILE MIRT_FILE;
MIRT_FILE* MIRT_Fopen(const char* path, const char* mode);  // as fopen; null on failure
int MIRT_Fclose(MIRT_FILE* file);                           // as fclose; 0 for null
// 0 when dst is a byte copy of src (dst replaced), else non-zero; dst is never
// left half written.
int MIRT_CopyFile(const char* src, const char* dst);
// 0 with the size of the file; sizes above 4 GiB read as 0xFFFFFFFF.
int MIRT_GetFileSize(const char* path, uint32_t* size);
// 1 when something exists at the path (a link counts by its target), else 0.
int MIRT_IsFileExist(const char* path);
// 0 when the folder was made (its parent must exist), else non-zero.
int MIRT_MkDir(const char* path, int mode);
// 0 when the file (or empty folder) is gone, else non-zero.
int MIRT_Remove(const char* path);
// The last error of this thread's failed call (0 when none failed yet).
int MIRT_GetLastErr();
int MIRT_GetLastSocketErr();

typedef struct {
  uint64_t st_size;
  uint32_t st_mode;   // as stat(2)
  int64_t mtime_sec;  // last change of the contents, seconds since 1970
} MIRT_STAT;
// 0 with the record filled, following links; non-zero when the path cannot be examined.
int MIRT_Stat(const char* path, MIRT_STAT* out);

// One entry of a folder scan; the name pointer leads the entry.
typedef struct {
  char* d_name;
  unsigned char d_type;  // as dirent's DT_* values
} MIRT_DIRENT;
typedef int (*MIRT_SCANDIR_FILTER)(const MIRT_DIRENT* entry);
// Lists the folder's entries (including "." and "..") that the filter keeps (all
// without a filter) into *list, in byte order of their names; returns their
// number, or -1 (list null) when the folder cannot be read. `flags` is 0.
int MIRT_ScanDir(const char* folder, MIRT_DIRENT*** list, MIRT_SCANDIR_FILTER filter, int flags);
// Releases a scan list and its entries; a null list is a no-op.
void MIRT_DestoryNameList(MIRT_DIRENT** list, int count);
