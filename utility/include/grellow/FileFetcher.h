#pragma once
#include <memory>

#include "falvex/PDFReadingParameter.h"
#include "ostrune/ImageData.h"
#include "ostrune/ImageSourceAdapter.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {
class FileFetcher;
}
namespace utility {

// Image source over one file path, one file held in memory or one image:
// GetImage reads the next page straight from the image-processing library's
// file fetcher (no fetch thread; StartFetching and StopFetching are the
// core's). Errors go to the listener set on this adapter.
class VT_API CFileFetcher : public basic_structures::CImageSourceAdapter {
public:
    explicit CFileFetcher(const basic_structures::CPDFReadingParameter& parameter);
    ~CFileFetcher() override;

    // 0, -10005, -10006, -10021 (PDF cannot be read), -10022 (no PDF reader).
    int SetFile(const char* path);
    // The bytes are copied. 0, -10002, -10006, -10021, -10022.
    int SetFile(const unsigned char* bytes, int length);
    // The image is copied. 0 or -10002.
    int SetFile(const basic_structures::CImageData* image);
    int SetPDFReadingParameter(const basic_structures::CPDFReadingParameter& parameter);
    int SetPages(const int* pages, int count);

    bool HasNextImageToFetch() const override;
    // The next page or image, owned by the caller, or null.
    basic_structures::CImageData* GetImage() override;

private:
    class ListenerRelay;
    std::unique_ptr<ListenerRelay> m_relay;
    std::unique_ptr<basic_structures::FileFetcher> m_fetcher;
};

}  // namespace utility
}  // namespace veltrosan
