#include "api/BarcodeErrorTable.h"

namespace veltrosan {
namespace kjq {

namespace {

struct ErrorRow {
    int code;
    const char* message;
};

const ErrorRow kErrors[] = {
    {0, "Successful."},
    {-10000, "Unknown error."},
    {-10001, "Not enough memory to perform operation."},
    {-10002, "Null pointer."},
    {-10005, "The file is not found."},
    {-10006, "The file type is not supported."},
    {-10007, "The BPP(Bits per pixel) is not supported."},
    {-10008, "The index is invalid."},
    {-30009, "The barcode format is invalid."},
    {-10010, "The input region value parameter is invalid."},
    {-10012, "Failed to read the image."},
    {-10013, "Failed to read the TIFF image."},
    {-10018, "The DIB(Device-independent bitmaps) buffer is invalid."},
    {-10021, "Failed to read the PDF file."},
    {-10022, "The PDF DLL is missing."},
    {-10023, "The page number is invalid."},
    {-10024, "The custom size is invalid."},
    {-30025, "The custom module size is invalid."},
    {-10026, "Recognition timeout."},
    {-10030, "Failed to parse json string."},
    {-10031, "The value type is invalid."},
    {-10032, "The key is invalid."},
    {-10033, "The value is invalid or out of range."},
    {-10034, "The mandatory key \"Name\" is missing."},
    {-10035, "The value of the key \"Name\" is duplicated."},
    {-10036, "The template name is invalid."},
    {-10037, "The name reference is invalid."},
    {-10038, "The parameter value is invalid or out of range."},
    {-30049, "The frame decoding thread is already existed."},
    {-30050, "Failed to stop the frame decoding thread."},
    {-10051, "Failed to set mode's argument."},
    {-10055, "Failed to get mode's argument."},
};

}  // namespace

const char* get_errorString(int code)
{
    for (const ErrorRow& row : kErrors) {
        if (row.code == code)
            return row.message;
    }
    return "Unknown error.";
}

}  // namespace kjq
}  // namespace veltrosan
