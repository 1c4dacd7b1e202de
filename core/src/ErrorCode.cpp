#include "ostrune/ErrorCode.h"

namespace {

struct ErrorMessage {
    int code;
    const char* message;
};

constexpr ErrorMessage kMessages[] = {
    {EC_OK, "Successful."},
    {EC_UNKNOWN, "Unknown error."},
    {EC_NO_MEMORY, "Not enough memory to perform operation."},
    {EC_NULL_POINTER, "Null pointer."},
    {EC_FILE_NOT_FOUND, "The file is not found."},
    {EC_FILE_TYPE_NOT_SUPPORTED, "The file type is not supported."},
    {EC_BPP_NOT_SUPPORTED, "The BPP(Bits per pixel) is not supported."},
    {EC_INDEX_INVALID, "The index is invalid."},
    {EC_REGION_VALUE_INVALID, "The input region value parameter is invalid."},
    {EC_IMAGE_READ_FAILED, "Failed to read the image."},
    {EC_TIFF_READ_FAILED, "Failed to read the TIFF image."},
    {EC_DIB_BUFFER_INVALID, "The DIB(Device-independent bitmaps) buffer is invalid."},
    {EC_PDF_READ_FAILED, "Failed to read the PDF image."},
    {EC_PDF_DLL_MISSING, "The PDF DLL is missing."},
    {EC_PAGE_NUMBER_INVALID, "The page number is invalid."},
    {EC_CUSTOM_SIZE_INVALID, "The custom size is invalid."},
    {EC_TIMEOUT, "Operation timeout."},
    {EC_JSON_PARSE_FAILED, "Json parse failed."},
    {EC_JSON_TYPE_INVALID, "Json type invalid."},
    {EC_JSON_KEY_INVALID, "Json key invalid."},
    {EC_JSON_VALUE_INVALID, "Json value invalid or value out of range."},
    {EC_JSON_NAME_KEY_MISSING, "The mandatory key \"Name\" is missing."},
    {EC_JSON_NAME_VALUE_DUPLICATED, "The value of the key \"Name\" is duplicated."},
    {EC_TEMPLATE_NAME_INVALID, "The template name invalid."},
    {EC_JSON_NAME_REFERENCE_INVALID, "The name reference is invalid."},
    {EC_PARAMETER_VALUE_INVALID, "The parameter value invalid or out of range."},
    {EC_SET_MODE_ARGUMENT_ERROR, "Failed to set mode's argument."},
    {EC_GET_MODE_ARGUMENT_ERROR, "Failed to get mode's argument."},
    {EC_FILE_SAVE_FAILED, "Failed to save the file."},
    {EC_STAGE_TYPE_INVALID, "The Stage type is invalid."},
    {EC_IMAGE_ORIENTATION_INVALID, "The image orientation is invalid."},
    {EC_COMPLEX_TEMPLATE, "The template is complex."},
    {EC_CALL_REJECTED_WHEN_CAPTURING, "Failed to call the function while capturing in progress."},
    {EC_NO_IMAGE_SOURCE, "The input image source was not found."},
    {EC_READ_DIRECTORY_FAILED, "Failed to read directory."},
    {EC_MODULE_NOT_FOUND, "The module was not found."},
    {EC_MULTI_PAGES_NOT_SUPPORTED, "The api does not support multi-page files. Please use FileFetcher instead."},
    {EC_FILE_ALREADY_EXISTS, "The file already exists but overwriting is disabled."},
    {EC_CREATE_FILE_FAILED, "The file path does not exist but cannot be created, or the file cannot be created for any other reason."},
    {EC_IMAGE_DATA_INVALID, "The input ImageData object contains invalid parameter(s)."},
    {EC_BARCODE_FORMAT_INVALID, "The barcode format is invalid."},
    {EC_CUSTOM_MODULESIZE_INVALID, "The custom module size is invalid."},
    {EC_FRAME_DECODING_THREAD_EXISTS, "The frame decoding thread already exists."},
    {EC_STOP_DECODING_THREAD_FAILED, "Failed to stop the frame decoding thread."},
    {EC_CHARACTER_MODEL_FILE_NOT_FOUND, "Character Model file is not found."},
    {EC_QUADRILATERAL_INVALID, "The quardrilateral is invalid."},
    {EC_RESOURCE_PATH_NOT_EXIST, "The resource path does not exist."},
    {EC_RESOURCE_LOAD_FAILED, "Failed to load resource."},
    {EC_CODE_SPECIFICATION_NOT_FOUND, "The code specification is not found."},
    {EC_SOURCE_STRING_EMPTY, "The source string is empty."},
    {EC_PREPROCESS_CODE_STRING_FAILED, "Failed to preprocess the full code string."},
};

}  // namespace

const char* OQ_GetErrorString(int errorCode)
{
    for (const ErrorMessage& row : kMessages) {
        if (row.code == errorCode)
            return row.message;
    }
    return "Unknown error.";
}
