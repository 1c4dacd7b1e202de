#pragma once
#include <memory>

#include "ostrune/ImageData.h"
#include "ostrune/ImageSourceAdapter.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace utility {

// Base of image sources that fill their own buffer: StartFetching runs one
// fetch thread that calls FetchImage again and again and hands every image
// to the buffer. Subclasses implement FetchImage and, when their end is
// known, HasNextImageToFetch; each calls StopFetching in its destructor.
class VT_API CProactiveImageSourceAdapter : public basic_structures::CImageSourceAdapter {
public:
    CProactiveImageSourceAdapter();
    // Stops and joins a fetch thread the subclass left running (and logs it).
    ~CProactiveImageSourceAdapter() override;

    // Pause after each delivered image, in milliseconds; 0 or less: none.
    void SetImageFetchInterval(int milliseconds);
    int GetImageFetchInterval() const;

    // True while an image is being fetched or the buffer holds images.
    bool HasNextImageToFetch() const override;
    // Stops a running fetch thread first, so one thread at most fills the buffer.
    void StartFetching() override;
    // Returns when the fetch thread has left its loop. Called from inside
    // FetchImage it only asks the loop to end.
    void StopFetching() override;

protected:
    // The next image, owned by the caller, or null when none is ready now.
    // Called on the fetch thread only.
    virtual basic_structures::CImageData* FetchImage() = 0;
    // Body of the fetch thread.
    void FetchImageToBuffer();

private:
    class FetchState;
    std::unique_ptr<FetchState> m_fetchState;
};

}  // namespace utility
}  // namespace veltrosan
