/*
 * Finds rows of text characters among the contours of a binarised image. ExtractAllRowRects runs
 * the steps in order: contours are filtered into candidate lists kept in the contour image, the
 * text detector chains the candidates into strings, and the strings grow into rows, which are then
 * pruned and sorted. When quads are wanted, rows without one are removed and the contours of the
 * characters found are marked as text. A position in charFlags stands for the same character in
 * the detector's rectangles and in the candidate list, so these must keep their order between
 * steps.
 */
#include "falvex/VTTextZoneExtractor.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "falvex/VTLineSegmentAlgorithm.h"
#include "falvex/VTTextContourMarker.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {

// This is the population variance, divided by n and not by n - 1: 10, 12 and 14 have the mean 12
// and give 8 / 3, about 2.67. An empty list gives 0.
double CalcVariance(std::vector<int>& values)
{
    if (values.empty())
        return 0.0;
    const float n = static_cast<float>(values.size());
    float sum = 0.0f;
    for (int v : values)
        sum += static_cast<float>(v);
    const float mean = sum / n;
    float squares = 0.0f;
    for (int v : values)
        squares += (static_cast<float>(v) - mean) * (static_cast<float>(v) - mean);
    return squares / n;
}

VTTextZoneExtractor::VTTextZoneExtractor(VTRef<VTContourImg> image)
    : rows(new VTVector<VTTextRowRectsInfo>()), contourImage(std::move(image))
{
    // The parameter has been moved from, so the member is tested. A detector exists exactly when
    // there is an image, and ExtractAllRowRects relies on this when it uses textDetector
    // unchecked.
    if (contourImage)
        textDetector = VTRef<VTTextDetection>(new VTTextDetection(contourImage.get()));
}

VTTextZoneExtractor::VTTextZoneExtractor(VTRef<VTContourImg> image, int maxThreads, unsigned long long barcodeFormats)
    : rows(new VTVector<VTTextRowRectsInfo>()), contourImage(std::move(image))
{
    if (!contourImage)
        return;
    contourImage->SetOptionBarcodeFormat(barcodeFormats);
    contourImage->SetMaxThreadCount(maxThreads);
    textDetector = VTRef<VTTextDetection>(new VTTextDetection(contourImage.get()));
}

VTTextZoneExtractor::~VTTextZoneExtractor()
{
    // The detector was built on a plain pointer to the contour image, so it is released before the
    // image.
    charFlags.reset();
    textDetector.reset();
    contourImage.reset();
    rows.reset();
}

void VTTextZoneExtractor::JustMarkSuspectTextContours()
{
    if (!contourImage || !contourImage->GetContourptsAndHierarchySet())
        return;
    // The returned list is not needed here; the call makes sure that the contours are there before
    // the marker reads the set.
    contourImage->GetContourSet(true);
    VTTextContourMarker marker(0);
    marker.MarkSuspectTextContours(contourImage->GetContourptsAndHierarchySet(), contourImage->GetMaxThreadCount());
}

// Without an image, a contour set or a binary image of 1 to 99999 pixels a side, this returns and
// leaves the rows as they were. A null param selects the default limits. Without computeQuads the
// rows keep just their rectangles, and no contour is marked.
void VTTextZoneExtractor::ExtractAllRowRects(bool computeQuads, VTTextZoneExtractParam* param)
{
    if (!contourImage || !contourImage->GetContourptsAndHierarchySet())
        return;
    VTMatrix* binary = contourImage->GetBinImg();
    if (!binary || binary->cols() < 1 || binary->cols() > 99999 || binary->rows() < 1 || binary->rows() > 99999)
        return;
    const VTTextZoneExtractParam defaults;
    const VTTextZoneExtractParam& p = param ? *param : defaults;
    // The cap applies to the detector alone; growing the rows uses the full ratio. A maximum of 3
    // gives 2 for the strings and 3 for the rows.
    const float spacingCap = std::min(p.maxSpacingRatio, 2.0f);
    const int heightRange[2] = {p.minCharHeight, p.maxCharHeight};
    ClassifyAllContours(heightRange);
    // Classification may have stopped early without adding candidates, so the rows are left
    // untouched in that case.
    if (contourImage->IsNeedExiting())
        return;
    FindCharRectsByTextDetector(spacingCap);
    MergeRectsToRows(*textDetector->GetOuterRectSet(), textDetector->GetStringMembers(), p.maxSpacingRatio);
    DropRows(p);
    SortRowsTopToBottom();
    if (!computeQuads)
        return;
    VTRef<VTMatrix> image(binary);
    std::vector<VTTextRowRectsInfo>& items = rows->values();
    for (size_t i = 0; i < items.size();) {
        // After an erase the next row moves into position i, so i advances only when the row
        // stays.
        if (GetRowQuadOfRects(image, items[i].rects, items[i].quad))
            ++i;
        else
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    MarkTextContours();
}

namespace {

// The bars of a one-dimensional code chain like characters of one height;
// a row whose rectangles are mostly six times as long as wide is bars.
bool IsRowOfBars(const std::vector<VTRect_<int>>& rects)
{
    size_t bars = 0;
    for (const VTRect_<int>& r : rects) {
        const int lo = std::min(r.width, r.height), hi = std::max(r.width, r.height);
        // Comparing the longer with the shorter side finds lying bars as well as standing ones. A
        // rectangle of 3 by 20 counts, as 20 exceeds 18; one of 4 by 20 does not.
        if (hi > 6 * lo)
            ++bars;
    }
    // Exactly half is not enough: 2 bars among 4 rectangles keep the row.
    return 2 * bars > rects.size();
}

}  // namespace

// A minimum count of -1 selects a rule based on size, in which the maximum count plays no part;
// other values select plain count limits. Rows of bars are dropped under both.
void VTTextZoneExtractor::DropRows(const VTTextZoneExtractParam& p)
{
    VTMatrix* binary = contourImage->GetBinImg();
    // A quarter of the shorter side: an image of 1920 by 1080 gives 270.
    const int limit = MathUtils::round(0.25f * static_cast<float>(std::min(binary->cols(), binary->rows())));
    std::vector<VTTextRowRectsInfo>& items = rows->values();
    for (size_t i = 0; i < items.size();) {
        const std::vector<VTRect_<int>>& rects = items[i].rects;
        const size_t n = rects.size();
        bool drop = n == 0;
        if (!drop && p.minRowCharCount == -1) {
            size_t widths = 0, heights = 0;
            for (const VTRect_<int>& r : rects) {
                // A negative size would turn into a huge number when cast to size_t, so it counts
                // as 0.
                widths += static_cast<size_t>(std::max(r.width, 0));
                heights += static_cast<size_t>(std::max(r.height, 0));
            }
            const size_t largest = std::max(widths / n, heights / n);
            // Up to four rectangles make a row only if they are large for the image. With a limit
            // of 270, four that average 40 by 60 are dropped, while four that average 300 in
            // height stay.
            drop = largest <= static_cast<size_t>(limit) && n <= 4;
        } else if (!drop) {
            // A negative bound sets no limit on its side.
            drop = (p.minRowCharCount >= 0 && n < static_cast<size_t>(p.minRowCharCount)) ||
                   (p.maxRowCharCount >= 0 && n > static_cast<size_t>(p.maxRowCharCount));
        }
        if (drop || IsRowOfBars(rects))
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Row i is compared with each later row and swapped whenever the later one lies above, so after
// the inner loop position i is settled. The test uses a line through row i when it has at least
// four rectangles, which copes with slanted rows, and otherwise compares the middle rectangles.
void VTTextZoneExtractor::SortRowsTopToBottom()
{
    VTMatrix* binary = contourImage->GetBinImg();
    std::vector<VTTextRowRectsInfo>& items = rows->values();
    for (size_t i = 0; i < items.size(); ++i) {
        VT_LineSegmentEnhanced line;
        bool refit = true;
        size_t corners = 0;
        for (size_t j = i + 1; j < items.size(); ++j) {
            // The line belongs to the row now at position i, so it is fitted again only after a
            // swap has put another row there.
            if (refit) {
                std::vector<VTPoint_<int>> points;
                for (const VTRect_<int>& r : items[i].rects)
                    points.emplace_back(r.x, r.y);
                corners = points.size();
                if (corners >= 4)
                    VTLineSegmentAlgorithm::FitLine(line, points, binary->cols(), binary->rows());
            }
            bool above = false;
            const std::vector<VTRect_<int>>& a = items[i].rects;
            const std::vector<VTRect_<int>>& b = items[j].rects;
            if (corners >= 4) {
                // Status 3 is taken to mean that the point is above the line. The later row is
                // judged by the top left corner of its first rectangle alone.
                above = !b.empty() && line.CalcPointPositionStatus(VTPoint_<int>(b[0].x, b[0].y), 1) == 3;
            } else if (!a.empty() && !b.empty()) {
                const VTRect_<int>& ma = a[a.size() / 2];
                const VTRect_<int>& mb = b[b.size() / 2];
                // Rows whose middle rectangles share the same y are ordered from left to right by
                // their first rectangle.
                above = mb.y < ma.y || (mb.y == ma.y && b[0].x < a[0].x);
            }
            if (above)
                std::swap(items[i], items[j]);
            refit = above;
        }
    }
}

// Carries the character flags back to the contours. Without a detector run there are no flags and
// nothing is marked.
void VTTextZoneExtractor::MarkTextContours()
{
    if (!charFlags)
        return;
    std::vector<int>& candidates = contourImage->GetOutContourIdxSet();
    std::vector<ContourInfo>& infos = contourImage->GetContourInfoSet();
    std::vector<std::vector<VTPoint_<int>>>& contours = contourImage->GetContourSet(true);
    std::vector<cv::Vec4i>& hierarchy = contourImage->GetContourHierarchySet();
    const size_t n = std::min(candidates.size(), static_cast<size_t>(charFlags.size()));
    for (size_t p = 0; p < n; ++p) {
        if (!charFlags[static_cast<int>(p)])
            continue;
        const int idx = candidates[p];
        ContourInfo& info = infos[static_cast<size_t>(idx)];
        info.suspectTextMark = true;
        // Entry 2 of a hierarchy record is the first child, and a negative value means none.
        // Contours inside a character, such as the hole of an O, are marked along with it.
        if (hierarchy[static_cast<size_t>(idx)][2] < 0)
            continue;
        TraverseChildContour(infos, idx, contours, hierarchy, INT_MAX);
        for (int child : infos[static_cast<size_t>(idx)].children)
            infos[static_cast<size_t>(child)].suspectTextMark = true;
    }
}

// The candidate lists are appended to, so candidatesAdded lets this succeed once; a later call
// with another height range changes nothing. When the work is told to stop, it returns before
// touching the lists and leaves the flag false, so a later call can start again.
void VTTextZoneExtractor::ClassifyAllContours(const int heightRange[2])
{
    if (!contourImage || !contourImage->GetContourptsAndHierarchySet() || candidatesAdded)
        return;
    std::vector<std::vector<VTPoint_<int>>>& contours = contourImage->GetContourSet(true);
    if (contourImage->IsNeedExiting())
        return;
    std::vector<ContourInfo>& infos = contourImage->GetContourInfoSet();
    if (contourImage->IsNeedExiting())
        return;
    // Both bounds must be positive, otherwise heights are not filtered.
    const bool useRange = heightRange && heightRange[0] > 0 && heightRange[1] > 0;
    std::vector<int> work;
    for (size_t i = 0; i < infos.size(); ++i) {
        const int id = static_cast<int>(i);
        ContourInfo& info = infos[i];
        if (info.levelIdx == -1)
            contourImage->GetContourLevelIdx(id);
        if (!info.quadReady)
            contourImage->GetContourQuadVertices(id);
        // Levels 0, 2 and 4 go on, odd ones are skipped. In C++ -1 % 2 is -1, so a contour whose
        // level is still unset is skipped as well.
        if (info.levelIdx % 2 != 0)
            continue;
        contourImage->CalcContourBoundBox(id);
        if (useRange && (info.boundBox.height < heightRange[0] || info.boundBox.height > heightRange[1]))
            continue;
        work.push_back(id);
        if (info.pointCount == -1)
            info.pointCount = static_cast<int>(contours[i].size());
    }
    // The scan for inner boxes depends on this order: it stops at the first box that starts to the
    // right of R.
    std::sort(work.begin(), work.end(),
              [&infos](int a, int b) { return infos[static_cast<size_t>(a)].boundBox.x < infos[static_cast<size_t>(b)].boundBox.x; });

    const int width = contourImage->GetBinImgWidth(), height = contourImage->GetBinImgHeight();
    for (size_t k = 0; k < work.size();) {
        if (contourImage->IsNeedExiting())
            return;
        const VTRect_<int> R = infos[static_cast<size_t>(work[k])].boundBox;
        std::vector<VTRect_<int>> inner;
        // The scan starts two places back because a box with the same x may have been sorted
        // before R. It ends at three inner boxes, so a size of 3 means three or more.
        for (size_t s = k >= 2 ? k - 2 : 0; s < work.size() && inner.size() < 3; ++s) {
            if (s == k)
                continue;
            const VTRect_<int>& T = infos[static_cast<size_t>(work[s])].boundBox;
            // Specks under a tenth of R's height do not count as content: for a height of 100, a
            // box 9 high is ignored.
            if (static_cast<float>(T.height) / static_cast<float>(R.height) < 0.1f)
                continue;
            if (T.x > R.x + R.width - 1)
                break;
            if (T.x >= R.x && T.x + T.width <= R.x + R.width && T.y >= R.y && T.y + T.height <= R.y + R.height)
                inner.push_back(T);
        }
        bool remove = false;
        bool widthTest = true;
        if (inner.size() == 3) {
            std::vector<int> tops = {inner[0].y, inner[1].y, inner[2].y};
            // Three inner boxes with nearly level tops mark R as a frame around text, not a
            // character. Tops at 50, 52 and 54 have a variance of about 2.67 and remove R; 50, 60
            // and 70 give about 66.7 and do not.
            if (CalcVariance(tops) < 10.0) {
                remove = true;
                widthTest = false;
            }
        } else if (inner.size() == 1) {
            const VTRect_<int>& T = inner[0];
            // The tolerance comes from the image height for both directions: 54 for a height of
            // 1080, and at least 3 for small images.
            const int tol = std::max(3, static_cast<int>(0.05 * height));
            const bool nearBorder = std::abs(R.x) < tol || std::abs(R.x + R.width - width) < tol ||
                                    std::abs(R.y) < tol || std::abs(R.y + R.height - height) < tol;
            if (T.width > MathUtils::round(0.2f * static_cast<float>(R.width)) &&
                T.height > MathUtils::round(0.4f * static_cast<float>(R.height)) && nearBorder) {
                remove = true;
                widthTest = false;
            }
        }
        // A box not yet removed must also be narrow enough: in an image 1920 wide, anything over
        // 1440 goes.
        if (widthTest)
            remove = static_cast<float>(R.width) / static_cast<float>(width) > 0.75f;
        // A removed box also stops counting as an inner box or neighbour for those tested after
        // it.
        if (remove)
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(k));
        else
            ++k;
    }
    std::vector<int>& out = contourImage->GetOutContourIdxSet();
    std::vector<int>& chars = contourImage->GetCharConnBlockIdxSet();
    out.insert(out.end(), work.begin(), work.end());
    chars.insert(chars.end(), work.begin(), work.end());
    candidatesAdded = true;
}

// Three passes share one flag array, so characters chained by an earlier pass are known to the
// later ones. The first accepts strict pairs, the second drops strictness but asks for strings of
// at least 5, and the third allows 2 again. Long loose strings thus get their turn before short
// ones.
void VTTextZoneExtractor::FindCharRectsByTextDetector(float spacingRatio)
{
    if (!textDetector || !contourImage)
        return;
    // The detector records its strings cumulatively: a second run starts
    // from a fresh one, as the candidate lists are not extended again.
    if (charFlags)
        textDetector = VTRef<VTTextDetection>(new VTTextDetection(contourImage.get()));
    VTTextDetection& d = *textDetector;
    d.InitClassifyInfo();
    contourImage->SetCharLargerSize(contourImage->GetBinImgHeight());
    d.SetAspectFilter(true);
    d.SetMinStringLength(2);
    d.SetMinCombinedCount(2);
    d.SetSearchDistanceFactor(spacingRatio);
    d.PretreatmentCharContour();
    d.SetLoaderMode(false);
    d.InsertOuterRectsAndSpatialIndex();
    d.SetHorDirectionOfCharContours();
    d.SetRecordStrings(true);
    // The flags are sized from the outer rectangles, so this has to follow
    // InsertOuterRectsAndSpatialIndex.
    charFlags = VTArrayRef<char>(static_cast<int>(d.GetOuterRectSet()->size()));
    char* flags = charFlags->data();
    d.SetStrictPairs(true);
    d.ExtendCharString(flags, false);
    d.SetStrictPairs(false);
    d.SetMinStringLength(5);
    d.ExtendCharString(flags, false);
    d.SetMinStringLength(2);
    d.ExtendCharString(flags, false);
}

// Turns strings of indexes into strings of rectangles and replaces the rectangles of the stored
// rows with the grown result. Indexes outside the list are skipped, which can leave a seed empty.
void VTTextZoneExtractor::MergeRectsToRows(const std::vector<VTRect_<int>>& rects,
                                           const std::vector<std::vector<int>>& strings, float spacingRatio)
{
    std::vector<Row> seeds;
    seeds.reserve(strings.size());
    for (const std::vector<int>& s : strings) {
        Row seed;
        for (int p : s)
            if (p >= 0 && static_cast<size_t>(p) < rects.size())
                seed.push_back(rects[static_cast<size_t>(p)]);
        seeds.push_back(std::move(seed));
    }
    // Growth starts from the first unused seed, so the longest strings, which define a line best,
    // come first. The stable sort keeps the detector's order among equal lengths.
    std::stable_sort(seeds.begin(), seeds.end(), [](const Row& a, const Row& b) { return a.size() > b.size(); });
    std::vector<Row> out;
    VTRef<VTMatrix> image(contourImage->GetBinImg());
    // Flags that do not match the rectangles one to one are withheld. Growth then joins strings
    // but adds no single rectangles from the contour index.
    char* flags = charFlags && charFlags.size() == static_cast<int>(rects.size()) ? charFlags->data() : nullptr;
    MergeRectsToRowsIteratively(image, seeds, out, spacingRatio, &rects, flags,
                                contourImage->GetSpatialIndexOfContours().get());
    std::vector<VTTextRowRectsInfo>& items = rows->values();
    items.resize(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        items[i].rects = std::move(out[i]);
}

}  // namespace veltrosan
