#include "QVL_ImageProcessModuleLoader.h"

#include "ostrune/FunctionLogScope.h"
#include "falvex/VT_QVLParameter.h"
#include "ostrune/ErrorCode.h"

// Resolves the FKW_ function of the same name into its slot, typed exactly
// as the library declares it.
#define VT_FKW_FIND(function) Find<decltype(&FKW_##function)>(k##function, "FKW_" #function)

namespace veltrosan {
namespace zkr {

using basic_structures::CImageData;
using basic_structures::CImageSourceAdapter;

QVL_ImageProcessModuleLoader::QVL_ImageProcessModuleLoader(const char* moduleName)
    : QVLModuleLoaderCommon(moduleName), m_slots{}
{
}

VTMatrix* QVL_ImageProcessModuleLoader::ConvertCImageDataToVTMatrix(CImageData* image, ColourChannelUsageType usage)
{
    auto function = VT_FKW_FIND(ConvertCImageData);
    return function ? function(image, usage) : nullptr;
}

VTDependencyGraph* QVL_ImageProcessModuleLoader::CreateDependencyGraph(QVLParameterBase* settings,
                                                                       const char* templateName, int* errorCode)
{
    auto function = VT_FKW_FIND(CreateDependencyGraph);
    return function ? function(settings, templateName, errorCode) : nullptr;
}

QVLParameterBase* QVL_ImageProcessModuleLoader::CreateQVLParameter(int& errorCode, const char* content, char* buffer,
                                                                   int length)
{
    auto function = VT_FKW_FIND(CreateQVLParameter);
    if (!function) {
        errorCode = EC_NULL_POINTER;
        QVLParameterBase::CopyStringToBuffer("failed to load FKW_CreateQVLParameter", buffer, length);
        return nullptr;
    }
    return function(&errorCode, content, buffer, length);
}

void QVL_ImageProcessModuleLoader::CheckTaskType(QVLParameterBase* settings, const char* templateName, bool* barcode,
                                                 bool* textLine, bool* document, bool* codeParser)
{
    auto function = VT_FKW_FIND(CheckTaskType);
    if (function)
        function(settings, templateName, barcode, textLine, document, codeParser);
}

char* QVL_ImageProcessModuleLoader::OutputQVLSettings(QVLParameterBase* settings, const char* templateName,
                                                      int& errorCode)
{
    auto function = VT_FKW_FIND(OutputQVLSettings);
    return function ? function(settings, templateName, &errorCode) : nullptr;
}

int QVL_ImageProcessModuleLoader::OutputQVLSettingsToFile(QVLParameterBase* settings, const char* templateName,
                                                          const char* path)
{
    auto function = VT_FKW_FIND(OutputQVLSettingsToFile);
    return function ? function(settings, templateName, path) : EC_OK;
}

int QVL_ImageProcessModuleLoader::GetSimplifiedSettings(QVLParameterBase* settings, const char* templateName,
                                                        tagSimplifiedLumivexSettings* simplified)
{
    auto function = VT_FKW_FIND(GetSimplifiedSettings);
    return function ? function(settings, templateName, simplified) : EC_OK;
}

int QVL_ImageProcessModuleLoader::UpdateSettings(QVLParameterBase* settings, const char* templateName,
                                                 tagSimplifiedLumivexSettings* simplified, char* buffer, int length)
{
    auto function = VT_FKW_FIND(UpdateSettings);
    return function ? function(settings, templateName, simplified, buffer, length) : EC_OK;
}

const char* QVL_ImageProcessModuleLoader::GetQVLSettingName(QVLParameterBase* settings, const char* templateName)
{
    auto function = VT_FKW_FIND(GetQVLSettingName);
    return function ? function(settings, templateName) : nullptr;
}

VT_LumivexSetting* QVL_ImageProcessModuleLoader::GetQVLSettingInfos(QVLParameterBase* settings,
                                                                    const char* templateName, int* outputRawImage,
                                                                    int* maxParallelTasks, int* timeout,
                                                                    int* minImageCaptureInterval)
{
    auto function = VT_FKW_FIND(GetQVLSettingInfos);
    return function ? function(settings, templateName, outputRawImage, maxParallelTasks, timeout,
                               minImageCaptureInterval)
                    : nullptr;
}

VT_ImageSourceSetting* QVL_ImageProcessModuleLoader::GetImageSourceSetting(QVLParameterBase* settings,
                                                                           VT_LumivexSetting* templateSetting,
                                                                           int& type)
{
    auto function = VT_FKW_FIND(GetImageSourceSetting);
    return function ? function(settings, templateSetting, &type) : nullptr;
}

SemanticProcessorGroup* QVL_ImageProcessModuleLoader::CreateSemanticProcessors(QVLParameterBase* settings,
                                                                               VT_LumivexSetting* templateSetting)
{
    auto function = VT_FKW_FIND(CreateSemanticProcessors);
    return function ? function(settings, templateSetting) : nullptr;
}

bool QVL_ImageProcessModuleLoader::FilterCodeParseInput(RegionObjectElementType elementType,
                                                        const char* targetROIDefName, int lineNumber,
                                                        const char* text, VT_SemanticSetting* semanticSetting)
{
    auto function = VT_FKW_FIND(FilterCodeParseInput);
    return function ? function(elementType, targetROIDefName, lineNumber, text, semanticSetting) : false;
}

CImageSourceAdapter* QVL_ImageProcessModuleLoader::CreateFileFetcher(
    const basic_structures::CPDFReadingParameter& parameter)
{
    auto function = VT_FKW_FIND(CreateFileFetcher);
    return function ? function(&parameter) : nullptr;
}

void QVL_ImageProcessModuleLoader::DeleteFileFetcher(CImageSourceAdapter* adapter)
{
    auto function = VT_FKW_FIND(DeleteFileFetcher);
    if (function)
        function(adapter);
}

int QVL_ImageProcessModuleLoader::FileFetcherSetPath(CImageSourceAdapter* adapter, const char* path)
{
    FunctionLogScope scope(9, "FileFetcherSetPath");
    auto function = VT_FKW_FIND(FileFetcherSetPath);
    return function ? function(adapter, path) : EC_OK;
}

int QVL_ImageProcessModuleLoader::FileFetcherSetFileBytes(CImageSourceAdapter* adapter, const unsigned char* bytes,
                                                          int size)
{
    auto function = VT_FKW_FIND(FileFetcherSetFileBytes);
    return function ? function(adapter, bytes, size) : EC_OK;
}

int QVL_ImageProcessModuleLoader::FileFetcherSetBufferBytes(CImageSourceAdapter* adapter, const CImageData* image)
{
    auto function = VT_FKW_FIND(FileFetcherSetBufferBytes);
    return function ? function(adapter, image) : EC_OK;
}

int QVL_ImageProcessModuleLoader::FileFetcherGetMaxPageCount(CImageSourceAdapter* adapter)
{
    auto function = VT_FKW_FIND(FileFetcherGetMaxPageCount);
    return function ? function(adapter) : 0;
}

}  // namespace zkr
}  // namespace veltrosan
