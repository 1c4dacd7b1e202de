#pragma once
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "falvex/VTMatrix.h"
#include "ostrune/FileImageTag.h"
#include "ostrune/ImageData.h"
#include "ostrune/ImageSourceErrorListener.h"

namespace sourcetest {

using veltrosan::basic_structures::CFileImageTag;
using veltrosan::basic_structures::CImageData;

// Collects reported errors; safe to call from the fetch thread.
struct Errors : veltrosan::basic_structures::CImageSourceErrorListener {
    void OnErrorReceived(int code, const char* message) override
    {
        std::lock_guard<std::mutex> hold(lock);
        received.emplace_back(code, message ? message : "");
    }
    std::vector<std::pair<int, std::string>> Received()
    {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }
    std::mutex lock;
    std::vector<std::pair<int, std::string>> received;
};

struct Fetched {
    std::unique_ptr<CImageData> image;
    const veltrosan::VTMatrix* matrix() const { return dynamic_cast<const veltrosan::VTMatrix*>(image.get()); }
    const CFileImageTag* tag() const
    {
        return dynamic_cast<const CFileImageTag*>(image ? image->GetImageTag() : nullptr);
    }
    std::string path() const { return tag() ? tag()->GetFilePath() : std::string(); }
};

// "(File: <path>, Page: <n>)" as the sources report it.
inline std::string FileMessage(const std::string& path, int page)
{
    return "(File: " + path + ", Page: " + std::to_string(page) + ")";
}

inline bool MakeImage(const std::string& path, const std::string& colour = "red", const std::string& size = "6x4")
{
    return iotest::Run("convert -size " + size + " xc:" + colour + " '" + path + "'");
}

inline std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace sourcetest
