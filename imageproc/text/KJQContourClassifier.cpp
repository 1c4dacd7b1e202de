/*
 * Sorts the contours of an image into block lists, kept per symbology on the shared contour image.
 * ClassifyImgContours sets the limits of the pass, sends the contours one by one through
 * ClassifyContour, then merges, sorts and refines what was gathered. ClassifyContour runs the
 * classifiers in a fixed order, because an earlier match ends the work on a contour or narrows the
 * later tests. The classifiers report through typeFlags and other fields of the contour's record,
 * so those records carry state from one step to the next.
 */
#include "falvex/KJQContourClassifier.h"
#include "TextLogClock.h"

#include <algorithm>
#include <cmath>

#include "ClassifierGeometry.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/ContourSizeStatistics.h"
#include "falvex/VTContourImgBase.h"
#include "falvex/VTTextDetection.h"
#include "falvex/VTTextDetectionModuleLoader.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {
namespace kjq {

using namespace classifier_geometry;

namespace {

// A group's test is switched on by any one of its bits. The postal and DataBar bits are contained
// in this mask too, so asking for those formats alone still runs the bar test.
constexpr uint64_t kOneDGroup = 0x3F0001C833BFFFFULL;
constexpr uint64_t kPostalGroup = 0x3F0000800000000ULL;
constexpr uint64_t kPdf417Group = 0x2080000ULL;
constexpr uint64_t kQRGroup = 0x44000000ULL;
constexpr uint64_t kDataBarGroup = 0x3F800ULL;


VTPoint_<int> BoxCentre(const VTRect_<int>& box)
{
    return VTPoint_<int>(box.x + box.width / 2, box.y + box.height / 2);
}

void CopyVertices(const ContourInfo& r, CodeConnBlock& block)
{
    for (int k = 0; k < 4; ++k)
        block.vertices[k] = Pt(r.quadVertices[k]);
}

}  // namespace

// One work slot's lists and counters with the limits of the pass.
struct KJQContourClassifier::Slot {
    // onedPdf417 takes both long bars and PDF417 blocks; shortBar is filled only when a postal
    // format is requested.
    std::vector<CodeConnBlock> qr, onedPdf417, aztec, maxicode, dataBar, shortBar;
    // These three hold contour indexes, not blocks, so they are valid only as long as the contour
    // set keeps its order.
    std::vector<int> dataMatrix, chars, candidates;
    int charCount = 0;
    int maxCharWidth = 0;
    int processed = 0;
    uint64_t mask = 0;
    bool postal = false;
    // Non-zero admits contours at even nesting levels, zero those at odd levels.
    int polarity = 0;
    // Lower point limit for contours below the normal small size, which are let in for postal bars
    // only.
    int smallMin = 0;
    int maxiMin = 0;
    int pdfMin = 0;
};

// Besides building the classifiers, this resets size limits on the image object they share, so it
// must run before the pass that reads them.
KJQContourClassifier::KJQContourClassifier(VTContourImgBase* img)
    : contourImg(img),
      tableClassifier(img),
      oneDClassifier(img),
      pdf417Classifier(img),
      aztecClassifier(img),
      qrClassifier(img),
      dmClassifier(img),
      maxicodeClassifier(img),
      dataBarClassifier(img)
{
    const VTMatrix* bin = img->GetBinImg();
    const int w = bin ? bin->cols() : 0, h = bin ? bin->rows() : 0, m = std::min(w, h);
    img->SetSmallDatamatrixWidthOrHeight(0);
    // The limit follows the shorter image side but doesn't fall below 30: a side of 1200 gives 40.
    // Without a binary image the sides count as 0 and the minimum applies.
    img->SetMinimalDataMatrixSize(m <= 899 ? 30 : m / 30);
    img->SetSmallContourSize(16);
    img->SetCharLargerSize(std::max(10, h >> 4));
    textDetection = VTRef<VTObjectBase>(new VTTextDetection(img));
}

KJQContourClassifier::~KJQContourClassifier()
{
    textDetection.reset();
}

bool sortConnBlockByLenght(CodeConnBlock a, CodeConnBlock b)
{
    return a.length > b.length;
}

double distancePointToLine(VTPoint_<int> a, VTPoint_<int> b, VTPoint_<int> p)
{
    // The sign tells on which side of the line p lies. For a = (0,0), b = (10,0) and p = (3,4) the
    // cross product is -40 and the result -4.
    const int cross = (p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x);
    const double length = Distance(a, b);
    return length > 0 ? cross / length : 0.0;  // no line through one point
}

// Expects the corners and side lengths of the record to be filled already, which the bar
// classifier sees to. It also writes the angle back to the record.
void KJQContourClassifier::MakeOneDBlock(int i, CodeConnBlock& block)
{
    ContourInfo& r = contourImg->GetContourInfoSet()[i];
    const float* s = r.sideLengths;
    const VTPoint_<int> v0 = Pt(r.quadVertices[0]), v1 = Pt(r.quadVertices[1]);
    const VTPoint_<int> v2 = Pt(r.quadVertices[2]), v3 = Pt(r.quadVertices[3]);
    block.contourIdx = i;
    CopyVertices(r, block);
    int a1 = 0, a2 = 0;
    // Side k runs from corner k to corner k + 1, so sides 1 and 3 join corners 1-2 and 3-0. Both
    // long sides are measured in the same sense, which lets their angles be averaged.
    if (s[3] > s[0]) {
        a1 = Angle180(v0, v3);
        a2 = Angle180(v1, v2);
        block.width = static_cast<int>(s[0] + s[2]) / 2;
        block.length = static_cast<int>(s[1] + s[3]) / 2;
        block.longSides13 = true;
    } else {
        a1 = Angle180(v0, v1);
        a2 = Angle180(v2, v3);
        block.width = static_cast<int>(s[1] + s[3]) / 2;
        block.length = static_cast<int>(s[0] + s[2]) / 2;
        block.longSides13 = false;
    }
    // Directions on both sides of 0/180 degrees.
    if (std::abs(a1 - a2) / 180.0 > 0.8) {
        // Angles of 178 and 2 belong to nearly parallel sides, yet their plain mean is 90. Folding
        // the larger one to 2 keeps the mean at 2.
        if (a1 > 90)
            a1 = 180 - a1;
        else
            a2 = 180 - a2;
    }
    const int dir = (a1 + a2) / 2;
    // Turns the direction of the long sides by a right angle and keeps it in range: 2 becomes 92,
    // 120 becomes 30.
    block.angle = dir < 90 ? dir + 90 : dir - 90;
    r.blockAngle = block.angle;
    block.center = BoxCentre(r.boundBox);
    if (r.levelIdx % 2 != 0)
        block.outerBoundary = false;
}

// Builds the block from a ring that passed the Aztec test. The rings further out decide between
// the compact and the full form, which in turn sets the scale factors and the size range.
void KJQContourClassifier::MakeAztecBlock(int i, CodeConnBlock& block)
{
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    const std::vector<std::vector<VTPoint_<int>>>& contours = contourImg->GetContourSet(true);
    const std::vector<cv::Vec4i>& hierarchy = contourImg->GetContourHierarchySet();
    ContourInfo& r = records[i];
    const float* s = r.sideLengths;
    const float pc = static_cast<float>(r.pointCount);
    bool full = false;
    const int parent = hierarchy[i][3];
    const int gp = parent >= 0 ? hierarchy[parent][3] : -1;
    if (gp >= 0) {
        // The full form needs two more matches, with the grandparent and its parent. If either
        // contour is absent or out of proportion, the symbol is taken as compact.
        const float f1 = pc / static_cast<float>(contours[gp].size());
        const int ggp = hierarchy[gp][3];
        if (f1 > 0.417f && f1 < 0.695f && ggp >= 0) {
            const float f2 = pc / static_cast<float>(contours[ggp].size());
            full = f2 > 0.34f && f2 < 0.568f;
        }
    }
    block.contourIdx = i;
    block.compactAztec = !full;
    const float a = (s[0] + s[2]) / 2, b = (s[1] + s[3]) / 2, f = full ? 2.6f : 1.8f;
    block.length = static_cast<int>(static_cast<int>(std::max(a, b)) * f);
    block.width = static_cast<int>(static_cast<int>(std::min(a, b)) * f);
    // The perimeter counts as 20 units, so four sides of 50 give a unit of 10. The size limits are
    // multiples of it with 30 percent added.
    const float mod = (s[0] + s[1] + s[2] + s[3]) / 20;
    block.sizeEstimate = mod;
    block.minSymbolSize = static_cast<int>(mod * (full ? 19 : 15) * 1.3f);
    block.maxSymbolSize = static_cast<int>(mod * (full ? 151 : 27) * 1.3f);
    // Walk out over the rings that are there; the symbol grows from the last.
    int k = full ? 3 : 1, p = 20, cur = i;
    while (k > 0) {
        const int o = records[cur].traversalOwner;
        if (o < 0)
            break;
        const int curPoints = static_cast<int>(contours[cur].size());
        // A step outwards is accepted only if the next ring is not much longer. With 200 points
        // and p = 20 the ring around it may have up to 160 more; p then grows by 8 to match the
        // larger ring.
        if (static_cast<int>(contours[o].size()) - curPoints > (curPoints / p) * 16)
            break;
        p += 8;
        --k;
        cur = o;
    }
    const int e = full ? 6 : 3;
    // The fewer rings were found, the further the corners must be pushed. The full form gives 4 /
    // 2 = 2 when no step succeeded and 1 / 5 = 0.2 after three; the compact form gives 2 or 0.5. k
    // + 1 stays below e, so the divisor can't be zero.
    const float t = static_cast<float>(k + 1) / static_cast<float>(e - (k + 1));
    // The walk may have ended on a ring whose corners have not been fitted yet.
    if (!records[cur].quadReady)
        contourImg->GetContourQuadVertices(cur);
    const ContourInfo& rc = records[cur];
    VTPoint_<int> g(0, 0);
    for (int v = 0; v < 4; ++v) {
        g.x += rc.quadVertices[v].x;
        g.y += rc.quadVertices[v].y;
    }
    // Floor rounds negative sums down as well, where integer division would round them towards
    // zero.
    g = VTPoint_<int>(static_cast<int>(std::floor(g.x / 4.0)), static_cast<int>(std::floor(g.y / 4.0)));
    for (int v = 0; v < 4; ++v) {
        const ContourVertex& q = rc.quadVertices[v];
        // Moves each corner away from the centre by t times its distance: with t = 0.5, a corner
        // 40 to the right of the centre ends up 60 to the right.
        block.vertices[v] = VTPoint_<int>(static_cast<int>((q.x - g.x) * t + q.x), static_cast<int>((q.y - g.y) * t + q.y));
    }
    block.center = g;
}

// Handles one contour and adds its findings to the slot. A long bar, an Aztec ring or a PDF417
// block ends the work at once, while a short bar, a QR ring or a Data Matrix candidate lets some
// later tests go on.
void KJQContourClassifier::ClassifyContour(int i, Slot& slot, bool& exit)
{
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    std::vector<std::vector<VTPoint_<int>>>& contours = contourImg->GetContourSet(true);
    std::vector<cv::Vec4i>& hierarchy = contourImg->GetContourHierarchySet();
    ContourInfo& r = records[i];
    const int n = static_cast<int>(contours[i].size());
    bool small = false;
    if (n < contourImg->GetSmallContourSize()) {
        small = n >= slot.smallMin && slot.postal;
        if (!small)
            return;
    }
    if (exit)
        return;
    // The clock is asked only once in 1024 contours to keep the check cheap. On a timeout, exit
    // stays set in the caller, so the remaining calls return early.
    if (++slot.processed % 1024 == 0) {
        VTSourceImageObject* source = contourImg->GetSourceImageObject();
        if (source && source->IsTimeOut()) {
            if (VTLog::m_instance.AllowLogging(9, kLogModeText))
                VTLog::m_instance.WriteTextLog(9, "IsNeedExiting true");
            contourImg->SetErrorCode(-10026);
            exit = true;
            return;
        }
    }
    // A level of -1 means not computed yet; the parity test below relies on the real value.
    if (r.levelIdx == -1)
        contourImg->GetContourLevelIdx(i);
    const bool even = r.levelIdx % 2 == 0;
    if (!((slot.polarity != 0 && even) || (slot.polarity == 0 && !even)))
        return;
    // Entered before the table test, because that test needs the corners fitted first. A table
    // takes the entry out again, and a Data Matrix match puts it back.
    if (!small)
        slot.candidates.push_back(i);
    if (!r.quadReady)
        contourImg->GetContourQuadVertices(i);
    const int w = r.boundBox.width, h = r.boundBox.height;
    const uint64_t mask = slot.mask;

    bool table = false;
    tableClassifier.VerifyTableBlock(records, i, contours, hierarchy);
    if (r.typeFlags & CTF_TABLE) {
        r.typeFlags &= ~CTF_CHARACTER;
        // The comparison with i makes sure that only this contour's own entry is removed.
        if (!small && !slot.candidates.empty() && slot.candidates.back() == i)
            slot.candidates.pop_back();
        table = true;
    }
    if (FirstVerification(r, CVF_AREA) && w * h < contourImg->GetCharSmallSize()) {
        // Setting the direction to 0 also skips the sticky text test further down, which runs only
        // for -1. The contour can still be listed as a character.
        r.stickyTextDir = 0;
        r.typeFlags |= CTF_SMALLER_THAN_CHAR;
    }
    const bool notTiny = !(r.typeFlags & CTF_SMALLER_THAN_CHAR);

    if ((notTiny || small) && (mask & kOneDGroup) && !table) {
        oneDClassifier.VerifyOneDBlock(records, i, contours, hierarchy, this);
        // Contours under the normal size can enter only through the short-bar flag, and that flag
        // counts only when a postal format is wanted.
        if ((!small && (r.typeFlags & CTF_ONED_BAR)) || ((r.typeFlags & CTF_SHORT_BAR) && slot.postal)) {
            CodeConnBlock block;
            MakeOneDBlock(i, block);
            if (r.typeFlags & CTF_ONED_BAR) {
                slot.onedPdf417.push_back(block);
                if (r.stickyTextDir != -1)
                    r.stickyTextDir = 0;
                r.typeFlags &= ~CTF_CHARACTER;
                return;
            }
            // No return here: a short bar may also be part of another symbol or a character, so it
            // stays open to the other tests.
            block.shortBar = true;
            slot.shortBar.push_back(block);
        }
    }
    const int charLarger = contourImg->GetCharLargerSize();
    if (!(r.typeFlags & CTF_ONED_BAR) && (w > charLarger || h > charLarger))
        r.typeFlags |= CTF_LARGER_THAN_CHAR;
    // Contours at odd levels can yield bars but nothing from the tests below.
    if (!even)
        return;
    const bool full = !small && notTiny;

    if (full && (mask & BF_AZTEC) && !table) {
        aztecClassifier.VerifyAztecBlock(records, i, contours, hierarchy, 0);
        if (r.typeFlags & CTF_AZTEC_RING) {
            r.typeFlags &= ~CTF_CHARACTER;
            CodeConnBlock block;
            MakeAztecBlock(i, block);
            slot.aztec.push_back(block);
            return;
        }
    }
    // Once set, this keeps the ring out of the Data Matrix, DataBar, text and PDF417 tests. The
    // MaxiCode test at the end doesn't look at it.
    bool qr = false;
    if (full && (mask & kQRGroup) && !table) {
        const int score = qrClassifier.VerifyQRBlock(records, i, contours, hierarchy, 0);
        if (r.typeFlags & CTF_QR_RING) {
            r.typeFlags &= ~CTF_CHARACTER;
            CodeConnBlock block;
            block.contourIdx = i;
            CopyVertices(r, block);
            const float* s = r.sideLengths;
            block.center = VTPoint_<int>((r.quadVertices[0].x + r.quadVertices[2].x) / 2,
                                         (r.quadVertices[1].y + r.quadVertices[3].y) / 2);
            const float a = (s[0] + s[2]) * 0.5f, b = (s[1] + s[3]) * 0.5f;
            block.length = static_cast<int>(std::max(a, b));
            block.width = static_cast<int>(std::min(a, b));
            block.score = score;
            slot.qr.push_back(block);
            qr = true;
        }
    }
    if (notTiny && !qr) {
        // Unlike its neighbours this test also accepts tables, as a symbol's grid can resemble
        // one.
        if (full && (mask & BF_DATAMATRIX)) {
            dmClassifier.VerifyDataMatrixBlock(r, contours[i]);
            if (r.typeFlags & CTF_DATAMATRIX) {
                if (table)
                    slot.candidates.push_back(i);
                slot.dataMatrix.push_back(i);
            }
        }
        if (full && (mask & kDataBarGroup)) {
            int side = -1, angle = 0;
            dataBarClassifier.VerifyDataBarBlock(records, i, contours, hierarchy, side, angle, this, nullptr,
                                                 VTRef<VTMatrix>());
            if (r.typeFlags & CTF_DATABAR_BLOCK) {
                CodeConnBlock block;
                block.contourIdx = i;
                CopyVertices(r, block);
                block.angle = r.blockAngle;
                block.center = BoxCentre(r.boundBox);
                const float* s = r.sideLengths;
                double dist = 0;
                // The classifier returns the side it picked. Width is the mean of that side and
                // its opposite, and dist the signed distance between the two, measured from a
                // corner of one to the line through the other.
                if (side == 1 || side == 3) {
                    block.width = static_cast<int>(s[1] + s[3]) / 2;
                    dist = distancePointToLine(block.vertices[0], block.vertices[3], block.vertices[1]);
                    block.raggedSide02 = false;
                } else {
                    block.width = static_cast<int>(s[0] + s[2]) / 2;
                    dist = distancePointToLine(block.vertices[1], block.vertices[0], block.vertices[2]);
                }
                block.length = DataBarBlockLength(dist, angle);
                slot.dataBar.push_back(block);
            }
        }
    }
    if (!small && !qr) {
        // A direction of -1 means the text test has not run for this record. Only characters left
        // with a direction below 1 are listed and counted.
        if (r.stickyTextDir == -1)
            VTTextDetectionModuleLoader::GetInstance().KJQ_TextDetection_VerifyStickyText(textDetection, r);
        if ((r.typeFlags & CTF_CHARACTER) && r.stickyTextDir < 1) {
            slot.chars.push_back(i);
            ++slot.charCount;
            slot.maxCharWidth = std::max(slot.maxCharWidth, w);
        }
    }
    if (full && !qr && (mask & kPdf417Group) && !table && std::max(w, h) >= slot.pdfMin) {
        int angle = -1;
        const int best = pdf417Classifier.VerifyPDF417Block(records, i, contours, angle, 0);
        if (r.typeFlags & CTF_PDF417_BLOCK) {
            CodeConnBlock block;
            block.contourIdx = i;
            CopyVertices(r, block);
            // best is the corner where the chosen side starts. Centre, angle and length describe
            // that side alone, not the whole quad; the width is the mean of the two sides next to
            // it.
            const VTPoint_<int> a = block.vertices[best], b = block.vertices[(best + 1) % 4];
            block.center = VTPoint_<int>((a.x + b.x) / 2, (a.y + b.y) / 2);
            block.angle = Angle180(a, b);
            block.length = static_cast<int>(Distance(a, b) + 0.5);
            block.width =
                static_cast<int>((r.sideLengths[(best + 3) % 4] + r.sideLengths[(best + 1) % 4]) * 0.5 + 0.5);
            block.extraInfo = best;
            block.pdf417Angle = angle;
            slot.onedPdf417.push_back(block);
            return;
        }
    }
    // The flag check skips a ring already claimed through another contour, and a contour without a
    // child has no inner ring to examine.
    if ((mask & BF_MAXICODE) && full && !(r.typeFlags & CTF_MAXICODE_RING) && !table && hierarchy[i][2] >= 0 &&
        std::min(w, h) >= slot.maxiMin) {
        VTPoint_<int> centre;
        int bestScore = 0, ringId = -1, ringCount = 0;
        const float radius = maxicodeClassifier.VerifyMaxicodeCircleBlock(records, i, contours, hierarchy, 0, centre,
                                                                          bestScore, ringId, ringCount);
        if (radius > 0) {
            ContourInfo& ring = records[ringId];
            // The ring found may be a different contour from i, one the pass has not reached, so
            // its level is computed on demand.
            if (ring.levelIdx == -1)
                contourImg->GetContourLevelIdx(ringId);
            CodeConnBlock block;
            block.contourIdx = ringId;
            block.center = centre;
            block.sizeEstimate = radius;
            block.score = bestScore;
            block.extraInfo = ringCount;
            block.outerBoundary = ring.levelIdx % 2 == 0;
            const VTRect_<int>& box = ring.boundBox;
            block.vertices[0] = VTPoint_<int>(box.x, box.y);
            // Corners are inclusive pixels: a box at x = 10 with width 5 ends at 14.
            block.vertices[1] = VTPoint_<int>(box.x + box.width - 1, box.y);
            block.vertices[2] = VTPoint_<int>(box.x + box.width - 1, box.y + box.height - 1);
            block.vertices[3] = VTPoint_<int>(box.x, box.y + box.height - 1);
            block.length = std::max(box.width, box.height);
            slot.maxicode.push_back(block);
        }
    }
}

void KJQContourClassifier::ClassifyImgContours()
{
    VTLog::m_instance.WriteFuncStartLog(1, "ClassifyContours");
    const long long start = TextLogMs();
    std::vector<std::vector<VTPoint_<int>>>& contours = contourImg->GetContourSet(true);
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    std::vector<cv::Vec4i>& hierarchy = contourImg->GetContourHierarchySet();
    if (contours.empty())
        return;
    const int threads = std::max(1, contourImg->GetMaxThreadCount());
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "ClassifyContours maxThreads %d", threads);
    // One slot per allowed thread, though the loop below fills just the first. The others stay
    // empty and add nothing in the merge.
    std::vector<Slot> slots(static_cast<size_t>(threads));
    const VTMatrix* bin = contourImg->GetBinImg();
    const int m = bin ? std::min(bin->cols(), bin->rows()) : 0;
    const double d = m * 0.015;
    const int smallSize = contourImg->GetSmallContourSize();
    for (Slot& slot : slots) {
        slot.mask = contourImg->GetOptionBarcodeFormat();
        slot.postal = (slot.mask & kPostalGroup) != 0;
        slot.polarity = contourImg->GetBarcodeColourModeMixValue() & ~0x20;
        // Both limits grow with the shorter image side: 1024 pixels give 16 here and 32 for
        // PDF417, while small images fall back to 8 and 15.
        slot.maxiMin = std::max(8, m >> 6);
        slot.pdfMin = std::max(15, m >> 5);
        // The limit is 1.5 percent of the shorter side, at least 8 and at most the small contour
        // size. With a small size of 16, a side of 400 gives 8, 1000 gives 15 and 1200 gives 16,
        // which leaves no room for undersized contours.
        slot.smallMin = std::max(8.0, d) > smallSize ? smallSize : std::max(8, static_cast<int>(d));
        slot.candidates.reserve(400);
        slot.chars.reserve(400);
    }
    // One pass on the calling thread fills slot 0.
    bool exit = false;
    for (int i = 0; i < static_cast<int>(contours.size()); ++i)
        ClassifyContour(i, slots[0], exit);

    // This also runs after a timeout, so the blocks found up to then still reach the image object.
    int totalChars = 0, widest = 0;
    for (Slot& slot : slots) {
        auto append = [](auto& to, auto& from) { to.insert(to.end(), from.begin(), from.end()); };
        append(contourImg->GetOutContourIdxSet(), slot.candidates);
        append(contourImg->GetOnedPdf417ConnBlockSet(), slot.onedPdf417);
        append(contourImg->GetPostalCodeShortestBlockSet(), slot.shortBar);
        append(contourImg->GetQRConnBlockSet(), slot.qr);
        append(contourImg->GetAztecConnBlockSet(), slot.aztec);
        append(contourImg->GetMaxicodeConnBlockSet(), slot.maxicode);
        append(contourImg->GetDataBarConnBlockSet(), slot.dataBar);
        append(contourImg->GetDatamatrixConnBlockIdxSet(), slot.dataMatrix);
        append(contourImg->GetCharConnBlockIdxSet(), slot.chars);
        totalChars += slot.charCount;
        widest = std::max(widest, slot.maxCharWidth);
    }
    std::sort(contourImg->GetOnedPdf417ConnBlockSet().begin(), contourImg->GetOnedPdf417ConnBlockSet().end(),
              sortConnBlockByLenght);
    std::sort(contourImg->GetPostalCodeShortestBlockSet().begin(), contourImg->GetPostalCodeShortestBlockSet().end(),
              sortConnBlockByLenght);
    // Works on the merged list, so it has to come after the slots are joined.
    if (contourImg->GetOptionBarcodeFormat() & BF_MAXICODE)
        maxicodeClassifier.IntegrateMaxicodeCircleBlocks(records, contours, hierarchy,
                                                         contourImg->GetMaxicodeConnBlockSet());
    // Many characters suggest a page of text, whose letter size can be used to adjust the Data
    // Matrix limits. The contours of this pass have already been tested against the old ones.
    if (totalChars > 200) {
        int minPoints = -1, minSide = 0, minContour = 0;
        // The function returns true in every case; a minPoints still at -1 is what shows that no
        // size was found.
        if (GetMinDatamatrixSize(records, minPoints, minSide, minContour, widest) && minPoints != -1 &&
            minPoints != contourImg->GetMinimalDataMatrixSize()) {
            contourImg->SetMinimalDataMatrixSize(minPoints);
            if (contourImg->GetSmallDatamatrixWidthOrHeight() == 0)
                contourImg->SetSmallDatamatrixWidthOrHeight(minSide);
            if (minContour == 16 && 16 < contourImg->GetSmallContourSize())
                contourImg->SetSmallContourSize(16);
        }
    }
    VTLog::m_instance.WriteFuncEndLog(1, "ClassifyContours", static_cast<int>(TextLogMs() - start));
}

bool KJQContourClassifier::GetMinDatamatrixSize(std::vector<ContourInfo>& records, int& minPointCount, int& minSide,
                                                int& minContour, int& maxSize)
{
    std::vector<int> ids;
    // Reads the merged candidate list, which is why the caller runs it after the merge.
    for (int idx : contourImg->GetOutContourIdxSet())
        if (records[idx].typeFlags & CTF_CHARACTER)
            ids.push_back(idx);
    int wp = 0, hp = 0;
    const int code = CountAllContour(records, ids, wp, hp, maxSize, 2, true, true);
    if (code == 1 || code == 2) {
        const int v = code == 1 ? wp : hp;
        // One usable dimension is taken as half a side, so 12 gives a side of 24, 96 border points
        // and a contour limit of 20.
        minPointCount = 8 * v;
        minSide = 2 * v;
        minContour = static_cast<int>(1.7 * v);
    } else if (code == 3) {
        // With both dimensions their sum is the side: 10 and 14 give 24, again 96 points, and a
        // contour limit of 18.
        const int v = wp + hp;
        minPointCount = 4 * v;
        minSide = v;
        minContour = static_cast<int>(0.75 * v);
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
