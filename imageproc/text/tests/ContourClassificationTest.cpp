/*
 * Renders real barcodes with external command-line tools, turns each one by several angles and
 * checks which block lists the contour classification fills. A case table gives the generator
 * command, the one requested format and the list that must be filled; MakeSymbolPage returns the
 * binary image and the area the symbol covers in it. Classify runs the classification on that
 * image, and Centres reduces each list to plain points, so that one loop can judge all seven lists
 * alike. The test needs qrencode, zint, dmtxwrite and ImageMagick to work on the machine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SymbolPage.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/KJQContourClassifier.h"
#include "falvex/VTContourImg.h"

using namespace veltrosan;
using contour_test::MakeSymbolPage;
using contour_test::SymbolPage;

namespace {

// The order must match kListNames, which is indexed by these values, and L_COUNT must stay last
// because it bounds the loop over the lists.
enum BlockList { L_ONED, L_POSTAL, L_QR, L_AZTEC, L_MAXICODE, L_DATABAR, L_DATAMATRIX, L_COUNT };
const char* const kListNames[] = {"oned/pdf417", "postal", "qr", "aztec", "maxicode", "databar", "datamatrix"};

// Centres of the blocks (DataMatrix: of the contours' boxes) of one list.
std::vector<VTPoint_<int>> Centres(VTContourImg& img, BlockList list)
{
    std::vector<CodeConnBlock>* blocks = nullptr;
    switch (list) {
    case L_ONED: blocks = &img.GetOnedPdf417ConnBlockSet(); break;
    case L_POSTAL: blocks = &img.GetPostalCodeShortestBlockSet(); break;
    case L_QR: blocks = &img.GetQRConnBlockSet(); break;
    case L_AZTEC: blocks = &img.GetAztecConnBlockSet(); break;
    case L_MAXICODE: blocks = &img.GetMaxicodeConnBlockSet(); break;
    case L_DATABAR: blocks = &img.GetDataBarConnBlockSet(); break;
    // L_DATAMATRIX ends up here: its list holds contour indexes instead of blocks, so the pointer
    // stays null and the centres are computed from the contour boxes below.
    default: break;
    }
    std::vector<VTPoint_<int>> out;
    if (blocks) {
        for (const CodeConnBlock& b : *blocks)
            out.push_back(b.center);
        return out;
    }
    for (int idx : img.GetDatamatrixConnBlockIdxSet()) {
        const VTRect_<int>& box = img.GetContourInfoSet()[idx].boundBox;
        out.emplace_back(box.x + box.width / 2, box.y + box.height / 2);
    }
    return out;
}

VTRef<VTContourImg> Classify(const cv::Mat& binary, uint64_t formats, int colourMode = 1)
{
    VTRef<VTContourImg> img(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
    // Formats and colour mode steer the classification, so both must be set before
    // ClassifyContours runs.
    img->SetOptionBarcodeFormat(formats);
    img->SetBarcodeColourModeMixValue(colourMode);
    img->ClassifyContours();
    return img;
}

struct SymbolCase {
    const char* name;
    const char* make;  // '%s' is the output file
    uint64_t formats;
    BlockList expected;
    std::vector<BlockList> alsoAllowed;  // lists a format of the same group may fill
    const char* extra;                   // ImageMagick options before the turn
    // Rows that leave this out are tested at these four angles; the DataBar rows give their own
    // list, without 17.
    std::vector<int> angles = {0, 17, 45, 90};
};

// In the DataBar rows the erosion takes the darkest pixel within 61x1, so dark bars grow sideways
// and fuse, but only in the middle 30 % of the height. It comes before the turn, so the merged
// band turns with the bars.
const SymbolCase kSymbols[] = {
    {"QR", "qrencode -s 6 -m 0 -o %s 'CONTOUR CLASSIFICATION 0123456789'", BF_QR_CODE, L_QR, {}, ""},
    {"Aztec", "zint -b 92 --scale 5 -d 'CONTOUR CLASSIFICATION AZTEC 0123456789' -o %s", BF_AZTEC, L_AZTEC, {}, ""},
    {"DataMatrix", "echo 'CONTOUR CLASSIFICATION 0123456789' | dmtxwrite -d 6 -m 6 -o %s", BF_DATAMATRIX,
     L_DATAMATRIX, {}, ""},
    {"DataMatrix8x64", "zint -b 71 --vers=32 --scale 3 -d 'CONTOUR DMRE' -o %s", BF_DATAMATRIX, L_DATAMATRIX, {}, ""},
    {"PDF417", "zint -b 55 --scale 2 -d 'CONTOUR CLASSIFICATION PDF417 0123456789' -o %s", BF_PDF417, L_ONED, {}, ""},
    {"MaxiCode", "zint -b 57 --scale 1.5 -d 'CONTOUR CLASSIFICATION MAXICODE' -o %s", BF_MAXICODE, L_MAXICODE, {},
     ""},
    {"DataBarOmni", "zint -b 29 --scale 3 --notext -d '1234567890123' -o %s", BF_GS1_DATABAR, L_DATABAR, {L_ONED},
     "-gravity center -region 100%x30%+0+0 -morphology Erode Rectangle:61x1 +region", {0, 45, 90}},
    {"DataBarExpanded", "zint -b 31 --scale 3 --notext -d '[01]98898765432106' -o %s", BF_GS1_DATABAR, L_DATABAR, {L_ONED},
     "-gravity center -region 100%x30%+0+0 -morphology Erode Rectangle:61x1 +region", {0, 45, 90}},
    {"Code128", "zint -b 20 --scale 3 --height 50 --notext -d 'ABC-1234567' -o %s", BF_CODE_128, L_ONED, {}, ""},
    {"RoyalMail", "zint -b 70 --scale 4 -d 'ROYALMAIL123' -o %s", BF_POSTALCODE, L_POSTAL, {L_ONED}, ""},
};

}  // namespace

// DataBar blocks are the blob binarisation makes of the bars: here the
// middle band of the bars is merged, so both long sides zigzag.
//
// Each symbol, with only its own format requested, gives blocks of its kind
// on the symbol and nothing in the lists of the other kinds.
TEST(ContourClassification, RealSymbolsGiveBlocksOfTheirKindOnly)
{
    for (const SymbolCase& c : kSymbols) {
        for (int angle : c.angles) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(angle));
            const SymbolPage page = MakeSymbolPage(c.make, angle, c.extra);
            // A fatal assertion leaves the whole test, so one failing tool also skips the symbols
            // and angles that would follow.
            ASSERT_FALSE(page.binary.empty()) << "symbol tools failed";
            VTRef<VTContourImg> img = Classify(page.binary, c.formats);
            for (int l = 0; l < L_COUNT; ++l) {
                const std::vector<VTPoint_<int>> centres = Centres(*img, static_cast<BlockList>(l));
                if (l == c.expected) {
                    EXPECT_FALSE(centres.empty()) << kListNames[l];
                    for (const VTPoint_<int>& p : centres)
                        EXPECT_TRUE(page.symbol.contains(cv::Point(p.x, p.y)))
                            << kListNames[l] << " block at " << p.x << "," << p.y;
                } else if (std::find(c.alsoAllowed.begin(), c.alsoAllowed.end(), l) == c.alsoAllowed.end()) {
                    // Lists in alsoAllowed are neither required nor forbidden. For RoyalMail the
                    // postal list must be filled, oned/pdf417 may be, and the other five must be
                    // empty.
                    EXPECT_TRUE(centres.empty()) << kListNames[l] << " has " << centres.size();
                }
            }
        }
    }
}
