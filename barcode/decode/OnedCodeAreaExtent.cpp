#include "decode/CodeAreaDecodeUnit.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kSimilar = 80;

VT_BinaryImageProbeLine probeRow(const VTMatrix* image, int y)
{
    VT_BinaryImageProbeLine::ParameterObject parameters(image, VTPoint_<int>(0, y),
                                                        VTPoint_<int>(image->cols() - 1, y));
    VT_BinaryImageProbeLine line(parameters, 0);
    line.CalcNormalizedValueInSegmentInfoForOneDClassifier(false);
    return line;
}

int similarity(const VT_BinaryImageProbeLine& reference, const VT_BinaryImageProbeLine& line)
{
    return VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(reference.GetSegmentInfoVector(),
                                                                line.GetSegmentInfoVector(),
                                                                reference.GetSortedSegmentInfoVector(), 0.25f, 0.2f, 0,
                                                                false);
}

// The last row, going from the middle in direction sense, whose bars still
// look like the middle row's: coarse halving steps, then single rows.
int followBars(const VTMatrix* image, const VT_BinaryImageProbeLine& reference, int sense, int fineBelow)
{
    const int height = image->rows();
    int y = height / 2;
    int step = height / 4;
    int direction = sense;
    bool fine = false;
    int entryScore = 0;
    // Every row is visited at most a few times; the cap only guards.
    for (int guard = 0; guard < 4 * height + 16; ++guard) {
        const int next = y + direction * step;
        if (next < 0 || next > height)
            break;
        y = next;
        const int score = similarity(reference, probeRow(image, y));
        const bool similar = score >= kSimilar;
        if (!fine) {
            if (step > 1)
                step /= 2;
            // Outwards while the bars hold, back in once they are lost.
            direction = similar ? sense : -sense;
            // A step of one pixel cannot shrink further: the fine phase
            // starts there too, or a one-pixel coarse search would swing
            // forever.
            if (step < fineBelow || step <= 1) {
                fine = true;
                step = 1;
                direction = similar ? sense : -sense;
                entryScore = score;
            }
        } else if ((entryScore >= kSimilar && score < kSimilar) || (entryScore < kSimilar && score > kSimilar)) {
            // A blank row scores 0, so a fine search that starts there
            // must still stop where the bars begin.
            break;
        }
    }
    return y;
}

}  // namespace

VT_Quad CodeAreaDecodeUnit::AdjustOnedCodeArea(VTRef<VTMatrix> image)
{
    if (!image || image->empty())
        return VT_Quad();
    const int w = image->cols(), h = image->rows();
    VTPoint_<int> v[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    const int fineBelow = MathUtils::round(static_cast<float>(h) * 0.05f);
    if (fineBelow == 0)
        return VT_Quad(v);
    const VT_BinaryImageProbeLine reference = probeRow(image.get(), h / 2);
    const int first = followBars(image.get(), reference, 1, fineBelow);
    const int second = followBars(image.get(), reference, -1, fineBelow);
    v[0] = VTPoint_<int>(0, first);
    v[1] = VTPoint_<int>(w - 1, first);
    v[2] = VTPoint_<int>(w - 1, second);
    v[3] = VTPoint_<int>(0, second);
    return VT_Quad(v);
}

}  // namespace kjq
}  // namespace veltrosan
