#include "ostrune/PlatformShims.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

void* LoadLibrary(const char* path)
{
    // A name without "/" would make the system loader search its own places.
    if (!path || !std::strchr(path, '/'))
        return nullptr;
    return dlopen(path, RTLD_NOW);
}

void FreeLibrary(void* handle)
{
    if (handle)
        dlclose(handle);
}

void* GetProcAddress(void* handle, const char* name)
{
    if (!handle || !name)
        return nullptr;
    return dlsym(handle, name);
}

int InitializeCriticalSection(pthread_mutex_t* mutex)
{
    if (!mutex)
        return EINVAL;
    pthread_mutexattr_t attributes;
    int result = pthread_mutexattr_init(&attributes);
    if (result != 0)
        return result;
    result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (result == 0)
        result = pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    return result;
}

int DeleteCriticalSection(pthread_mutex_t* mutex)
{
    return mutex ? pthread_mutex_destroy(mutex) : EINVAL;
}

int EnterCriticalSection(pthread_mutex_t* mutex)
{
    return mutex ? pthread_mutex_lock(mutex) : EINVAL;
}

int LeaveCriticalSection(pthread_mutex_t* mutex)
{
    return mutex ? pthread_mutex_unlock(mutex) : EINVAL;
}

int InterlockedIncrement(int* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

int InterlockedDecrement(int* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

int GetCurrentThreadId()
{
    return static_cast<int>(syscall(SYS_gettid));
}

void Sleep(unsigned int milliseconds)
{
    timespec wait;
    wait.tv_sec = milliseconds / 1000;
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

unsigned long strlen(const unsigned char* text)
{
    return std::strlen(reinterpret_cast<const char*>(text));
}

namespace {

template <typename Destination, typename Source>
Destination* CopyBounded(Destination* destination, const Source* source, unsigned long n)
{
    if (!destination || n == 0)
        return destination;
    unsigned long i = 0;
    if (source) {
        for (; i + 1 < n && source[i] != 0; ++i)
            destination[i] = static_cast<Destination>(source[i]);
    }
    destination[i] = 0;
    return destination;
}

}  // namespace

char* lstrcpyn(char* destination, const char* source, unsigned long n)
{
    return CopyBounded(destination, source, n);
}

unsigned char* lstrcpyn(unsigned char* destination, const char* source, unsigned long n)
{
    return CopyBounded(destination, source, n);
}

unsigned char* lstrcpyn(unsigned char* destination, const unsigned char* source, unsigned long n)
{
    return CopyBounded(destination, source, n);
}
