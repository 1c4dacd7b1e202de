/*
 * Supports one synchronous capture from its first result to the removal of its fetcher. The
 * receiver copies the first result into the caller's pointer, while the error listener keeps the
 * latest error for the case that no result came. The state listener stops the engine at
 * exhaustion, which lets the blocked run return.
 */
#include "SynchronousCaptureHelpers.h"

#include "binding/QVL_ProductModuleManager.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace zkr {

QVLCapturedResultImp* CreateErrorResult(int code, const std::string& text)
{
    auto* result = new QVLCapturedResultImp(nullptr);
    result->basic_structures::ResultImpBase::SetErrorCode(code);
    if (!text.empty())
        result->SetErrorString(text);
    return result;
}

void CopyCapturedResult(const basic_structures::CCapturedResult* source, QVLCapturedResultImp** out)
{
    // A null source or one of another class leaves *out as it was.
    const auto* imp = dynamic_cast<const QVLCapturedResultImp*>(source);
    if (imp && out)
        *out = new QVLCapturedResultImp(*imp);
}

void CaptureBufferReceiver::OnCapturedResultReceived(basic_structures::CCapturedResult* result)
{
    // Later results are ignored; copying them would overwrite the pointer to the first copy.
    if (result && m_result && !*m_result)
        CopyCapturedResult(result, m_result);
}

void ISAErrorListener::OnErrorReceived(int errorCode, const char* errorMessage)
{
    m_code = errorCode;
    m_message = errorMessage ? errorMessage : "";
}

void ISAStateListenerInner::OnImageSourceStateReceived(ImageSourceState state)
{
    if (state == ISS_EXHAUSTED && m_engine)
        m_engine->StopLumivex(true);
}

ISAAutoRelease::~ISAAutoRelease()
{
    VTLog::m_instance.WriteTextLog(9, "~ISAAutoRelease()");
    if (m_engine) {
        VTLog::m_instance.WriteTextLog(9, "before SetISA");
        // The engine must drop the fetcher before it is deleted, or it would keep a dangling
        // pointer.
        m_engine->SetISA(nullptr);
        VTLog::m_instance.WriteTextLog(9, "after SetISA");
    }
    if (m_adapter) {
        VTLog::m_instance.WriteTextLog(9, "before DeleteFileFetcher");
        QVL_ProductModuleManager::m_Instance.GetImageProcessLoader().DeleteFileFetcher(m_adapter);
        VTLog::m_instance.WriteTextLog(9, "after DeleteFileFetcher");
    }
}

}  // namespace zkr
}  // namespace veltrosan
