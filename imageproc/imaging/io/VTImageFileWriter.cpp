/*
 * Writes pictures and raw bytes to disk so that a reader of the target path never meets a
 * half-written file. Data goes to a temporary file in the same directory, which Commit renames
 * into place once it is complete and closed, or removes. CVMatWriteToFile picks the route by
 * extension: image formats go through a format node, while PDF output is built in memory, merged
 * with a document already at the path, and then written as plain bytes.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTImageDecode.h"
#include "falvex/VTImageNode.h"
#include "imaging/io/VTPdfOutput.h"
#include "ostrune/ErrorCode.h"

namespace veltrosan {

namespace {

// A path without a dot comes back whole, so "Scan.PDF" and a bare "pdf" both give "pdf". Only A to
// Z are changed, whatever the locale.
std::string LowerExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? path : path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// A new file beside path, created with the process's usual permissions.
FILE* CreateSiblingTemp(const std::string& path, std::string& tempPath)
{
    // The process id keeps processes apart and the counter keeps calls within one process apart:
    // for "a.png" in process 41 the first name is "a.png.~41-0.tmp".
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
        // O_EXCL makes creation fail if the name is taken, so a leftover file is never
        // overwritten; the loop then tries the next counter value.
        int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            FILE* f = fdopen(fd, "w+b");
            if (!f) {
                ::close(fd);
                ::unlink(tempPath.c_str());
            }
            return f;
        }
        // Any other error, such as a missing directory, would only repeat under a new name.
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

// Renames the finished temporary file over path, or removes it. With
// noReplace an entry at path (even one made after the caller looked) stays.
int Commit(bool written, const std::string& tempPath, const char* path, int failure, bool noReplace = false)
{
    if (written) {
        int renamed = noReplace ? ::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, path, RENAME_NOREPLACE)
                                : std::rename(tempPath.c_str(), path);
        // File systems without the flag: a hard link also refuses to replace.
        if (renamed != 0 && noReplace && (errno == EINVAL || errno == ENOSYS)) {
            renamed = ::link(tempPath.c_str(), path);
            // The link gives the file a second name, so the temporary one still has to go.
            if (renamed == 0) {
                ::unlink(tempPath.c_str());
                return 0;
            }
        }
        if (renamed == 0)
            return 0;
        // errno may come from renameat2 or from link; it has to be read before the unlink below
        // can change it.
        if (noReplace && errno == EEXIST)
            failure = EC_FILE_ALREADY_EXISTS;
    }
    ::unlink(tempPath.c_str());
    return failure;
}

// Borrows the DIB: WritePictureToPDF keeps the block alive until the document has been released.
struct DibSource {
    const unsigned char* dib;
    unsigned int size;
};

int BeforeCreatePageFromDIB(void* source, unsigned char** bytes, unsigned int* length, PdfWriterAllocateFn allocate,
                            int, int)
{
    auto* s = static_cast<DibSource*>(source);
    if (!s || !bytes || !length || !allocate)
        return EC_NULL_POINTER;
    // The bytes are copied into memory from the writer's own allocator, since the DIB itself is
    // freed by WritePictureToPDF.
    if (allocate(bytes, s->size) != 0 || !*bytes)
        return EC_NO_MEMORY;
    std::memcpy(*bytes, s->dib, s->size);
    *length = s->size;
    return 0;
}

int CollectPdfStream(void* text, const unsigned char* data, unsigned int length)
{
    if (!text)
        return -1;
    // Assigns rather than appends, so the string holds the bytes of the latest call. The explicit
    // length keeps zero bytes inside the PDF.
    static_cast<std::string*>(text)->assign(reinterpret_cast<const char*>(data), length);
    return 0;
}

void PDFLog(const char*, ...) {}

}  // namespace

// Takes over file and closes it on success and failure alike, so the caller must not touch it
// afterwards. The result is not an error code: 0 means failure, and VTImageWriteToFile accepts
// only 1 as success.
int VTImage_SaveToHandle(int format, const VTImage* image, FILE* file)
{
    VTRef<VTImageNode> node = VT_GetNodeFromFormatID(format);
    if (!node) {
        if (file)
            std::fclose(file);
        return 0;
    }
    node->SetHandle(file, 0);
    int saved = image ? node->Save(image) : 0;
    // The close flushes: a full disk shows up here.
    if (!node->CloseStream())
        saved = 0;
    return saved;
}

int VTImageWriteToFile(const VTImage* image, const char* path, bool noReplace)
{
    if (!path)
        return EC_CREATE_FILE_FAILED;
    const std::string p(path);
    size_t sep = p.rfind('\\');
    if (sep == std::string::npos)
        sep = p.rfind('/');
    if (sep == std::string::npos) {
        // A bare name needs a dot: "out.png" goes on, "out" is refused.
        if (p.find('.') == std::string::npos)
            return EC_CREATE_FILE_FAILED;
    } else if (sep > 0) {
        const std::string dir = p.substr(0, sep + 1);
        struct stat st;
        // Creates one directory level at most: for "a/b/c.png" a missing "b" is made, but a
        // missing "a" makes the call fail.
        if (::stat(dir.c_str(), &st) != 0 && ::mkdir(dir.c_str(), 0700) != 0)
            return EC_FILE_SAVE_FAILED;
    }
    // Checked before the temporary file exists, so an unsupported extension leaves none behind.
    const int format = VTImage_GetFormatFromFilename(path);
    if (format != VTIF_BMP && format != VTIF_JPEG && format != VTIF_PNG)
        return EC_FILE_TYPE_NOT_SUPPORTED;
    if (!image)
        return EC_IMAGE_DATA_INVALID;
    std::string temp;
    FILE* file = CreateSiblingTemp(p, temp);
    if (!file)
        return EC_CREATE_FILE_FAILED;
    const int saved = VTImage_SaveToHandle(format, image, file);
    return Commit(saved == 1, temp, path, EC_IMAGE_DATA_INVALID, noReplace);
}

int WriteToLocalFile(const char* path, const char* data, size_t length)
{
    if (!data)
        return EC_IMAGE_DATA_INVALID;
    if (!path)
        return EC_CREATE_FILE_FAILED;
    std::string temp;
    FILE* file = CreateSiblingTemp(path, temp);
    if (!file)
        return EC_CREATE_FILE_FAILED;
    bool ok = std::fwrite(data, 1, length, file) == length;
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered data may only reach the disk here.
    ok = (std::fclose(file) == 0) && ok;
    return Commit(ok, temp, path, EC_FILE_SAVE_FAILED);
}

// Puts the pages of the file at path ahead of those in pdfBytes. Each step runs only if the one
// before returned 0, and the reader is destroyed either way. pdfBytes changes only on success.
int mergePDF(const char* path, std::string& pdfBytes, KJQImgIOModuleLoader& loader)
{
    if (!loader.HasPdfReader())
        return EC_PDF_DLL_MISSING;
    void* reader = loader.InitPdfReader();
    if (!reader)
        return EC_PDF_READ_FAILED;
    std::string merged;
    int r = loader.PdfReaderCreateDcument(reader);
    // Length 0 goes with a path; the second merge passes the bytes in memory with their size.
    if (r == 0)
        r = loader.PdfReaderMergePdfPage(reader, -1, reinterpret_cast<const unsigned char*>(path), 0, nullptr, nullptr);
    if (r == 0)
        r = loader.PdfReaderMergePdfPage(reader, -1, reinterpret_cast<const unsigned char*>(pdfBytes.data()),
                                         static_cast<unsigned int>(pdfBytes.size()), nullptr, nullptr);
    if (r == 0)
        r = loader.PdfReaderGetModifiedPdf(reader, &merged, CollectPdfStream, nullptr);
    loader.DestroyPdfReader(reader);
    if (r == EC_PDF_DLL_MISSING)
        return r;
    if (r != 0 || merged.empty())
        return EC_PDF_READ_FAILED;
    pdfBytes.swap(merged);
    return 0;
}

int WritePictureToPDF(const VTImage* image, const char* path, KJQImgIOModuleLoader& loader)
{
    if (!path)
        return EC_CREATE_FILE_FAILED;
    int size = 0;
    unsigned char* dib = VTImage_GetDIB(image, &size);
    if (!dib)
        return EC_IMAGE_DATA_INVALID;
    int error = 0;
    void* document = loader.PdfPDFInitFromJsonString("{}", PDFLog, error);
    if (!document) {
        DeleteDIB(dib);
        return EC_PDF_DLL_MISSING;
    }
    DibSource source{dib, static_cast<unsigned int>(size)};
    std::string pdf;
    int r = loader.PdfCreatePageFromImageDIB(document, &source, 1, BeforeCreatePageFromDIB);
    if (r == 0)
        r = loader.PdfGetPdfStream(document, CollectPdfStream, &pdf);
    // The document goes before the DIB that its page source points to.
    loader.PdfReleasePdf(document);
    DeleteDIB(dib);
    if (r != 0 || pdf.empty())
        return EC_FILE_SAVE_FAILED;
    if (FILE* existing = std::fopen(path, "rb")) {
        std::fclose(existing);
        // The existing document is only ever replaced by the merged one.
        r = mergePDF(path, pdf, loader);
        if (r != 0)
            return r;
    }
    return WriteToLocalFile(path, pdf.data(), pdf.size());
}

int CVMatWriteToPDF(const VTImage* image, const char* path)
{
    return WritePictureToPDF(image, path, KJQImgIOModuleLoader::m_Instance);
}

int CVMatWriteToFile(const cv::Mat& matrix, int pixelFormat, const char* path, bool noReplace)
{
    if (!path)
        return EC_CREATE_FILE_FAILED;
    VTImage* picture = CVMatConvertToVTImage(matrix, pixelFormat);
    // noReplace reaches only the image route; a PDF path is merged with what is already there.
    const int result = LowerExtension(path) == "pdf" ? CVMatWriteToPDF(picture, path)
                                                     : VTImageWriteToFile(picture, path, noReplace);
    VTImage_Free(picture);
    return result;
}

}  // namespace veltrosan
