/*
 * Forwards the public router calls to the LumivexInner that each router creates and owns. No
 * state, locking or argument check lives at this level: refusals, error codes and message buffers
 * come back just as the inner object produced them. CLumivexRouterEx adds calls on the same inner
 * object, so they share its settings with the ordinary ones.
 */
#include "marshan/LumivexRouter.h"

#include "LumivexInner.h"

namespace veltrosan {
namespace zkr {

CLumivexRouter::CLumivexRouter() : m_inner(new LumivexInner()) {}

// Deleting the inner object stops a running capture and waits for it, so this call can block, and
// it must not be made on the capture thread itself.
CLumivexRouter::~CLumivexRouter()
{
    delete m_inner;
}

int CLumivexRouter::InitSettings(const char* content, char* errorMsgBuffer, int errorMsgBufferLen)
{
    return m_inner->InitSettingsFromString(content, errorMsgBuffer, errorMsgBufferLen);
}

int CLumivexRouter::InitSettingsFromFile(const char* filePath, char* errorMsgBuffer, int errorMsgBufferLen)
{
    return m_inner->InitSettingsFromFile(filePath, errorMsgBuffer, errorMsgBufferLen);
}

char* CLumivexRouter::OutputSettings(const char* templateName, int* errorCode)
{
    return m_inner->OutputSettings(templateName, errorCode);
}

int CLumivexRouter::OutputSettingsToFile(const char* templateName, const char* filePath)
{
    return m_inner->OutputSettingsToFile(templateName, filePath);
}

int CLumivexRouter::GetSimplifiedSettings(const char* templateName, tagSimplifiedLumivexSettings* settings)
{
    return m_inner->GetSimplifiedSettings(templateName, settings);
}

int CLumivexRouter::UpdateSettings(const char* templateName, const tagSimplifiedLumivexSettings* settings,
                                   char* errorMsgBuffer, int errorMsgBufferLen)
{
    return m_inner->UpdateSettings(templateName, settings, errorMsgBuffer, errorMsgBufferLen);
}

int CLumivexRouter::ResetSettings()
{
    return m_inner->ResetSettings();
}

// Releases the text OutputSettings returned, which is an array and so needs delete[]. Null does
// nothing; the same pointer must not be passed twice.
void CLumivexRouter::FreeString(char* content)
{
    delete[] content;
}

int CLumivexRouter::StartCapturing(const char* templateName, bool waitForThreadExit, char* errorMsgBuffer,
                                   int errorMsgBufferLen)
{
    return m_inner->StartLumivex(templateName, waitForThreadExit, errorMsgBuffer, errorMsgBufferLen);
}

void CLumivexRouter::StopCapturing(bool waitForRemainingTasks, bool waitForThreadExit)
{
    m_inner->StopLumivex(waitForRemainingTasks, waitForThreadExit);
}

// With two arguments this overload and the image one both accept a bare nullptr, which makes such
// a call ambiguous; the caller has to cast it to the type meant.
basic_structures::CCapturedResult* CLumivexRouter::Capture(const char* filePath, const char* templateName)
{
    return m_inner->CaptureFile(filePath, templateName);
}

basic_structures::CCapturedResult* CLumivexRouter::Capture(const unsigned char* fileBytes, int fileSize,
                                                           const char* templateName)
{
    return m_inner->CaptureFileBytes(fileBytes, fileSize, templateName);
}

basic_structures::CCapturedResult* CLumivexRouter::Capture(const basic_structures::CImageData* imageData,
                                                           const char* templateName)
{
    return m_inner->CaptureBuffer(imageData, templateName);
}

int CLumivexRouter::AddResultReceiver(basic_structures::CCapturedResultReceiver* receiver)
{
    return m_inner->AddResultReceiver(receiver);
}

int CLumivexRouter::RemoveResultReceiver(basic_structures::CCapturedResultReceiver* receiver)
{
    return m_inner->RemoveResultReceiver(receiver);
}

int CLumivexRouter::AddResultFilter(basic_structures::CCapturedResultFilter* filter)
{
    return m_inner->AddResultFilter(filter);
}

int CLumivexRouter::RemoveResultFilter(basic_structures::CCapturedResultFilter* filter)
{
    return m_inner->RemoveResultFilter(filter);
}

int CLumivexRouter::AddImageSourceStateListener(CImageSourceStateListener* listener)
{
    return m_inner->AddISAStateListener(listener);
}

int CLumivexRouter::RemoveImageSourceStateListener(CImageSourceStateListener* listener)
{
    return m_inner->RemoveISAStateListener(listener);
}

int CLumivexRouter::AddCaptureStateListener(CCaptureStateListener* listener)
{
    return m_inner->AddZKRStateListener(listener);
}

int CLumivexRouter::RemoveCaptureStateListener(CCaptureStateListener* listener)
{
    return m_inner->RemoveZKRStateListener(listener);
}

int CLumivexRouter::SetInput(basic_structures::CImageSourceAdapter* adapter)
{
    return m_inner->SetImageSourceAdapter(adapter);
}

// Reads the adapter the engine holds at this moment, without taking the API lock.
basic_structures::CImageSourceAdapter* CLumivexRouter::GetInput()
{
    return m_inner->GetImageSourceAdapter();
}

// The manager is a member of the inner object: it lives as long as the router, and the caller must
// not delete it.
intermediate_results::CIntermediateResultManager* CLumivexRouter::GetIntermediateResultManager()
{
    return m_inner->GetIntermediateResultManager();
}

// A refused call leaves the four flags as the caller set them; otherwise they are cleared before
// the template is examined.
int CLumivexRouterEx::ContainsTask(const char* templateName, bool& barcode, bool& textLine, bool& document,
                                   bool& codeParser)
{
    return m_inner->ContainsTask(templateName, barcode, textLine, document, codeParser);
}

// Appended text is held by the settings object and takes effect with the next InitParameter, so
// several pieces can be added before one rebuild. Options cached for captures are dropped by both
// calls.
int CLumivexRouterEx::AppendParameterContent(const char* content)
{
    return m_inner->AppendParameterContent(content);
}

int CLumivexRouterEx::InitParameter()
{
    return m_inner->InitParameter();
}

}  // namespace zkr
}  // namespace veltrosan
