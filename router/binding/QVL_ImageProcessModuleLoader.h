#pragma once

#include "QVLModuleLoaderCommon.h"
#include "falvex/FKW_Functions.h"

namespace veltrosan {
namespace zkr {

// The image-processing library's FKW_ functions, resolved by name. Each
// wrapper forwards its arguments unchanged; a missing function gives the
// value named beside it. While the module is not found every call whose
// function is still unknown searches again.
class QVL_ImageProcessModuleLoader : public QVLModuleLoaderCommon {
public:
    explicit QVL_ImageProcessModuleLoader(const char* moduleName);

    // Takes the image over [null].
    VTMatrix* ConvertCImageDataToVTMatrix(basic_structures::CImageData* image, ColourChannelUsageType usage);
    // [null, errorCode untouched]
    VTDependencyGraph* CreateDependencyGraph(QVLParameterBase* settings, const char* templateName, int* errorCode);
    // Missing: errorCode -10002, "failed to load FKW_CreateQVLParameter" in the buffer, null.
    QVLParameterBase* CreateQVLParameter(int& errorCode, const char* content, char* buffer, int length);
    // [flags untouched]
    void CheckTaskType(QVLParameterBase* settings, const char* templateName, bool* barcode, bool* textLine,
                       bool* document, bool* codeParser);
    // [null]; the text is freed with an array delete.
    char* OutputQVLSettings(QVLParameterBase* settings, const char* templateName, int& errorCode);
    // [0]
    int OutputQVLSettingsToFile(QVLParameterBase* settings, const char* templateName, const char* path);
    // [0]
    int GetSimplifiedSettings(QVLParameterBase* settings, const char* templateName,
                              tagSimplifiedLumivexSettings* simplified);
    // [0]
    int UpdateSettings(QVLParameterBase* settings, const char* templateName, tagSimplifiedLumivexSettings* simplified,
                       char* buffer, int length);
    // [null]
    const char* GetQVLSettingName(QVLParameterBase* settings, const char* templateName);
    // [null]
    VT_LumivexSetting* GetQVLSettingInfos(QVLParameterBase* settings, const char* templateName, int* outputRawImage,
                                          int* maxParallelTasks, int* timeout, int* minImageCaptureInterval);
    // [null]
    VT_ImageSourceSetting* GetImageSourceSetting(QVLParameterBase* settings, VT_LumivexSetting* templateSetting,
                                                 int& type);
    // [null]
    SemanticProcessorGroup* CreateSemanticProcessors(QVLParameterBase* settings, VT_LumivexSetting* templateSetting);
    // [false]
    bool FilterCodeParseInput(RegionObjectElementType elementType, const char* targetROIDefName, int lineNumber,
                              const char* text, VT_SemanticSetting* semanticSetting);
    // [null]
    basic_structures::CImageSourceAdapter* CreateFileFetcher(const basic_structures::CPDFReadingParameter& parameter);
    // [nothing]
    void DeleteFileFetcher(basic_structures::CImageSourceAdapter* adapter);
    // [0] each
    int FileFetcherSetPath(basic_structures::CImageSourceAdapter* adapter, const char* path);
    int FileFetcherSetFileBytes(basic_structures::CImageSourceAdapter* adapter, const unsigned char* bytes, int size);
    int FileFetcherSetBufferBytes(basic_structures::CImageSourceAdapter* adapter,
                                  const basic_structures::CImageData* image);
    int FileFetcherGetMaxPageCount(basic_structures::CImageSourceAdapter* adapter);

private:
    enum SlotIndex {
        kConvertCImageData, kCreateDependencyGraph, kCreateQVLParameter, kCheckTaskType, kOutputQVLSettings,
        kOutputQVLSettingsToFile, kGetSimplifiedSettings, kUpdateSettings, kGetQVLSettingName, kGetQVLSettingInfos,
        kGetImageSourceSetting, kCreateSemanticProcessors, kFilterCodeParseInput, kCreateFileFetcher,
        kDeleteFileFetcher, kFileFetcherSetPath, kFileFetcherSetFileBytes, kFileFetcherSetBufferBytes,
        kFileFetcherGetMaxPageCount, kSlotCount
    };

    template <typename F>
    F Find(SlotIndex index, const char* name)
    {
        return reinterpret_cast<F>(Resolve(m_slots[index], name));
    }

    Slot m_slots[kSlotCount];
};

}  // namespace zkr
}  // namespace veltrosan
