#pragma once

namespace veltrosan {
namespace zkr {

enum ImageSourceState {
    ISS_BUFFER_EMPTY = 0,  // nothing buffered, more images may come
    ISS_EXHAUSTED = 1,     // the source has nothing more to give
};

// Told when the image source's state changes; during a continuous capture
// on a thread of its own, so a slow listener does not hold up the capture.
class CImageSourceStateListener {
public:
    virtual void OnImageSourceStateReceived(ImageSourceState state) = 0;

protected:
    ~CImageSourceStateListener() = default;
};

}  // namespace zkr
}  // namespace veltrosan
