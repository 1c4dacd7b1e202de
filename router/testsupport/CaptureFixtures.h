#pragma once

// Image sources, receivers, listeners and held results for capture tests:
// the recorders keep what they were given and let the test wait for it
// without sleeping.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "marshan/CaptureStateListener.h"
#include "marshan/ImageSourceStateListener.h"
#include "marshan/LumivexRouter.h"
#include "ostrune/CapturedResult.h"
#include "ostrune/CapturedResultReceiver.h"
#include "ostrune/ImageSourceAdapter.h"
#include "ostrune/VTObjectBase.h"

namespace routertest {

using namespace veltrosan;
using namespace veltrosan::basic_structures;

// Small gray images, a new set at every start of fetching; whether more may
// come is up to the test.
class ScriptedSource : public CImageSourceAdapter {
public:
    explicit ScriptedSource(int imagesPerStart, bool more = false) : m_images(imagesPerStart), m_more(more)
    {
        SetMaxImageCount(imagesPerStart > 0 ? imagesPerStart : 1);
    }
    bool HasNextImageToFetch() const override { return m_more.load(); }
    void StartFetching() override
    {
        CImageSourceAdapter::StartFetching();
        for (int i = 0; i < m_images; ++i) {
            std::vector<unsigned char> pixels(64, static_cast<unsigned char>(16 * i + 1));
            AddImageToBuffer(new CImageData(64, pixels.data(), 8, 8, 8, IPF_GRAYSCALE), false);
        }
    }
    void SetMore(bool more) { m_more.store(more); }
    // Notes when each image was taken.
    CImageData* GetImage() override
    {
        CImageData* image = CImageSourceAdapter::GetImage();
        if (image) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_taken.push_back(std::chrono::steady_clock::now());
        }
        return image;
    }
    std::vector<std::chrono::steady_clock::time_point> TakenTimes()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_taken;
    }

private:
    int m_images;
    std::atomic<bool> m_more;
    std::mutex m_lock;
    std::vector<std::chrono::steady_clock::time_point> m_taken;
};

// The caller's reference to a synchronous result, released at scope end.
struct Held {
    explicit Held(CCapturedResult* result) : result(result) {}
    ~Held()
    {
        if (result)
            dynamic_cast<VTObjectBase*>(result)->release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CCapturedResult* operator->() const { return result; }
    int Barcodes() const
    {
        int count = 0;
        for (int i = 0; i < result->GetItemsCount(); ++i)
            count += result->GetItem(i)->GetType() == CRIT_DECODED_BARCODES ? 1 : 0;
        return count;
    }
    CCapturedResult* result;
};

// Waits, without a time limit, until a count reaches a value.
class Counter {
public:
    void Add()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_count;
        m_changed.notify_all();
    }
    void WaitFor(int count)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this, count] { return m_count >= count; });
    }
    int Get()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

// What a receiver was given, in order.
class RecordingReceiver : public CCapturedResultReceiver {
public:
    struct Record {
        int errorCode;
        std::string errorString;
        int barcodes;
        std::thread::id thread;
    };

    void OnCapturedResultReceived(CCapturedResult* result) override
    {
        int barcodes = 0;
        for (int i = 0; i < result->GetItemsCount(); ++i)
            barcodes += result->GetItem(i)->GetType() == CRIT_DECODED_BARCODES ? 1 : 0;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_records.push_back({result->GetErrorCode(), result->GetErrorString(), barcodes,
                                 std::this_thread::get_id()});
        }
        results.Add();
    }
    void OnOriginalImageResultReceived(COriginalImageResultItem*) override
    {
        originals.Add();
    }
    void OnDecodedBarcodesReceived(kjq::CDecodedBarcodesResult* result) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_barcodeResults.push_back(result);
    }
    std::vector<Record> Records()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_records;
    }
    std::vector<const void*> BarcodeResults()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_barcodeResults;
    }

    Counter results;
    Counter originals;

private:
    std::mutex m_lock;
    std::vector<Record> m_records;
    std::vector<const void*> m_barcodeResults;
};

// Records the states; ends the capture (finishing it) once the source is
// exhausted, and may tell the source to stop at its first empty buffer.
class FinishingStateListener : public zkr::CImageSourceStateListener {
public:
    // waitForExit: the stop is also asked to wait for the capture's end.
    FinishingStateListener(zkr::CLumivexRouter& router, ScriptedSource* exhaustOnEmpty = nullptr,
                           bool waitForExit = false)
        : m_router(router), m_source(exhaustOnEmpty), m_waitForExit(waitForExit)
    {
    }
    void OnImageSourceStateReceived(zkr::ImageSourceState state) override
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_states.push_back(state);
        }
        if (state == zkr::ISS_BUFFER_EMPTY && m_source)
            m_source->SetMore(false);
        if (state == zkr::ISS_EXHAUSTED)
            m_router.StopCapturing(true, m_waitForExit);
    }
    std::vector<int> TakeStates()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<int> states;
        states.swap(m_states);
        return states;
    }

private:
    zkr::CLumivexRouter& m_router;
    ScriptedSource* m_source;
    bool m_waitForExit;
    std::mutex m_lock;
    std::vector<int> m_states;
};

class CaptureStateRecorder : public zkr::CCaptureStateListener {
public:
    void OnCaptureStateChanged(zkr::CaptureState state) override
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_threads.push_back(std::this_thread::get_id());
        }
        if (state == zkr::CS_STOPPED)
            stopped.Add();
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_threads;
    }

    Counter stopped;

private:
    std::mutex m_lock;
    std::vector<std::thread::id> m_threads;
};

}  // namespace routertest
