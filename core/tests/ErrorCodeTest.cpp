#include <gtest/gtest.h>

#include <string>

#include "ostrune/ErrorCode.h"

TEST(ErrorCode, EveryMessageExactly)
{
    // The whole table, in its order: every text is the system's own, byte for byte.
    const struct { int code; const char* text; } cases[] = {
        {0, "Successful."},
        {-10000, "Unknown error."},
        {-10001, "Not enough memory to perform operation."},
        {-10002, "Null pointer."},
        {-10005, "The file is not found."},
        {-10006, "The file type is not supported."},
        {-10007, "The BPP(Bits per pixel) is not supported."},
        {-10008, "The index is invalid."},
        {-10010, "The input region value parameter is invalid."},
        {-10012, "Failed to read the image."},
        {-10013, "Failed to read the TIFF image."},
        {-10018, "The DIB(Device-independent bitmaps) buffer is invalid."},
        {-10021, "Failed to read the PDF image."},
        {-10022, "The PDF DLL is missing."},
        {-10023, "The page number is invalid."},
        {-10024, "The custom size is invalid."},
        {-10026, "Operation timeout."},
        {-10030, "Json parse failed."},
        {-10031, "Json type invalid."},
        {-10032, "Json key invalid."},
        {-10033, "Json value invalid or value out of range."},
        {-10034, "The mandatory key \"Name\" is missing."},
        {-10035, "The value of the key \"Name\" is duplicated."},
        {-10036, "The template name invalid."},
        {-10037, "The name reference is invalid."},
        {-10038, "The parameter value invalid or out of range."},
        {-10051, "Failed to set mode's argument."},
        {-10055, "Failed to get mode's argument."},
        {-10058, "Failed to save the file."},
        {-10059, "The Stage type is invalid."},
        {-10060, "The image orientation is invalid."},
        {-10061, "The template is complex."},
        {-10062, "Failed to call the function while capturing in progress."},
        {-10063, "The input image source was not found."},
        {-10064, "Failed to read directory."},
        {-10065, "The module was not found."},
        {-10066, "The api does not support multi-page files. Please use FileFetcher instead."},
        {-10067, "The file already exists but overwriting is disabled."},
        {-10068, "The file path does not exist but cannot be created, or the file cannot be created for any other reason."},
        {-10069, "The input ImageData object contains invalid parameter(s)."},
        {-30009, "The barcode format is invalid."},
        {-30025, "The custom module size is invalid."},
        {-30049, "The frame decoding thread already exists."},
        {-30050, "Failed to stop the frame decoding thread."},
        {-40100, "Character Model file is not found."},
        {-50057, "The quardrilateral is invalid."},
        {-90001, "The resource path does not exist."},
        {-90002, "Failed to load resource."},
        {-90003, "The code specification is not found."},
        {-90004, "The source string is empty."},
        {-90005, "Failed to preprocess the full code string."},
    };
    static_assert(sizeof cases / sizeof cases[0] == 51, "one row per code");
    for (const auto& c : cases)
        EXPECT_STREQ(OQ_GetErrorString(c.code), c.text) << c.code;
}

TEST(ErrorCode, UnlistedCodesAreUnknown)
{
    for (int code : {1, -1, -10009, -10003, -99999, 2147483647})
        EXPECT_STREQ(OQ_GetErrorString(code), "Unknown error.") << code;
}

TEST(ErrorCode, EveryEnumeratorHasItsOwnMessage)
{
    // A code added to the enumeration without a row would read "Unknown error.".
    for (int code : {EC_NO_MEMORY, EC_FILE_NOT_FOUND, EC_FILE_TYPE_NOT_SUPPORTED, EC_BPP_NOT_SUPPORTED,
                     EC_INDEX_INVALID, EC_REGION_VALUE_INVALID, EC_IMAGE_READ_FAILED, EC_TIFF_READ_FAILED,
                     EC_DIB_BUFFER_INVALID, EC_PDF_READ_FAILED, EC_PAGE_NUMBER_INVALID, EC_CUSTOM_SIZE_INVALID,
                     EC_JSON_TYPE_INVALID, EC_JSON_KEY_INVALID, EC_JSON_NAME_REFERENCE_INVALID,
                     EC_PARAMETER_VALUE_INVALID, EC_SET_MODE_ARGUMENT_ERROR, EC_GET_MODE_ARGUMENT_ERROR,
                     EC_FILE_SAVE_FAILED, EC_STAGE_TYPE_INVALID, EC_IMAGE_ORIENTATION_INVALID,
                     EC_COMPLEX_TEMPLATE, EC_NO_IMAGE_SOURCE, EC_READ_DIRECTORY_FAILED,
                     EC_FILE_ALREADY_EXISTS, EC_CREATE_FILE_FAILED, EC_CUSTOM_MODULESIZE_INVALID,
                     EC_FRAME_DECODING_THREAD_EXISTS, EC_STOP_DECODING_THREAD_FAILED,
                     EC_RESOURCE_PATH_NOT_EXIST, EC_RESOURCE_LOAD_FAILED, EC_CODE_SPECIFICATION_NOT_FOUND,
                     EC_SOURCE_STRING_EMPTY})
        EXPECT_NE(std::string(OQ_GetErrorString(code)), "Unknown error.") << code;
}
