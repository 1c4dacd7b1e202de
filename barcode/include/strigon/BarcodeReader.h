#pragma once

#include "ostrune/ImagePixelFormat.h"
#include "ostrune/VTExport.h"
#include "strigon/TextResult.h"

namespace veltrosan {
namespace kjq {

class BarcodeReaderInner;

// How a settings load treats templates already loaded; a load always
// replaces the whole set.
enum ConflictMode { CM_IGNORE = 1, CM_OVERWRITE = 2 };

// The direct barcode reader: decodes files and pixel buffers on the
// caller's thread with the templates of a settings file. One caller at a
// time; results are released with FreeTextResults.
class VT_API CBarcodeReader {
public:
    CBarcodeReader();
    ~CBarcodeReader();
    CBarcodeReader(const CBarcodeReader&) = delete;
    CBarcodeReader& operator=(const CBarcodeReader&) = delete;

    int InitRuntimeSettingsWithFile(const char* path, ConflictMode mode, char* message, int messageLength);
    int InitRuntimeSettingsWithString(const char* content, ConflictMode mode, char* message, int messageLength);

    int DecodeFile(const char* path, const char* templateName = "");
    int DecodeBuffer(const unsigned char* buffer, int width, int height, int stride, ImagePixelFormat format,
                     const char* templateName = "");
    int DecodeFileInMemory(const unsigned char* bytes, int length, const char* templateName = "");
    // Base64 texts and device-independent bitmap handles are not read by
    // this library: -10000.
    int DecodeBase64String(const char* text, const char* templateName = "");
    int DecodeDIB(void* dib, const char* templateName = "");

    int GetAllTextResults(tagTextResultArray** results);
    static void FreeTextResults(tagTextResultArray** results);

    // Writing settings out is not offered: -10000, outputs untouched.
    int OutputSettingsToString(char* buffer, int length, const char* templateName);
    int OutputSettingsToStringPtr(char** text, const char* templateName);
    void FreeSettingsString(char** text);
    int OutputSettingsToFile(const char* path, const char* templateName);
    // Mode arguments are not offered: -10051 and -10055.
    int SetModeArgument(const char* modesName, int index, const char* argumentName, const char* argumentValue,
                        char* message, int messageLength);
    int GetModeArgument(const char* modesName, int index, const char* argumentName, char* value, int valueLength,
                        char* message, int messageLength);

    static const char* GetVersion();

protected:
    BarcodeReaderInner* m_inner;
};

class VT_API CBarcodeReaderEx : public CBarcodeReader {
public:
    // The pages of the last file decode.
    int GetPageCount();
    int SetFrameFrequency(int frequency);
    int SetCountOveredFrame(int count);
};

}  // namespace kjq
}  // namespace veltrosan
