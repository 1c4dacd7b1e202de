/*
 * Decides whether an image's contours still look like a one-dimensional code, by the share of long
 * outer contours that are upright bars. One pass fills in missing contour data on the image as it
 * goes, lets the classifier judge each long outer contour, and gives solid upright blocks it did
 * not accept a second chance. A true verdict also appends the contour indices found to the image's
 * lists; a false one leaves those lists alone.
 */
#include "localization/KJQ1DContourLocator.h"

#include <algorithm>
#include <climits>

#include "falvex/KJQ1DContourClassifier.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

bool KJQ1DContourLocator::RejudgeOneDCodeBlock(int minContourLength)
{
    FunctionLogScope scope(1, "RejudgeOneDCodeBlock");
    VTContourImg* image = m_contourImg;
    // Without contours or a binary image nothing can be counted, and the answer is true.
    if (!image || !image->GetContourptsAndHierarchySet() || !image->GetBinImg())
        return true;
    if (image->GetOneDRejudged() == 0)
        image->SetOneDRejudged(1);
    const std::vector<std::vector<VTPoint_<int>>>& contours = image->GetContourSet(true);
    std::vector<ContourInfo>& infos = image->GetContourInfoSet();
    std::vector<cv::Vec4i>& hierarchy = image->GetContourHierarchySet();
    const VTMatrix& binary = *image->GetBinImg();
    const int rows = binary.rows();
    const int cols = binary.cols();
    // For an image of 480 rows and 640 columns minPoints is 28 and the default minContourLength
    // 320, so a contour needs about 1.2 * 320 = 384 points to be counted.
    const int minPoints = static_cast<int>(static_cast<float>(rows) * 0.06f);
    const int threads = std::max(1, image->GetMaxThreadCount());
    VTLog::m_instance.WriteTextLog(9, "RejudgeOneDCodeBlock maxThreads %d", threads);
    if (minContourLength < 1)
        minContourLength = MathUtils::round(static_cast<float>(std::min(rows, cols)) / 1.5f);

    // One set of sums per thread slot; the single pass fills slot 0.
    struct Slot {
        int outerSum = 0;
        int oneDSum = 0;
        std::vector<int> tallOneD;
        std::vector<int> examined;
    };
    std::vector<Slot> slots(static_cast<std::size_t>(threads));
    Slot& slot = slots[0];
    slot.tallOneD.reserve(15);
    slot.examined.reserve(30);
    KJQ1DContourClassifier classifier(image);
    // The three lists are walked in step, so the shortest one bounds the index.
    const int count = static_cast<int>(std::min({contours.size(), infos.size(), hierarchy.size()}));
    const cv::Mat& mat = binary.GetMat();
    for (int i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        if (static_cast<int>(contours[at].size()) < minPoints)
            continue;
        ContourInfo& info = infos[at];
        if (info.levelIdx == -1)
            image->GetContourLevelIdx(i);
        // Even levels are outer contours, odd ones holes. A level still at -1 leaves a remainder
        // of -1 and is skipped too.
        if (info.levelIdx % 2 != 0)
            continue;
        // Recorded before the length test below, so contours too short to be counted are listed as
        // well.
        slot.examined.push_back(i);
        if (info.pointCount == -1) {
            info.pointCount = static_cast<int>(contours[at].size());
            info.pointsWithChildren = info.pointCount;
        }
        // Only the contours long enough to count need their quad.
        if (1.2f * static_cast<float>(minContourLength) > static_cast<float>(info.pointCount))
            continue;
        if (!info.quadReady)
            image->GetContourQuadVertices(i);
        // Counted before the tests below, so a contour that fails them lowers the share of bars.
        ++slot.outerSum;
        classifier.VerifyOneDBlock(infos, i, contours, hierarchy, nullptr);
        const VTRect_<int>& box = info.boundBox;
        if (info.typeFlags & 0x4) {
            // Without side lengths the direction check is skipped and the bar counts.
            if (info.sideLengths[0] > 0) {
                int longest = 0;
                for (int s = 1; s < 4; ++s)
                    if (info.sideLengths[s] > info.sideLengths[longest])
                        longest = s;
                const ContourVertex& a = info.quadVertices[longest];
                const ContourVertex& b = info.quadVertices[(longest + 1) % 4];
                const int angle = VT_LineSegmentEnhanced(VTPoint_<int>(a.x, a.y), VTPoint_<int>(b.x, b.y)).CalcAngle() % 180;
                // Bars of a one-dimensional crop stand upright.
                if (angle < 45 || angle > 135)
                    continue;
            }
            ++slot.oneDSum;
            if (box.height >= 4 * minPoints)
                slot.tallOneD.push_back(i);
            continue;
        }
        if (box.width <= 0 || box.height <= 0)
            continue;
        if (static_cast<float>(box.width) / static_cast<float>(box.height) > 0.65f)
            continue;
        TraverseChildContour(infos, i, contours, hierarchy, INT_MAX);
        // These fields are read only after TraverseChildContour has run. A child more than half as
        // wide and more than half as high as the box makes it a hollow frame, not a merged bar.
        if (info.childCount > 0 && info.largestChild >= 0 && info.largestChild < count) {
            const VTRect_<int>& child = infos[static_cast<std::size_t>(info.largestChild)].boundBox;
            if (child.width > box.width / 2.0f && child.height > box.height / 2.0f)
                continue;
        }
        // A solid upright block (bars merged by blur) still counts as a bar.
        const int x0 = std::max(0, box.x);
        const int y0 = std::max(0, box.y);
        const int x1 = std::min(box.x + box.width, cols - 1);
        const int y1 = std::min(box.y + box.height, rows - 1);
        int dark = 0;
        for (int y = y0; y <= y1; ++y) {
            const unsigned char* row = mat.ptr<unsigned char>(y);
            for (int x = x0; x <= x1; ++x)
                dark += row[x] == 255 ? 1 : 0;
        }
        // A box of 10 by 40 needs more than 0.6 * 400 = 240 pixels of value 255.
        if (static_cast<float>(dark) / static_cast<float>(box.width * box.height) > 0.6f)
            ++slot.oneDSum;
    }
    int outerSum = 0;
    int oneDSum = 0;
    for (const Slot& s : slots) {
        outerSum += s.outerSum;
        oneDSum += s.oneDSum;
    }
    bool verdict = true;
    // Fewer than 15 long outer contours are too few to judge and leave the verdict true. From
    // there on, 8 bars among 20 contours just reach the limit and 7 do not.
    if (outerSum >= 15) {
        VTLog::m_instance.WriteTextLog(9, "outerContourSum %d, oneDContourSum %d", outerSum, oneDSum);
        verdict = static_cast<float>(oneDSum) / static_cast<float>(outerSum) >= 0.4f;
    }
    // The lists are only appended to, so a second true verdict on the same image adds the indices
    // again.
    if (verdict) {
        for (const Slot& s : slots) {
            image->GetOneDContourIdx().insert(image->GetOneDContourIdx().end(), s.tallOneD.begin(), s.tallOneD.end());
            image->GetCheckedOuterContourIdx().insert(image->GetCheckedOuterContourIdx().end(), s.examined.begin(),
                                                      s.examined.end());
        }
    }
    return verdict;
}

}  // namespace kjq
}  // namespace veltrosan
