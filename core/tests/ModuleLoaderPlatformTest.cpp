/*
 * Checks the Windows-style helper functions and the recursive lock on Linux, mostly at their
 * edges: null arguments, zero lengths, nested locking and unlocking without a lock. Counter and
 * lock tests run four threads and compare the total with the exact sum, so a lost update shows up
 * as a wrong number. The two checks of a refused unlock are left out under ThreadSanitizer.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "ostrune/PlatformShims.h"
#include "ostrune/SyncObject.h"

using namespace veltrosan;

namespace {

TEST(PlatformShims, LstrcpynIsBoundedAndTerminated)
{
    // n is the size of the destination including the terminator: "abcdef" with 4 yields "abc", and
    // 1 leaves room for the terminator alone.
    struct Case {
        const char* source;
        unsigned long n;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc"},
        {"abc", 4, "abc"},
        {"abc", 10, "abc"},
        {"abc", 1, ""},
        {nullptr, 4, ""},
    };
    for (const Case& c : cases) {
        char narrow[8];
        std::memset(narrow, 'z', sizeof narrow);
        EXPECT_EQ(lstrcpyn(narrow, c.source, c.n), narrow);
        EXPECT_STREQ(narrow, c.expected);
        // The byte after the terminator must keep its fill value, so the rest of the buffer may
        // not be padded with zeros as strncpy does.
        EXPECT_EQ(narrow[std::strlen(c.expected) + 1], 'z') << "wrote past the terminator";

        unsigned char wide[8];
        lstrcpyn(wide, c.source, c.n);
        EXPECT_STREQ(reinterpret_cast<char*>(wide), c.expected);
        unsigned char copy[8];
        lstrcpyn(copy, wide, sizeof copy);
        EXPECT_EQ(strlen(copy), std::strlen(c.expected));
    }
    char untouched[2] = {'q', 'q'};
    // A size of 0 leaves no room even for a terminator, so nothing may be written.
    lstrcpyn(untouched, "abc", 0);
    EXPECT_EQ(untouched[0], 'q');
}

TEST(PlatformShims, InterlockedCountersAreAtomic)
{
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                InterlockedIncrement(&counter);
                InterlockedIncrement(&counter);
                InterlockedDecrement(&counter);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Each round adds a net 1, so 4 threads with 10000 rounds give 40000.
    EXPECT_EQ(counter, 40000);
    EXPECT_EQ(InterlockedIncrement(&counter), 40001);
    EXPECT_EQ(InterlockedDecrement(&counter), 40000);
}

// ThreadSanitizer stops at a deliberate unlock of a mutex nobody holds, the
// misuse whose refusal two tests check.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

TEST(PlatformShims, CriticalSectionsAreRecursiveAndReportErrors)
{
    pthread_mutex_t mutex;
    ASSERT_EQ(InitializeCriticalSection(&mutex), 0);
    EXPECT_EQ(EnterCriticalSection(&mutex), 0);
    EXPECT_EQ(EnterCriticalSection(&mutex), 0);  // recursive: no deadlock
    EXPECT_EQ(LeaveCriticalSection(&mutex), 0);
    EXPECT_EQ(LeaveCriticalSection(&mutex), 0);
    // Unlocking a recursive mutex the caller does not hold is refused.
    if (!kUnderThreadSanitizer) {
        EXPECT_NE(LeaveCriticalSection(&mutex), 0);
    }
    EXPECT_EQ(DeleteCriticalSection(&mutex), 0);
    EXPECT_NE(InitializeCriticalSection(nullptr), 0);
    EXPECT_NE(EnterCriticalSection(nullptr), 0);
}

TEST(PlatformShims, ThreadIdAndSleep)
{
    // The id is the kernel's thread number, not the pthread handle.
    EXPECT_EQ(GetCurrentThreadId(), static_cast<int>(syscall(SYS_gettid)));
    int other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, GetCurrentThreadId());

    auto start = std::chrono::steady_clock::now();
    Sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(PlatformShims, LibraryFunctionsRefuseBareNamesAndNulls)
{
    EXPECT_EQ(LoadLibrary("libc.so.6"), nullptr);  // would be found by the search path
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    // On glibc a null handle given to dlsym means a search of all loaded libraries, which would
    // find malloc. The null result shows that this search is not reached.
    EXPECT_EQ(GetProcAddress(nullptr, "malloc"), nullptr);
    FreeLibrary(nullptr);
}

TEST(SyncObject, RecursiveLockExcludesOtherThreads)
{
    SyncObject sync;
    int shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                VTAutoLock<SyncObject> outer(sync);
                VTAutoLock<SyncObject> inner(sync);
                // A plain int: the lock alone keeps the sum at 4 x 5000 = 20000. The second guard
                // would deadlock if the lock were not recursive.
                ++shared;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(shared, 20000);
}

TEST(SyncObject, UnlockWithoutLockThrows)
{
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the unlock without a lock is what ThreadSanitizer stops at";
    // Declared const because lock and unlock can be called on a const object.
    const SyncObject sync;
    EXPECT_THROW(sync.unlock(), std::system_error);
    // The refused unlock must leave the lock usable.
    sync.lock();
    sync.unlock();
}

}  // namespace
