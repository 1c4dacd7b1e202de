#pragma once

// The plain-C interface of this library: every function the router and the
// application bind by name. Failures are returned as error codes or written
// through an int*; messages are copied into the caller's buffer; no
// exception leaves a function. New objects start with reference count 0 and
// belong to the caller; returned settings pointers are borrowed from the
// parameter set; returned buffers are freed with FKW_FreeBuffer.

#include "falvex/FileFetcher.h"
#include "falvex/SimplifiedLumivexSettings.h"
#include "ostrune/ColourChannelUsageType.h"
// VT_GetLibVersion: every library exports its version under that one name;
// this library's answers "2.0.31.5142".
#include "ostrune/CoreModule.h"
#include "ostrune/ImageData.h"
#include "ostrune/ImagePixelFormat.h"
#include "ostrune/QVLParameterBase.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {
class VT_QVLParameter;
class VT_LumivexSetting;
class VT_ImageSourceSetting;
class VT_SemanticSetting;
class VTDependencyGraph;
class VTMatrix;
class SemanticProcessorGroup;
}  // namespace veltrosan

// Always returns a set (a failed parse still gives a valid one); *errorCode
// and the message tell whether the text was taken.
VT_EXTERN_C VT_API veltrosan::VT_QVLParameter* FKW_CreateQVLParameter(int* errorCode, const char* settingsJson,
                                                                      char* errorMessage, int errorMessageLength);
// JSON of one capture template ("*": the whole set), zero-terminated, or
// null with *errorCode -10000 for a name the set does not hold.
VT_EXTERN_C VT_API char* FKW_OutputQVLSettings(veltrosan::QVLParameterBase* set, const char* templateName,
                                               int* errorCode);
// 0, -10000 (null set), -10036 (unknown template), -10058 (file not written).
VT_EXTERN_C VT_API int FKW_OutputQVLSettingsToFile(veltrosan::QVLParameterBase* set, const char* templateName,
                                                   const char* filePath);
VT_EXTERN_C VT_API const char* FKW_GetQVLSettingName(veltrosan::QVLParameterBase* set, const char* templateName);
VT_EXTERN_C VT_API veltrosan::VT_LumivexSetting* FKW_GetQVLSettingInfos(veltrosan::QVLParameterBase* set,
                                                                        const char* templateName, int* outputRawImage,
                                                                        int* maxParallelTasks, int* timeout,
                                                                        int* minImageCaptureInterval);
VT_EXTERN_C VT_API veltrosan::VT_ImageSourceSetting* FKW_GetImageSourceSetting(
    veltrosan::QVLParameterBase* set, veltrosan::VT_LumivexSetting* captureTemplate, int* sourceType);
VT_EXTERN_C VT_API veltrosan::VTDependencyGraph* FKW_CreateDependencyGraph(veltrosan::QVLParameterBase* set,
                                                                           const char* templateName, int* errorCode);
// Takes the image over in every case.
VT_EXTERN_C VT_API veltrosan::VTMatrix* FKW_ConvertCImageData(veltrosan::basic_structures::CImageData* image,
                                                              ColourChannelUsageType usage);
VT_EXTERN_C VT_API void FKW_FreeBuffer(void** buffer);
VT_EXTERN_C VT_API unsigned char* FKW_DIBReadFromFile(const char* filePath, int* dibLength, int* errorCode);
// 0, or the reader's error code with no output written.
VT_EXTERN_C VT_API int FKW_ReadFileToBuffer(const char* filePath, unsigned char** buffer, int* width, int* height,
                                            int* stride, ImagePixelFormat* format);
VT_EXTERN_C VT_API void FKW_ReadDIB(void* dib, int dibLength, int* errorCode, int colourMode);

VT_EXTERN_C VT_API int FKW_GetSimplifiedSettings(veltrosan::QVLParameterBase* set, const char* templateName,
                                                 tagSimplifiedLumivexSettings* settings);
// Applies the whole record or nothing: a failed call leaves the set as it was.
VT_EXTERN_C VT_API int FKW_UpdateSettings(veltrosan::QVLParameterBase* set, const char* templateName,
                                          tagSimplifiedLumivexSettings* settings, char* errorMessage,
                                          int errorMessageLength);

VT_EXTERN_C VT_API void FKW_CheckTaskType(veltrosan::QVLParameterBase* set, const char* templateName,
                                          bool* hasBarcodeTask, bool* hasTextLineTask, bool* hasDocumentTask,
                                          bool* hasCodeParserTask);
VT_EXTERN_C VT_API veltrosan::SemanticProcessorGroup* FKW_CreateSemanticProcessors(
    veltrosan::QVLParameterBase* set, veltrosan::VT_LumivexSetting* captureTemplate);
VT_EXTERN_C VT_API bool FKW_FilterCodeParseInput(veltrosan::RegionObjectElementType elementType,
                                                 const char* targetROIDefName, int lineNumber, const char* text,
                                                 veltrosan::VT_SemanticSetting* semanticSetting);
