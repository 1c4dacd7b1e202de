/*
 * Sorts the contours of a binarised image into likely text and the rest, then thins the result.
 * Contours are classified one at a time into m_textContours, a long list is cut down to its
 * dominant sizes, and a separate step removes shapes that merely frame others. The lists hold
 * indices into the image's contour set. Flags and boxes live in the image's shared records, so
 * classification has to come before the nesting filter, which reads those boxes.
 */
#include "falvex/VTTextDetection_Word.h"

#include <algorithm>

#include "falvex/VTTextContourMarker.h"
#include "falvex/VTTextDetection.h"
#include "imaging/VTOpenCvGuard.h"

namespace veltrosan {

namespace {

const VTTextZoneExtractParam kDefaultParam;

// Touching edges count, so a rectangle lies inside itself and two equal ones lie inside each
// other; a caller has to skip the element under test.
bool Inside(const VTRect_<int>& inner, const VTRect_<int>& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

VTTextDetection_Word::VTTextDetection_Word(VTRef<VTContourImg> img, VTTextZoneExtractParam* param)
    : m_contourImg(img), m_param(param), m_oneDClassifier(img.get()), m_tableClassifier(img.get()),
      m_aztecClassifier(img.get()), m_qrClassifier(img.get())
{
}

std::vector<int> VTTextDetection_Word::CombineCharOnSameLine(int, CenterPointSetStruct&, char*, char*,
                                                             unsigned char*, float&, int&, int&, bool)
{
    return {};
}

void VTTextDetection_Word::ClassifyCharContours(int* heightRange, int level, std::vector<int>& out)
{
    // The symbology classifiers work with OpenCV; its failure ends the
    // classification with the output as it was.
    RunOpenCvGuarded("ClassifyCharContours", [&] { ClassifyContours(heightRange, level, out); });
}

void VTTextDetection_Word::ClassifyContours(int* heightRange, int level, std::vector<int>& out)
{
    VTContourImg* img = m_contourImg.get();
    if (img == nullptr || img->GetContourptsAndHierarchySet() == nullptr || img->IsNeedExiting())
        return;
    std::vector<std::vector<VTPoint_<int>>>& contours = img->GetContourSet(true);
    std::vector<cv::Vec4i>& hierarchy = img->GetContourHierarchySet();
    std::vector<ContourInfo>& records = img->GetContourInfoSet();
    if (img->IsNeedExiting())
        return;
    const int u = img->GetSmallContourSize();
    const int lower =
        std::max(8, static_cast<int>(0.015 * std::min(img->GetBinImgWidth(), img->GetBinImgHeight())));
    // For a 1000 by 700 image lower is 10. With u at 20, contours under 10 points are skipped at
    // once, and those of 10 to 19 points go on outside levels 7 to 9.
    const int t = lower <= u ? lower : u;
    const bool light = level >= 7 && level <= 9;
    // A bound below 1 on either side switches the height filter off altogether.
    const bool rangeActive = heightRange != nullptr && heightRange[0] >= 1 && heightRange[1] >= 1;

    // all also keeps contours that are rejected further down, because the fallback after the loop
    // chooses from it again by flag.
    std::vector<int> all, text;
    for (int i = 0; i < static_cast<int>(contours.size()); ++i) {
        const int n = static_cast<int>(contours[static_cast<size_t>(i)].size());
        const bool smallPoints = n < u;
        if (smallPoints && (light || n < t))
            continue;
        // This reference is used across the classifier calls below, so the records must not be
        // reallocated during an iteration.
        ContourInfo& r = records[static_cast<size_t>(i)];
        if (r.levelIdx == -1)
            img->GetContourLevelIdx(i);
        // In C++ -1 % 2 is -1, so a level that is still unset is skipped along with the odd ones.
        if (r.levelIdx % 2 != 0)
            continue;
        all.push_back(i);
        if (!r.quadReady)
            img->GetContourQuadVertices(i);
        const int h = r.boundBox.height;
        if (rangeActive && (h < heightRange[0] || h > heightRange[1])) {
            // The contour is already in all, so the flag has to go or the fallback could bring it
            // back as a character.
            r.typeFlags &= ~CTF_CHARACTER;
            continue;
        }
        if (!light) {
            m_tableClassifier.VerifyTableBlock(records, i, contours, hierarchy);
            if (r.typeFlags & CTF_TABLE) {
                r.typeFlags &= ~CTF_CHARACTER;
                continue;
            }
        }
        // The flag limits the size test to one run per contour, even over repeated calls.
        // Direction 0 bypasses the sticky test, which needs -1, yet still lets the contour into
        // the text list.
        if (!(r.verifiedFlags & CVF_AREA)) {
            r.verifiedFlags |= CVF_AREA;
            if (r.boundBox.width * r.boundBox.height < img->GetCharSmallSize()) {
                r.stickyTextDir = 0;
                r.typeFlags |= CTF_SMALLER_THAN_CHAR;
            }
        }
        // A contour a symbology classifier claims is no character.
        bool rejected = false;
        // Contours with few points get the one-dimensional bar test alone and then leave the loop.
        // Larger ones are tested for bars, then Aztec, then QR, each only if the one before made
        // no claim.
        if (!light && (smallPoints || !(r.typeFlags & CTF_SMALLER_THAN_CHAR))) {
            m_oneDClassifier.VerifyOneDBlock(records, i, contours, hierarchy, nullptr);
            if (smallPoints)
                continue;
            if (r.typeFlags & CTF_ONED_BAR) {
                if (r.stickyTextDir != -1)
                    r.stickyTextDir = 0;
                rejected = true;
            } else {
                m_aztecClassifier.VerifyAztecBlock(records, i, contours, hierarchy, 0);
                if (!(r.typeFlags & CTF_AZTEC_RING))
                    m_qrClassifier.VerifyQRBlock(records, i, contours, hierarchy, 0);
                rejected = (r.typeFlags & (CTF_AZTEC_RING | CTF_QR_RING)) != 0;
            }
            if (rejected) {
                r.typeFlags &= ~CTF_CHARACTER;
                continue;
            }
        }
        if (!light && r.stickyTextDir == -1)
            VTTextDetect_VerifyStickyText(r);
        if (!smallPoints && r.stickyTextDir < 1) {
            text.push_back(i);
            if (r.pointCount < 0)
                r.pointCount = n;
        }
    }
    // The output is assigned only from here on, which is why an early return or a failing
    // classifier leaves the caller's list unchanged.
    out = text;
    if (level < 6) {
        int direction = -1;
        float score = 0;
        ClassifyStickyTextByStatisticLargeContours(records, all, direction, score);
        // With 40 accepted contours the score must exceed about 6. The list is then rebuilt from
        // all, which readmits sticky contours the loop had left out.
        if (score > 0.15f * static_cast<float>(text.size()) && (direction == 0 || direction == 1)) {
            out.clear();
            for (int i : all)
                if (records[static_cast<size_t>(i)].typeFlags & (CTF_CHARACTER | CTF_STICKY_TEXT))
                    out.push_back(i);
        }
    }
}

void VTTextDetection_Word::JustMarkSuspectTextContours()
{
    const VTTextZoneExtractParam& p = m_param ? *m_param : kDefaultParam;
    int range[2] = {p.minCharHeight, p.maxCharHeight};
    m_textContours.clear();
    ClassifyCharContours(range, p.detectionLevel, m_textContours);
    const size_t total = m_textContours.size();
    if (p.detectionLevel > 7 || total < 128)
        return;
    // The image can't be null here: the list was cleared first, and classification adds nothing
    // without an image. The result must run parallel to m_textContours, as it is indexed by the
    // same k.
    const std::vector<char> keep = DominantSizeContours(m_contourImg->GetContourInfoSet(), m_textContours);
    std::vector<int> kept;
    for (size_t k = 0; k < total; ++k)
        if (keep[k])
            kept.push_back(m_textContours[k]);
    m_textContours.swap(kept);
}

void VTTextDetection_Word::FilterNestContours(std::vector<int>& list)
{
    VTContourImg* img = m_contourImg.get();
    if (img == nullptr || list.empty())
        return;
    std::vector<ContourInfo>& records = img->GetContourInfoSet();
    const auto box = [&](int i) -> const VTRect_<int>& { return records[static_cast<size_t>(i)].boundBox; };
    // The scan below depends on this order by left edge; the caller's list stays reordered
    // afterwards.
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return box(a).x < box(b).x; });
    const int width = img->GetBinImgWidth(), height = img->GetBinImgHeight();
    const int border = std::max(3, static_cast<int>(0.05 * height));
    // Removal waits until the loop ends, so a dropped frame still counts as content of another,
    // and an early exit keeps whatever was not examined.
    std::vector<char> drop(list.size(), 0);
    for (size_t k = 0; k < list.size(); ++k) {
        if (img->IsNeedExiting())
            break;
        const VTRect_<int>& r = box(list[k]);
        std::vector<VTRect_<int>> inner;
        // A contained rectangle can sort before its frame only when their left edges are equal, so
        // the scan steps back two places to catch such ties.
        for (size_t j = k >= 2 ? k - 2 : 0; j < list.size() && inner.size() < 3; ++j) {
            const VTRect_<int>& c = box(list[j]);
            if (c.x > r.x + r.width - 1)
                break;
            if (j != k && c.height >= 0.1 * r.height && Inside(c, r))
                inner.push_back(c);
        }
        bool frame = false;
        if (inner.size() == 3 && CalcRectVarianceY(inner) < 10) {
            // Tops at 10, 12 and 14 have a variance of about 2.7 and pass; tops at 10, 20 and 30
            // give about 67 and do not.
            frame = true;  // a box around a line of text
        } else if (inner.size() == 1 && inner[0].width > static_cast<int>(0.2 * r.width + 0.5) &&
                   inner[0].height > static_cast<int>(0.4 * r.height + 0.5) &&
                   (r.x <= border || r.y <= border || width - (r.x + r.width) <= border ||
                    height - (r.y + r.height) <= border)) {
            frame = true;  // the image's own edge around one large shape
        } else {
            // In an image 1000 wide, anything wider than 750 is dropped, whatever it contains.
            frame = r.width > 0.75 * width;
        }
        drop[k] = frame;
    }
    std::vector<int> kept;
    for (size_t k = 0; k < list.size(); ++k)
        if (!drop[k])
            kept.push_back(list[k]);
    list.swap(kept);
}

// Population variance of the top edges, dividing by the count; an empty list gives 0.
double CalcRectVarianceY(const std::vector<VTRect_<int>>& rects)
{
    if (rects.empty())
        return 0;
    double mean = 0;
    for (const VTRect_<int>& r : rects)
        mean += r.y;
    mean /= static_cast<double>(rects.size());
    double var = 0;
    for (const VTRect_<int>& r : rects)
        var += (r.y - mean) * (r.y - mean);
    return var / static_cast<double>(rects.size());
}

}  // namespace veltrosan
