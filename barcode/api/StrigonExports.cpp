// The thin plain-C entries of the library: each creates or forwards to an
// object of the library and reports failure by code, never by exception.
#include "strigon/StrigonExports.h"

#include <memory>
#include <string>

#include "api/BarcodeErrorTable.h"
#include "api/BarcodeResultItemImp.h"
#include "api/DecodedBarcodesResultImp.h"
#include "api/KJQImage.h"
#include "api/KJQParameterReaders.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTReferenceFilter.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTTargetTaskSetting.h"
#include "sections/KJQBarcodeFilterCondition.h"
#include "strigon/BarcodeReaderModule.h"

using namespace veltrosan;

// Objects cross the boundary new, with no reference taken: the receiver's
// handle takes the first.

const char* KJQ_GetVersion()
{
    // Strigon's own constant: VT_GetLibVersion called from here could bind to
    // another kit library's definition.
    return kjq::CBarcodeReaderModule::GetVersion();
}

const char* KJQ_GetErrorString(int errorCode)
{
    return kjq::get_errorString(errorCode);
}

void KJQ_FreeBuffer(unsigned char** buffer)
{
    if (!buffer || !*buffer)
        return;
    // The buffer must come from new[]. Setting the caller's pointer to null afterwards makes a
    // second call with the same variable return at the check above.
    delete[] *buffer;
    *buffer = nullptr;
}

void KJQ_SetLog(int mode, int level)
{
    VTLog::m_instance.SetLevel(level);
    VTLog::m_instance.SetMode(mode);
}

VT_TaskObjectBase* KJQ_CreateTaskAlgEntity()
{
    // An exception from the constructor ends here as null, so the caller has to test the pointer;
    // no code tells the reason.
    try {
        return new kjq::KJQImage();
    } catch (...) {
        return nullptr;
    }
}

void KJQ_CreateTargetRoiDefConditionFilter(VTReferenceFilter* filter)
{
    if (!filter)
        return;
    // Nothing is built here: the filter gets a callback that fills the condition table from the
    // settings passed to it.
    filter->CreateFilterConditionObject([](const VT_ReferenceObjectFilter* settings, FilterConditionTable& table) {
        // An entry already in the table wins, so running the callback twice on one table does not
        // replace the first condition.
        if (table.count(ROET_DECODED_BARCODE) || !settings)
            return;
        // Settings without a barcode condition leave the table without an entry for
        // ROET_DECODED_BARCODE.
        VTRef<VTLX_BarcodeFilteringConditionStruct> condition = settings->GetBarcodeFilteringCondition();
        if (!condition)
            return;
        table[ROET_DECODED_BARCODE] =
            VTRef<VTFilterConditionBase>(new kjq::KJQBarcodeFilterCondition(condition.get()));
    });
}

basic_structures::QVLItemBase* KJQ_CreateBarcodeResultItem(VTRegionObject* region)
{
    // The cast is checked at run time, so a region of another kind gives null, just as a null
    // region does.
    const auto* element = region ? dynamic_cast<const kjq::intermediate_results::CDecodedBarcodeElement*>(region)
                                 : nullptr;
    if (!element)
        return nullptr;
    try {
        return new kjq::BarcodeResultItemImp(element);
    } catch (...) {
        return nullptr;
    }
}

basic_structures::ResultImpBase* KJQ_CreateDecodedBarcodesResult(
    std::vector<VTRef<basic_structures::QVLItemBase>>* items, basic_structures::CCapturedResult* capturedResult,
    CapturedResultItemType)
{
    try {
        // The unique_ptr owns the result while items are added; if AddResultItem throws, the
        // half-filled result is freed and null is returned.
        auto result = std::make_unique<kjq::DecodedBarcodesResultImp>(capturedResult);
        // A null items list is no failure: it gives a result to which no items were added.
        if (items) {
            for (const VTRef<basic_structures::QVLItemBase>& item : *items)
                result->AddResultItem(item);
        }
        return result.release();
    } catch (...) {
        return nullptr;
    }
}

int KJQ_CreateParameters(VT_QVLParameter* parameterSet, const char*, char* errorMessage, int errorMessageLength)
{
    if (!parameterSet)
        return EC_NULL_POINTER;
    std::string errorText;
    // The format specifications are created first and the task settings only if that succeeded, so
    // code and errorText belong to the first step that failed.
    int code = parameterSet->CreateParameters<KJQ_BarcodeFormatSpecification>(errorText);
    if (code == EC_OK)
        code = parameterSet->CreateParameters<KJQ_BarcodeReaderTaskSetting>(errorText);
    // errorMessage is written only on failure; after success the caller's buffer keeps what it
    // held.
    if (code != EC_OK)
        QVLParameterBase::CopyStringToBuffer(errorText, errorMessage, errorMessageLength);
    return code;
}

int KJQ_ReadTaskSetting(VT_QVLParameter* parameterSet, VTTargetTaskSetting* taskSetting, int* errorCode,
                        void** outTaskSetting)
{
    int localCode = EC_OK;
    // code refers to the caller's variable or, when errorCode is null, to a local one, so the
    // lines below can assign it without testing the pointer again.
    int& code = errorCode ? *errorCode : localCode;
    VTRef<KJQ_BarcodeReaderTaskSetting> setting;
    if (parameterSet && taskSetting)
        setting = parameterSet->GetParameter<KJQ_BarcodeReaderTaskSetting>(taskSetting->GetTaskName());
    // A null parameterSet, a null taskSetting and a task name with no setting all end here with
    // the same code. The log line therefore tests taskSetting before it asks for the name.
    if (!setting) {
        VTLog::m_instance.WriteTextLog(9, "GetParameter<KJQ_BarcodeReaderTaskSetting> returns empty task,task name:%s",
                                       taskSetting ? taskSetting->GetTaskName().c_str() : "");
        code = EC_PARAMETER_VALUE_INVALID;
    } else {
        VTLog::m_instance.WriteTextLog(9, "taskSettingRef is not null.");
        // Success says so: the caller's earlier value is not a result.
        code = EC_OK;
    }
    // The raw pointer carries no reference of its own: setting gives up its hold on return, so the
    // object must be kept alive by another holder. On failure the caller's pointer is set to null.
    if (outTaskSetting)
        *outTaskSetting = setting.get();
    return code;
}

void* KJQ_CreateSimplifiedTask(VT_QVLParameter* parameterSet, void* simplifiedSettings, int* errorCode,
                               char* errorMessage, int errorMessageLength)
{
    int localCode = EC_OK;
    int& code = errorCode ? *errorCode : localCode;
    if (!parameterSet) {
        code = EC_NULL_POINTER;
        return nullptr;
    }
    try {
        std::string errorText;
        // The format specifications must exist before the task is built, because the default ones
        // are attached to it below.
        code = parameterSet->CreateParameters<KJQ_BarcodeFormatSpecification>(errorText);
        if (code != EC_OK) {
            QVLParameterBase::CopyStringToBuffer(errorText, errorMessage, errorMessageLength);
            return nullptr;
        }
        // Until release the unique_ptr owns the task, so an exception in a later step frees it.
        auto setting = std::make_unique<KJQ_BarcodeReaderTaskSetting>(parameterSet);
        // A stamped name, with a counter when that second's name is taken too.
        setting->SetName(FreeDefaultParameterName(*parameterSet->GetTaskMapPointer(TT_BARCODE),
                                                  KJQ_BarcodeReaderTaskSetting::GetDefaultName()));
        // The cast gives null for an entry that is not a KJQ_BarcodeFormatSpecification, and that
        // null is passed on to AddDefaultFormatSpecification.
        for (const VTRef<VT_ParameterFieldBase>& specification : parameterSet->GetDefaultSpecifications(TT_BARCODE))
            setting->AddDefaultFormatSpecification(dynamic_cast<KJQ_BarcodeFormatSpecification*>(specification.get()));
        // A failure here is reported through code and errorMessage, yet the task is still
        // returned. A non-null pointer therefore does not mean success, and the caller owns the
        // object either way.
        code = setting->UpdateSettings(simplifiedSettings, errorMessage, errorMessageLength);
        // The caller reads the pointer as the parameter base.
        return static_cast<VT_ParameterFieldBase*>(setting.release());
    } catch (...) {
        // Whatever was thrown is reported as EC_NO_MEMORY, not just a failed allocation.
        code = EC_NO_MEMORY;
        return nullptr;
    }
}

void KJQ_ReadFileToBuffer(const char* filePath, unsigned char** buffer, int* width, int* height, int* stride,
                          ImagePixelFormat* format)
{
    if (!buffer)
        return;
    // A failed read must leave nothing the caller could take for a result.
    *buffer = nullptr;
    // All the outputs are required, since the conversion writes through each of them. With one
    // missing, the file is not read.
    if (!filePath || !width || !height || !stride || !format)
        return;
    int code = EC_OK;
    VTRef<VTMatrix> matrix(VTMatrix::ReadVTMatrixFromFile(filePath, code, 2));
    // After a failed read only *buffer has been changed; width, height, stride and format keep the
    // caller's values, so the caller must test *buffer first.
    if (code != EC_OK || !matrix)
        return;
    int length = 0;
    // The length stays local and is not handed to the caller, who gets the height and stride
    // instead.
    matrix->ConvertToBuffer(*buffer, length, *width, *height, *stride, *format, true);
}
