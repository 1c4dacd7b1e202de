#include "marshan/LumivexRouter.h"

#include "LumivexInner.h"

namespace veltrosan {
namespace zkr {

CLumivexRouter::CLumivexRouter() : m_inner(new LumivexInner()) {}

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

void CLumivexRouter::FreeString(char* content)
{
    delete[] content;
}

int CLumivexRouterEx::ContainsTask(const char* templateName, bool& barcode, bool& textLine, bool& document,
                                   bool& codeParser)
{
    return m_inner->ContainsTask(templateName, barcode, textLine, document, codeParser);
}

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
