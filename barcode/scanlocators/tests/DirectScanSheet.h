#pragma once

// A sheet with one symbol of each kind the direct scan finds, and a small
// driver that scans it as the localisation section does: the default rows in
// their visiting order, ranges that avoid the rectangles of zones found, then
// the sheet turned by 90 degrees. Shared by the driver's tests and benchmark.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "scanlocators/DirectScanEntries.h"
#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"
#include "testsupport/SymbolPage.h"

namespace directscantest {

constexpr int kSheetWidth = 1600;
constexpr int kSheetHeight = 1200;
// Code 128, EAN-13, QR, DataMatrix, PDF417, Aztec, MaxiCode, postal.
constexpr std::uint64_t kSheetFormats = veltrosan::BF_CODE_128 | veltrosan::BF_EAN_13 | veltrosan::BF_QR_CODE |
                                        veltrosan::BF_DATAMATRIX | veltrosan::BF_PDF417 | veltrosan::BF_AZTEC |
                                        veltrosan::BF_MAXICODE;
constexpr std::uint64_t kPostalFormat = veltrosan::BF_RM4SCC;

struct SheetSymbol {
    std::string name;
    int character;  // the code character it is found by; PDF417: any of 2 to 5
    cv::Point2f corners[4];
};

struct Sheet {
    cv::Mat grey;
    std::vector<SheetSymbol> symbols;
};

// The 31 default rows of a page of that height, in their visiting order.
inline std::vector<int> DefaultRows(int height)
{
    static const int kOrder[31] = {16, 8, 24, 4, 12, 20, 28, 2, 6, 10, 14, 18, 22, 26, 30, 1,
                                   3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31};
    std::vector<int> rows;
    for (const int k : kOrder)
        rows.push_back(k * (height / 32) - 1);
    return rows;
}

// Pastes a generated symbol with its top-left ink pixel at (left, top).
inline bool Paste(Sheet& sheet, const std::string& name, int character, symboltools::SymbolPageRequest request,
                  int left, int top)
{
    request.left = 8;
    request.top = 8;
    const symboltools::SymbolPage first = symboltools::makeSymbolPage(request);
    if (first.page.empty())
        return false;
    request.pageWidth = first.inkSize.width + 16;
    request.pageHeight = first.inkSize.height + 16;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    if (page.page.empty())
        return false;
    const cv::Rect at(left - 8, top - 8, page.page.cols, page.page.rows);
    cv::Mat target = sheet.grey(at);
    cv::min(target, page.page, target);
    SheetSymbol s;
    s.name = name;
    s.character = character;
    for (int i = 0; i < 4; ++i)
        s.corners[i] = page.corners[i] + cv::Point2f(static_cast<float>(at.x), static_cast<float>(at.y));
    sheet.symbols.push_back(s);
    return true;
}

inline symboltools::SymbolPageRequest Zint(const std::string& options, const std::string& data, int ppm)
{
    symboltools::SymbolPageRequest r;
    r.tool = "zint";
    r.options = options;
    r.data = data;
    r.moduleSize = ppm;
    return r;
}

// The sheet; rows of the default plan cross the DataMatrix's dashed top row,
// the postal tracker and the middles of the finder patterns.
inline Sheet MakeSheet()
{
    Sheet sheet;
    sheet.grey = cv::Mat(kSheetHeight, kSheetWidth, CV_8UC1, cv::Scalar(255));
    const int row = kSheetHeight / 32;  // rows k * row - 1
    symboltools::SymbolPageRequest qr;
    qr.tool = "qrencode";
    qr.data = "DIRECT SCAN SHEET";
    qr.moduleSize = 4;
    symboltools::SymbolPageRequest dm;
    dm.tool = "dmtxwrite";
    dm.data = "DIRECT SCAN DM";
    dm.options = "-s 16x16";
    dm.moduleSize = 4;
    bool ok = Paste(sheet, "Code 128", veltrosan::kjq::CC_OneDCode, Zint("-b 20", "DIRECT 128", 2), 80, 80) &&
              Paste(sheet, "EAN-13", veltrosan::kjq::CC_OneDCode, Zint("-b 13", "590123412345", 2), 560, 80) &&
              // The top finders' middles on row 3 k - 1 (3.5 modules down).
              Paste(sheet, "QR", veltrosan::kjq::CC_QRFinderPattern, qr, 960, 3 * row - 1 - 14) &&
              // The dashed top row's middle two pixels below its top.
              Paste(sheet, "DataMatrix", veltrosan::kjq::CC_DataMatrixBorder, dm, 100, 8 * row - 1 - 2) &&
              Paste(sheet, "PDF417", 2, Zint("-b 55 --cols=3 --rows=12", "DIRECT SCAN PDF417", 3), 420, 420);
    if (!ok)
        return Sheet();
    // Bull's-eyes and the tracker centred on rows.
    struct Centred {
        const char* name;
        int character;
        symboltools::SymbolPageRequest request;
        int left, rowIndex;
    };
    const Centred centred[] = {
        {"Aztec", veltrosan::kjq::CC_AztecFinderPattern, Zint("-b 92", "DIRECT SCAN AZTEC", 6), 1250, 4},
        {"MaxiCode", veltrosan::kjq::CC_MaxiCodeFinderPattern, Zint("-b 57", "DIRECT SCAN MAXICODE 0123", 4), 960, 14},
        {"RM4SCC", veltrosan::kjq::CC_PostalCode, Zint("-b 70", "LE28HS9Z", 2), 1100, 24},
    };
    for (const Centred& c : centred) {
        symboltools::SymbolPageRequest probe = c.request;
        probe.left = probe.top = 8;
        const symboltools::SymbolPage size = symboltools::makeSymbolPage(probe);
        if (size.page.empty())
            return Sheet();
        const int top = c.rowIndex * row - 1 - size.inkSize.height / 2;
        if (!Paste(sheet, c.name, c.character, c.request, c.left, top))
            return Sheet();
    }
    return sheet;
}

struct FoundZone {
    int character;
    int pass;
    cv::Point2f corners[4];  // on the sheet as it was drawn
};

// Which symbol of the sheet holds p; -1 none.
inline int SymbolAt(const Sheet& sheet, const cv::Point2f& p)
{
    for (size_t i = 0; i < sheet.symbols.size(); ++i) {
        const std::vector<cv::Point2f> quad(sheet.symbols[i].corners, sheet.symbols[i].corners + 4);
        if (cv::pointPolygonTest(quad, p, true) >= -2.0)
            return static_cast<int>(i);
    }
    return -1;
}

// Scans both passes. Where the localisation section would detect a zone's
// bounds before restricting its rectangle, this stand-in widens the zone to
// the box of the symbol it lies on.
// The binary images of both passes: the sheet's (ink 255) and the sheet
// turned by 90 degrees clockwise.
struct SheetPasses {
    veltrosan::VTRef<veltrosan::VTMatrix> images[2];
};

inline SheetPasses PreparePasses(const Sheet& sheet)
{
    const cv::Mat bin = symboltools::binarize(sheet.grey);
    cv::Mat turned;
    cv::rotate(bin, turned, cv::ROTATE_90_CLOCKWISE);
    SheetPasses passes;
    passes.images[0] = veltrosan::MakeRef<veltrosan::VTMatrix>(bin);
    passes.images[1] = veltrosan::MakeRef<veltrosan::VTMatrix>(turned);
    return passes;
}

inline std::vector<FoundZone> ScanSheet(const Sheet& sheet, const SheetPasses& passes)
{
    using namespace veltrosan;
    using namespace veltrosan::kjq;
    std::vector<FoundZone> found;
    veltrosan::VTContourImg image(passes.images[0]);
    image.SetOptionBarcodeFormat(kPostalFormat);
    const VTRef<VTObjectBase> driver(
        MakeRef<KJQ_BarcodeZoneDirectScanLocator>(&image, kSheetFormats | kPostalFormat, false).get());
    std::vector<std::vector<int>> restricted;  // first row, last row, first column, last column
    SetRestrictedArea(driver, restricted);
    const int H = passes.images[0]->rows();
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            image.SetBinImg(passes.images[1]);
            image.SetBinImgWidthHeight(passes.images[1]->cols(), passes.images[1]->rows());
            for (std::vector<int>& r : restricted)
                r = {r[2], r[3], H - 1 - r[1], H - 1 - r[0]};
            RotatedInitialization(driver);
        }
        const VTMatrix* current = image.GetBinImg();
        const int width = current->cols();
        // A point of the scanned image on the sheet as drawn.
        auto back = [&](const VTPoint_<int>& p) {
            return pass == 0 ? cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y))
                             : cv::Point2f(static_cast<float>(p.y), static_cast<float>(H - 1 - p.x));
        };
        for (const int y : DefaultRows(current->rows())) {
            int start = 0;
            for (;;) {
                // The row's ranges from start that avoid the rectangles.
                std::vector<std::pair<int, int>> blocked;
                for (const std::vector<int>& r : restricted)
                    if (r[0] <= y && y <= r[1])
                        blocked.emplace_back(r[2] - 1, r[3] + 1);
                std::sort(blocked.begin(), blocked.end());
                std::vector<std::pair<int, int>> ranges;
                int from = start;
                for (const auto& b : blocked) {
                    if (b.first > from)
                        ranges.emplace_back(from, b.first);
                    from = std::max(from, b.second);
                }
                ranges.emplace_back(from, width - 1);
                int code = veltrosan::kjq::CC_None;
                for (const auto& r : ranges) {
                    if (r.second - r.first <= 19)
                        continue;
                    code = CalcScanRowCodeCharacter(driver, y, r.first, r.second, pass);
                    if (code != veltrosan::kjq::CC_None)
                        break;
                }
                if (code == veltrosan::kjq::CC_None)
                    break;
                VTRef<KJQ_CodeArea> zone;
                GetInitCodeAreaByCodeCharacter(driver, code, zone);
                if (!zone)
                    break;
                FoundZone f;
                f.character = code;
                f.pass = pass;
                int xMax = 0, box[4] = {1 << 30, -1, 1 << 30, -1};
                for (int i = 0; i < 4; ++i) {
                    const VTPoint_<int>& v = zone->GetVertex(i);
                    f.corners[i] = back(v);
                    xMax = std::max(xMax, v.x);
                    box[0] = std::min(box[0], v.y);
                    box[1] = std::max(box[1], v.y);
                    box[2] = std::min(box[2], v.x);
                    box[3] = std::max(box[3], v.x);
                }
                found.push_back(f);
                cv::Point2f centre(0.0f, 0.0f);
                for (const cv::Point2f& c : f.corners)
                    centre += c * 0.25f;
                const int symbol = SymbolAt(sheet, centre);
                if (symbol >= 0) {
                    // The symbol's box in the scanned image.
                    box[0] = box[2] = 1 << 30;
                    box[1] = box[3] = -1;
                    for (const cv::Point2f& c : sheet.symbols[static_cast<size_t>(symbol)].corners) {
                        const int x = static_cast<int>(pass == 0 ? c.x : static_cast<float>(H - 1) - c.y);
                        const int yy = static_cast<int>(pass == 0 ? c.y : c.x);
                        box[0] = std::min(box[0], yy);
                        box[1] = std::max(box[1], yy);
                        box[2] = std::min(box[2], x);
                        box[3] = std::max(box[3], x);
                    }
                }
                restricted.push_back({box[0] - 4, box[1] + 4, box[2], box[3]});
                start = std::max(xMax, box[3]) + 1;
                if (start >= width - 20)
                    break;
            }
        }
    }
    return found;
}

}  // namespace directscantest
