#pragma once

// Functions named after the other platform's API, implemented over POSIX, so
// code shared between the two builds compiles unchanged. Only bounded string
// copies are offered.
#include <pthread.h>

#include "ostrune/VTExport.h"

// Library handles. LoadLibrary opens exactly the given path (a name without a
// "/" is refused rather than searched for); FreeLibrary exists for explicit
// use only: the kit's modules stay loaded for the life of the process.
VT_API void* LoadLibrary(const char* path);
VT_API void FreeLibrary(void* handle);
VT_API void* GetProcAddress(void* handle, const char* name);

// Critical sections are recursive pthread mutexes. Each returns 0 on success
// or the pthread error number; a section that could not be initialised must
// not be used.
[[nodiscard]] VT_API int InitializeCriticalSection(pthread_mutex_t* mutex);
VT_API int DeleteCriticalSection(pthread_mutex_t* mutex);
VT_API int EnterCriticalSection(pthread_mutex_t* mutex);
VT_API int LeaveCriticalSection(pthread_mutex_t* mutex);

// Sequentially consistent; return the new value.
VT_API int InterlockedIncrement(int* value);
VT_API int InterlockedDecrement(int* value);

// The kernel thread id of the caller.
VT_API int GetCurrentThreadId();
VT_API void Sleep(unsigned int milliseconds);

// strlen for unsigned character strings.
VT_API unsigned long strlen(const unsigned char* text);

// Copy at most n - 1 characters and always end with a zero (nothing is
// written when n is 0). A null source copies as empty. Returns destination.
VT_API char* lstrcpyn(char* destination, const char* source, unsigned long n);
VT_API unsigned char* lstrcpyn(unsigned char* destination, const char* source, unsigned long n);
VT_API unsigned char* lstrcpyn(unsigned char* destination, const unsigned char* source, unsigned long n);
