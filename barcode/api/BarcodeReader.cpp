#include "strigon/BarcodeReader.h"

#include "api/BarcodeReaderInner.h"
#include "ostrune/ErrorCode.h"
#include "strigon/StrigonExports.h"

namespace veltrosan {
namespace kjq {

CBarcodeReader::CBarcodeReader() : m_inner(new BarcodeReaderInner()) {}

CBarcodeReader::~CBarcodeReader() { delete m_inner; }

int CBarcodeReader::InitRuntimeSettingsWithFile(const char* path, ConflictMode mode, char* message,
                                                int messageLength)
{
    return m_inner->LoadSettingsFromFile(path, mode, message, messageLength);
}

int CBarcodeReader::InitRuntimeSettingsWithString(const char* content, ConflictMode mode, char* message,
                                                  int messageLength)
{
    return m_inner->LoadSettingsFromString(content, mode, message, messageLength);
}

int CBarcodeReader::DecodeFile(const char* path, const char* templateName)
{
    if (m_inner->IsFrameDecoding())
        return EC_FRAME_DECODING_THREAD_EXISTS;
    return m_inner->DecodeFile(path, templateName);
}

int CBarcodeReader::DecodeBuffer(const unsigned char* buffer, int width, int height, int stride,
                                 ImagePixelFormat format, const char* templateName)
{
    if (m_inner->IsFrameDecoding())
        return EC_FRAME_DECODING_THREAD_EXISTS;
    return m_inner->DecodeBuffer(buffer, width, height, stride, format, templateName);
}

int CBarcodeReader::DecodeFileInMemory(const unsigned char* bytes, int length, const char* templateName)
{
    return m_inner->DecodeFileInMemory(bytes, length, templateName);
}

int CBarcodeReader::DecodeBase64String(const char* text, const char*)
{
    if (m_inner->IsFrameDecoding())
        return EC_FRAME_DECODING_THREAD_EXISTS;
    return text ? m_inner->Unsupported() : EC_NULL_POINTER;
}

int CBarcodeReader::DecodeDIB(void*, const char*)
{
    if (m_inner->IsFrameDecoding())
        return EC_FRAME_DECODING_THREAD_EXISTS;
    return m_inner->Unsupported();
}

int CBarcodeReader::GetAllTextResults(tagTextResultArray** results)
{
    if (m_inner->IsFrameDecoding())
        return EC_FRAME_DECODING_THREAD_EXISTS;
    return m_inner->GetAllTextResults(results);
}

void CBarcodeReader::FreeTextResults(tagTextResultArray** results) { BarcodeReaderInner::FreeTextResults(results); }

int CBarcodeReader::OutputSettingsToString(char*, int, const char*) { return m_inner->Unsupported(); }
int CBarcodeReader::OutputSettingsToStringPtr(char**, const char*) { return m_inner->Unsupported(); }

// This library never hands out a settings text, so there is none to release.
void CBarcodeReader::FreeSettingsString(char**) {}

int CBarcodeReader::OutputSettingsToFile(const char*, const char*) { return m_inner->Unsupported(); }

int CBarcodeReader::SetModeArgument(const char*, int, const char*, const char*, char*, int)
{
    return m_inner->SetModesArgument();
}

int CBarcodeReader::GetModeArgument(const char*, int, const char*, char*, int, char*, int)
{
    return m_inner->GetModesArgument();
}

const char* CBarcodeReader::GetVersion() { return KJQ_GetVersion(); }

int CBarcodeReaderEx::GetPageCount() { return m_inner->GetPageCount(); }
int CBarcodeReaderEx::SetFrameFrequency(int) { return m_inner->Unsupported(); }
int CBarcodeReaderEx::SetCountOveredFrame(int) { return m_inner->Unsupported(); }

}  // namespace kjq
}  // namespace veltrosan
