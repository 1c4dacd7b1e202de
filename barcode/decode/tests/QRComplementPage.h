#pragma once

// A qrencode QR symbol on a page just larger than it, the finder records a
// locator would write and the covering of a finder.
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "testsupport/SymbolPage.h"

namespace qrcomplementtest {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr int kModule = 4;

struct QRPage {
    cv::Mat page;
    VTPoint_<int> corners[4];  // centres of the symbol's corner pixels
    int modules = 0;
    std::string text;
};

inline QRPage MakeQR(int version)
{
    symboltools::SymbolPageRequest request;
    request.tool = "qrencode";
    request.options = "-l M -v " + std::to_string(version);
    request.data = "QR COMPLEMENT V" + std::to_string(version);
    request.moduleSize = kModule;
    // The reader takes a crop of about the zone, as the decode unit makes.
    request.pageWidth = request.pageHeight = (17 + 4 * version) * kModule + 32;
    request.left = request.top = 16;
    const symboltools::SymbolPage made = symboltools::makeSymbolPage(request);
    QRPage page;
    page.page = made.page;
    page.modules = 17 + 4 * version;
    page.text = request.data;
    for (int i = 0; i < 4; ++i)
        page.corners[i] = {static_cast<int>(std::lround(made.corners[i].x)),
                           static_cast<int>(std::lround(made.corners[i].y))};
    return page;
}

// Top-left module of the finder at corner i.
inline cv::Point FinderOrigin(const QRPage& page, int i)
{
    const int far = page.modules - 7;
    const int column = i == 1 || i == 2 ? far : 0;
    const int row = i >= 2 ? far : 0;
    return {page.corners[0].x + column * kModule, page.corners[0].y + row * kModule};
}

inline cv::Point2f TrueCentre(const QRPage& page, int i)
{
    const cv::Point o = FinderOrigin(page, i);
    return {static_cast<float>(o.x) + 13.5f, static_cast<float>(o.y) + 13.5f};
}

// The finder record a locator would write for the pattern at corner i.
inline void Locate(KJQ_CodeArea& zone, const QRPage& page, int i, int score = 80, int confidence = 100)
{
    const cv::Point o = FinderOrigin(page, i);
    const int e = 7 * kModule - 1;
    QRLocationPattern& f = zone.qrFinderPatterns[i];
    f.moduleSize = kModule;
    f.centerX = TrueCentre(page, i).x;
    f.centerY = TrueCentre(page, i).y;
    f.vertices[0] = {o.x, o.y};
    f.vertices[1] = {o.x + e, o.y};
    f.vertices[2] = {o.x + e, o.y + e};
    f.vertices[3] = {o.x, o.y + e};
    f.score = score;
    f.percentage = static_cast<std::uint8_t>(confidence);
}

inline VTRef<KJQ_CodeArea> ZoneOn(const QRPage& page, const std::vector<int>& finders)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(page.page.cols, page.page.rows);
    zone->SetVertices(page.corners);
    zone->formatContainer.locatedType = LBF_QR_CODE;
    zone->moduleSize = kModule;
    for (int i : finders)
        Locate(*zone, page, i);
    return zone;
}

// Whites out the finder at corner i with its separator.
inline void Cover(QRPage& page, int i)
{
    const cv::Point o = FinderOrigin(page, i);
    cv::rectangle(page.page, cv::Rect(o.x - kModule, o.y - kModule, 9 * kModule, 9 * kModule), cv::Scalar(255),
                  cv::FILLED);
}

}  // namespace qrcomplementtest
