#pragma once

// The barcode library's plain-C entry points. The router and the
// image-processing library find them by name at run time; they include this
// header for the shapes, so a change here shows up in their builds too.
#include <vector>

#include "ostrune/CapturedResultItemType.h"
#include "ostrune/ImagePixelFormat.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
class VT_QVLParameter;
class VTReferenceFilter;
class VTRegionObject;
class VTTargetTaskSetting;
class VT_TaskObjectBase;
namespace basic_structures {
class CCapturedResult;
class QVLItemBase;
class ResultImpBase;
}  // namespace basic_structures
}  // namespace veltrosan

extern "C" {

// "10.0.31.5142", both.
VT_API const char* VT_GetLibVersion();
VT_API const char* KJQ_GetVersion();
// The library's message of a code; "Unknown error." for other codes.
VT_API const char* KJQ_GetErrorString(int errorCode);
// Frees a buffer of KJQ_ReadFileToBuffer and nulls the pointer.
VT_API void KJQ_FreeBuffer(unsigned char** buffer);
// Level first, then output mode.
VT_API void KJQ_SetLog(int mode, int level);

// A new barcode task entity with no reference taken.
VT_API veltrosan::VT_TaskObjectBase* KJQ_CreateTaskAlgEntity();
// Registers the barcode condition of the filter's settings once.
VT_API void KJQ_CreateTargetRoiDefConditionFilter(veltrosan::VTReferenceFilter* filter);
// Null unless region is a decoded barcode.
VT_API veltrosan::basic_structures::QVLItemBase* KJQ_CreateBarcodeResultItem(veltrosan::VTRegionObject* region);
// The items in order; null items gives an empty result. The third argument
// (the captured-result item type) is not used.
VT_API veltrosan::basic_structures::ResultImpBase* KJQ_CreateDecodedBarcodesResult(
    std::vector<veltrosan::VTRef<veltrosan::basic_structures::QVLItemBase>>* items,
    veltrosan::basic_structures::CCapturedResult* capturedResult, CapturedResultItemType itemType);

// Reads the template's barcode format specifications, then its barcode task
// settings; templateText is not used. The reader's message goes to the buffer
// on failure.
VT_API int KJQ_CreateParameters(veltrosan::VT_QVLParameter* parameterSet, const char* templateText,
                                char* errorMessage, int errorMessageLength);
// The barcode task setting the target task names (null and -10038 when there
// is none; 0 otherwise); the parameter set keeps it alive.
VT_API int KJQ_ReadTaskSetting(veltrosan::VT_QVLParameter* parameterSet, veltrosan::VTTargetTaskSetting* taskSetting,
                               int* errorCode, void** outTaskSetting);
// A stand-alone barcode task setting from a simplified-settings record; the
// caller owns it (one reference). Null only when the format specifications
// cannot be read; a refused record still gives the setting, with the code.
VT_API void* KJQ_CreateSimplifiedTask(veltrosan::VT_QVLParameter* parameterSet, void* simplifiedSettings,
                                      int* errorCode, char* errorMessage, int errorMessageLength);

// Reads an image file into a new pixel buffer; *buffer stays null on failure.
VT_API void KJQ_ReadFileToBuffer(const char* filePath, unsigned char** buffer, int* width, int* height, int* stride,
                                 ImagePixelFormat* format);

}  // extern "C"
