#pragma once

#include <string>

#include "engine/QVLReader.h"
#include "marshan/ImageSourceStateListener.h"
#include "ostrune/CapturedResultReceiver.h"
#include "ostrune/ImageSourceErrorListener.h"
#include "results/QVLCapturedResultImp.h"

namespace veltrosan {
namespace zkr {

// A result with no image carrying only an error.
QVLCapturedResultImp* CreateErrorResult(int code, const std::string& text);
// out receives a new copy of source when both are given.
void CopyCapturedResult(const basic_structures::CCapturedResult* source, QVLCapturedResultImp** out);

// Keeps a copy of the first captured result it is given.
class CaptureBufferReceiver : public basic_structures::CCapturedResultReceiver {
public:
    explicit CaptureBufferReceiver(QVLCapturedResultImp** result) : m_result(result) {}
    void OnCapturedResultReceived(basic_structures::CCapturedResult* result) override;

private:
    QVLCapturedResultImp** m_result;
};

// The last error the temporary fetcher reported.
class ISAErrorListener : public basic_structures::CImageSourceErrorListener {
public:
    void OnErrorReceived(int errorCode, const char* errorMessage) override;
    int GetErrorCode() const { return m_code; }
    const std::string& GetErrorMessage() const { return m_message; }

private:
    int m_code = 0;
    std::string m_message;
};

// Finishes the engine's work once the fetcher is exhausted.
class ISAStateListenerInner : public CImageSourceStateListener {
public:
    explicit ISAStateListenerInner(QVLReader* engine) : m_engine(engine) {}
    void OnImageSourceStateReceived(ImageSourceState state) override;

private:
    QVLReader* m_engine;
};

// On every way out of a synchronous capture: the engine lets go of the
// temporary fetcher, which is then deleted.
class ISAAutoRelease {
public:
    ISAAutoRelease(basic_structures::CImageSourceAdapter* adapter, QVLReader* engine)
        : m_adapter(adapter), m_engine(engine)
    {
    }
    ~ISAAutoRelease();
    ISAAutoRelease(const ISAAutoRelease&) = delete;
    ISAAutoRelease& operator=(const ISAAutoRelease&) = delete;

private:
    basic_structures::CImageSourceAdapter* m_adapter;
    QVLReader* m_engine;
};

}  // namespace zkr
}  // namespace veltrosan
