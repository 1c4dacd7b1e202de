/*
 * Plain-C entry points that load images from files or memory and turn them into matrices, raw
 * buffers or error codes. Each runs its body through CallGuarded, so an exception ends as a null
 * pointer, as EC_UNKNOWN or, where nothing is returned, as a log entry. The functions keep no
 * state of their own; they share the logger, and the DIB reader uses the one image module loader.
 */
#include <memory>
#include <new>

#include "ApiBoundary.h"
#include "falvex/FKW_Functions.h"
#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/CImageDataWrapper.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/PixelConversion.h"
#include "ostrune/VTLog.h"

using namespace veltrosan;
using veltrosan::basic_structures::CImageData;
using veltrosan::fkw::CallGuarded;

namespace {

void logPointer(const char* format, const void* pointer)
{
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, format, pointer);
}

}  // namespace

VTMatrix* FKW_ConvertCImageData(CImageData* image, ColourChannelUsageType usage)
{
    return CallGuarded<VTMatrix*>("FKW_ConvertCImageData", nullptr, [&]() -> VTMatrix* {
        if (!image)
            return nullptr;
        logPointer("FKW_ConvertCImageData ptr before cast %p", image);
        // An image that is a matrix already goes back as the same object, with usage ignored. This
        // has to come before ownership is taken, or the returned matrix would be deleted on the
        // way out.
        VTMatrix* same = dynamic_cast<VTMatrix*>(image);
        logPointer("FKW_ConvertCImageData ptr after cast %p", same);
        if (same)
            return same;

        // The caller hands the image over: it lives on in the matrix or dies here.
        std::unique_ptr<CImageData> owned(image);
        int code = EC_OK;
        // With EC_OK, a null result keeps the input image as it is, while a non-null one replaces
        // it and the assignment deletes the input. With another code the return deletes the input,
        // so the caller must not touch image afterwards.
        std::unique_ptr<CImageData> converted(VT_ConvertImageDataWithErrorCode(owned.get(), usage, &code));
        if (code != EC_OK)
            return nullptr;
        if (converted)
            owned = std::move(converted);
        VTRef<CImageDataWrapper> wrapper = MakeRef<CImageDataWrapper>(owned.release());
        std::unique_ptr<VTMatrix> matrix(new VTMatrix());
        matrix->CreateMat(wrapper);
        logPointer("FKW_ConvertCImageData srcImg %p", matrix.get());
        return matrix.release();
    });
}

unsigned char* FKW_DIBReadFromFile(const char* filePath, int* dibLength, int* errorCode)
{
    return CallGuarded<unsigned char*>("FKW_DIBReadFromFile", nullptr, [&]() -> unsigned char* {
        if (!dibLength || !errorCode)
            return nullptr;
        if (!filePath) {
            *errorCode = EC_FILE_NOT_FOUND;
            return nullptr;
        }
        KJQImgIOModuleLoader& loader = KJQImgIOModuleLoader::m_Instance;
        loader.Init();
        unsigned char* dib = loader.KJQ_DIBReadFromFile(filePath, *dibLength, *errorCode);
        // No image is never a success.
        if (!dib && *errorCode == EC_OK)
            *errorCode = EC_IMAGE_READ_FAILED;
        return dib;
    });
}

int FKW_ReadFileToBuffer(const char* filePath, unsigned char** buffer, int* width, int* height, int* stride,
                         ImagePixelFormat* format)
{
    return CallGuarded<int>("FKW_ReadFileToBuffer", EC_UNKNOWN, [&]() -> int {
        if (!filePath || !buffer || !width || !height || !stride || !format)
            return EC_NULL_POINTER;
        int code = EC_OK;
        VTRef<VTMatrix> matrix(ReadVTMatrixFromFile(filePath, code, VTCM_AUTO));
        // The reader's own code is tested before the null matrix, so its more exact reason wins
        // over EC_IMAGE_READ_FAILED.
        if (code != EC_OK)
            return code;
        if (!matrix)
            return EC_IMAGE_READ_FAILED;
        // Results go to locals first: the caller's five outputs are written together on success
        // and stay untouched on each failure return.
        unsigned char* bytes = nullptr;
        int length = 0;
        int w = 0;
        int h = 0;
        int s = 0;
        ImagePixelFormat f = IPF_GRAYSCALE;
        matrix->ConvertToBuffer(bytes, length, w, h, s, f, true);
        if (!bytes)
            return EC_IMAGE_READ_FAILED;
        *buffer = bytes;
        *width = w;
        *height = h;
        *stride = s;
        *format = f;
        return EC_OK;
    });
}

void FKW_ReadDIB(void* dib, int dibLength, int* errorCode, int colourMode)
{
    CallGuarded("FKW_ReadDIB", [&] {
        if (!errorCode)
            return;
        // The decoded matrix is dropped on return, so the caller learns only the code.
        VTMatrix scratch;
        int code = EC_OK;
        // Caught here because CallGuarded would only log the exception and leave errorCode
        // unwritten.
        try {
            GetMatrixByDIB(dib, dibLength, code, colourMode, &scratch);
        } catch (const std::bad_alloc&) {
            code = EC_NO_MEMORY;
        }
        *errorCode = code;
    });
}
