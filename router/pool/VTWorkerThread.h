#pragma once

#include <pthread.h>

#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace veltrosan {

// A thread whose start record is freed by the thread that started it, not
// by the new one as std::thread does. glibc gives a thread its own malloc
// arena at its first allocation or free; for a worker that only waits that
// one free is the whole reason, and mapping and trimming the arena flush
// the TLB of every core the process runs on, at start and again at exit.
class VTWorkerThread {
public:
    VTWorkerThread() = default;
    // As with std::thread, a thread still joinable here is a fault.
    ~VTWorkerThread()
    {
        if (m_record)
            std::terminate();
    }
    VTWorkerThread(VTWorkerThread&& other) noexcept
        : m_thread(other.m_thread), m_record(std::move(other.m_record))
    {
    }
    VTWorkerThread& operator=(VTWorkerThread&& other) noexcept
    {
        if (m_record)
            std::terminate();
        m_thread = other.m_thread;
        m_record = std::move(other.m_record);
        return *this;
    }
    VTWorkerThread(const VTWorkerThread&) = delete;
    VTWorkerThread& operator=(const VTWorkerThread&) = delete;

    // Runs body on a new thread. Throws std::system_error, as std::thread
    // does, when the system gives no thread or this one is still joinable.
    template <typename Body>
    void Start(Body body)
    {
        if (m_record)
            throw std::system_error(std::make_error_code(std::errc::invalid_argument), "thread already running");
        std::unique_ptr<Record> record(new BodyRecord<Body>(std::move(body)));
        const int code = pthread_create(&m_thread, nullptr, &Run, record.get());
        if (code != 0)
            throw std::system_error(code, std::generic_category(), "thread not started");
        m_record = std::move(record);
    }

    bool Joinable() const { return m_record != nullptr; }

    void Join()
    {
        if (!m_record)
            return;
        pthread_join(m_thread, nullptr);
        m_record.reset();
    }

    // Runs routine(argument) on a thread nobody joins. Nothing is
    // allocated for it: the caller keeps argument alive for as long as
    // routine uses it. Throws std::system_error when no thread is given.
    static void StartDetached(void* (*routine)(void*), void* argument)
    {
        pthread_attr_t attributes;
        int code = pthread_attr_init(&attributes);
        if (code == 0) {
            code = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
            pthread_t thread;
            if (code == 0)
                code = pthread_create(&thread, &attributes, routine, argument);
            pthread_attr_destroy(&attributes);
        }
        if (code != 0)
            throw std::system_error(code, std::generic_category(), "thread not started");
    }

private:
    struct Record {
        virtual ~Record() = default;
        virtual void Invoke() = 0;
    };
    template <typename Body>
    struct BodyRecord final : Record {
        explicit BodyRecord(Body&& given) : body(std::move(given)) {}
        void Invoke() override { body(); }
        Body body;
    };
    static void* Run(void* record) noexcept
    {
        static_cast<Record*>(record)->Invoke();
        return nullptr;
    }

    pthread_t m_thread{};
    std::unique_ptr<Record> m_record;
};

}  // namespace veltrosan
