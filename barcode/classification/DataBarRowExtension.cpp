#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "classification/DataBarClassifier.h"
#include "ostrune/MathUtils.h"
#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

using Scanner = DataBarClassifier::FinderPatternScanner;

namespace {

float Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// The integer mean of the largest cluster of values within +-t of one of
// them; the first largest wins.
int RepresentativeValue(const std::vector<int>& values, int t)
{
    size_t best = 0;
    int mean = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        size_t size = 0;
        long long sum = 0;
        for (int v : values)
            if (std::abs(v - values[i]) <= t) {
                ++size;
                sum += v;
            }
        if (size > best) {
            best = size;
            mean = static_cast<int>(sum / static_cast<long long>(size));
        }
        if (best == values.size())
            break;
    }
    return mean;
}

// Pixel walks along a segment, stepping over its major axis.
class SegmentWalker {
public:
    SegmentWalker(const VTMatrix* image, const VT_LineSegmentEnhanced& segment)
        : m_image(image), m_segment(segment),
          m_steep(std::abs(segment.GetEndPoint().y - segment.GetStartPoint().y) >
                  std::abs(segment.GetEndPoint().x - segment.GetStartPoint().x))
    {
    }

    int Major(const VTPoint_<int>& p) const { return m_steep ? p.y : p.x; }
    bool At(int major, VTPoint_<int>& p) const
    {
        // A segment shrunk to a point has no coordinate to give: nothing of
        // it lies in the image.
        bool ok = false;
        const float minor = m_steep ? m_segment.CalcX(major, ok) : m_segment.CalcY(major, ok);
        if (!ok || !(std::fabs(minor) < static_cast<float>(INT_MAX / 2)))
            return false;
        (m_steep ? p.y : p.x) = major;
        (m_steep ? p.x : p.y) = MathUtils::round(minor);
        return Inside(p);
    }
    bool Inside(const VTPoint_<int>& p) const { return p.x >= 0 && p.y >= 0 && p.x < m_image->cols() && p.y < m_image->rows(); }
    int Pixel(const VTPoint_<int>& p) const { return m_image->GetMat().at<unsigned char>(p.y, p.x); }

    // Moves end to the nearest pixel of value along the major axis; the
    // shorter walk wins, the increasing one on a tie (so the decreasing walk
    // stops short of the increasing one's length).
    void MoveToValue(VTPoint_<int>& end, int value) const
    {
        int bestSteps = INT_MAX;
        VTPoint_<int> best = end;
        for (const int dir : {1, -1}) {
            VTPoint_<int> p;
            for (int s = 1; s < bestSteps; ++s) {
                if (!At(Major(end) + dir * s, p))
                    break;
                if (Pixel(p) == value) {
                    bestSteps = s;
                    best = p;
                    break;
                }
            }
        }
        end = best;
    }

    // Moves end outward onto the last pixel of its own value; at the border
    // it goes inward to the first pixel of the other value instead.
    void SettleEdge(VTPoint_<int>& end, int outward) const
    {
        const int v = Pixel(end);
        VTPoint_<int> p, last = end;
        for (int s = 1;; ++s) {
            if (!At(Major(end) + outward * s, p))
                break;
            if (Pixel(p) != v) {
                end = last;
                return;
            }
            last = p;
        }
        for (int s = 1;; ++s) {
            if (!At(Major(end) - outward * s, p))
                return;
            if (Pixel(p) != v) {
                end = p;
                return;
            }
        }
    }

private:
    const VTMatrix* m_image;
    const VT_LineSegmentEnhanced& m_segment;
    bool m_steep;
};

struct RowExtension {
    bool valid = false;
    bool extendable = false;
    int a = 0, b = 0;
    VT_LineSegmentEnhanced segment;  // from the cut point to the far end
    bool nearSettled = false, farSettled = false;
};

// Settles one end (far or near) of every valid extension on the majority
// value of the ends that lie inside the image.
void SettleEnds(const VTMatrix* image, std::vector<RowExtension>& ext, bool far)
{
    int white = 0, black = 0;
    for (auto& e : ext) {
        if (!e.valid)
            continue;
        SegmentWalker walker(image, e.segment);
        const VTPoint_<int> p = far ? e.segment.GetEndPoint() : e.segment.GetStartPoint();
        if (!walker.Inside(p))
            continue;
        (walker.Pixel(p) == 255 ? white : black) += 1;
    }
    const int majority = white >= black ? 255 : 0;
    for (auto& e : ext) {
        if (!e.valid)
            continue;
        SegmentWalker walker(image, e.segment);
        VTPoint_<int> p = far ? e.segment.GetEndPoint() : e.segment.GetStartPoint();
        if (!walker.Inside(p))
            continue;
        if (walker.Pixel(p) != majority)
            walker.MoveToValue(p, majority);
        const VTPoint_<int> other = far ? e.segment.GetStartPoint() : e.segment.GetEndPoint();
        const int outward = walker.Major(p) >= walker.Major(other) ? 1 : -1;
        walker.SettleEdge(p, outward);
        if (far) {
            e.segment.SetVertices(e.segment.GetStartPoint(), p);
            e.farSettled = true;
        } else {
            e.segment.SetVertices(p, e.segment.GetEndPoint());
            e.nearSettled = true;
        }
        e.segment.Init();
    }
}

// Clips the far end into the image, x first, then y.
void ClipFarEnd(VT_LineSegmentEnhanced& segment, int width, int height)
{
    VTPoint_<int> end = segment.GetEndPoint();
    bool ok = true;
    if (end.x < 0 || end.x >= width) {
        end.x = std::min(width - 1, std::max(0, end.x));
        const float y = segment.CalcY(end.x, ok);
        if (ok)
            end.y = MathUtils::round(y);
    }
    if (end.y < 0 || end.y >= height) {
        end.y = std::min(height - 1, std::max(0, end.y));
        const float x = segment.CalcX(end.y, ok);
        if (ok)
            end.x = MathUtils::round(x);
    }
    segment.SetVertices(segment.GetStartPoint(), end);
    segment.Init();
}

}  // namespace

bool Scanner::ExtendProbeLineSetLeftRight(std::vector<ScanRowLine>& rows, bool right) const
{
    std::vector<RowExtension> ext(rows.size());
    std::vector<int> as, bs;
    as.reserve(rows.size());
    bs.reserve(rows.size());
    // One probe line relaid for every row, here and for the offsets below,
    // keeps its buffers.
    std::optional<VT_BinaryImageProbeLine> probeLine;
    auto lay = [&probeLine](const VT_BinaryImageProbeLine::ParameterObject& params) -> VT_BinaryImageProbeLine& {
        if (probeLine)
            probeLine->Relay(params);
        else
            probeLine.emplace(params, 0);
        return *probeLine;
    };
    auto take = [&probeLine](const VT_BinaryImageProbeLine& line) -> VT_BinaryImageProbeLine& {
        if (probeLine)
            *probeLine = line;
        else
            probeLine.emplace(line);
        return *probeLine;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        RowExtension& e = ext[i];
        if (!rows[i].line) {
            as.push_back(0);
            bs.push_back(0);
            continue;
        }
        const VTPoint_<int> s = rows[i].line->GetStartPoint(), t = rows[i].line->GetEndPoint();
        if (s.x == t.x && s.y == t.y) {
            // A single-point row only counts in the statistics.
            as.push_back(0);
            bs.push_back(0);
            continue;
        }
        const VTPoint_<int> from = right ? s : t, to = right ? t : s;
        // Only its run ends are measured: no normalising, no shared copy.
        // Toward the right this lay is the row's own line where that was laid
        // in the same mode (rows are laid by the same parameters): a copy,
        // whose runs differ only by their normalised values, is taken.
        const unsigned mode = largeModules ? 1u : 0u;
        VT_BinaryImageProbeLine& probe =
            right && rows[i].line->GetProbeMode() == mode ? take(*rows[i].line) : lay(RowParameters(from, to, mode));
        const auto& runs = probe.GetSegmentInfoVector();
        const int r = static_cast<int>(runs.size());
        if (r > 0)
            e.a = MathUtils::round(Distance(runs.back().endPixel, runs[static_cast<size_t>(std::max(r, 4) - 4)].startPixel));
        probe.ExtendProbeLine(5);
        const auto& longer = probe.GetSegmentInfoVector();
        if (r >= 1 && r - 1 < static_cast<int>(longer.size()))
            e.b = MathUtils::round(Distance(longer.back().endPixel, longer[static_cast<size_t>(r - 1)].startPixel));
        e.valid = longer.size() >= 5;
        e.extendable = true;
        e.segment = VT_LineSegmentEnhanced(from, to);
        as.push_back(e.a);
        bs.push_back(e.b);
    }
    if (rows.empty())
        return false;
    const int t = moduleSize == -1.0f ? 5 : static_cast<int>(2.0f * moduleSize);
    const int a = RepresentativeValue(as, t);
    const int b = RepresentativeValue(bs, t);

    for (auto& e : ext) {
        if (!e.valid || !e.extendable)
            continue;
        const VTPoint_<int> p = e.segment.GetStartPoint(), q = e.segment.GetEndPoint();
        const int length = static_cast<int>(e.segment.GetRealLength());
        const float factor = length == 0 ? 0.0f : static_cast<float>(std::max(0, length - a)) / static_cast<float>(length);
        const VTPoint_<int> cut(p.x + MathUtils::round(static_cast<float>(q.x - p.x) * factor),
                                p.y + MathUtils::round(static_cast<float>(q.y - p.y) * factor));
        e.segment = VT_LineSegmentEnhanced(cut, q);
        if (cut.x == q.x && cut.y == q.y) {
            e.valid = false;
            continue;
        }
        e.segment.StretchLength(LSPA_END_POINT, static_cast<float>(b), LSLTM_PIXELS);
        ClipFarEnd(e.segment, image->cols(), image->rows());
    }
    for (auto& e : ext)
        if (!e.extendable)
            e.valid = false;
    SettleEnds(image, ext, true);
    SettleEnds(image, ext, false);

    int extended = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        RowExtension& e = ext[i];
        if (!e.valid || !e.nearSettled || !e.farSettled)
            continue;
        const VTPoint_<int> nearEnd = e.segment.GetStartPoint(), farEnd = e.segment.GetEndPoint();
        if (nearEnd.x == farEnd.x && nearEnd.y == farEnd.y)
            continue;
        const VTPoint_<int> start = right ? nearEnd : farEnd, end = right ? farEnd : nearEnd;
        const VTPoint_<int> rowStart = rows[i].line->GetStartPoint();
        const VTPoint_<int> from = right ? rowStart : start, to = right ? start : rowStart;
        if (from.x == to.x && from.y == to.y)
            continue;
        // Of the offset line only the end of its last run is read: a line
        // too short to reach the run limit is laid without probing.
        VT_BinaryImageProbeLine::ParameterObject params = RowParameters(from, to, largeModules ? 1u : 0u);
        std::optional<int> offsetEnd;
        if (std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) < params.maxRuns) {
            params.probeNow = false;
            offsetEnd = lay(params).UnprobedLastRunEnd(params.maxRuns);
            params.probeNow = true;
        }
        if (!offsetEnd) {
            const auto& offsetRuns = lay(params).GetSegmentInfoVector();
            offsetEnd = offsetRuns.empty() ? -1 : offsetRuns.back().endPosition;
        }
        if (*offsetEnd < 0)
            continue;
        auto line = ProbeRow(start, end, largeModules ? 1u : 0u);
        if (right) {
            rows[i].rightLine = line;
            rows[i].rightOffset = *offsetEnd;
        } else {
            rows[i].leftLine = line;
            rows[i].leftOffset = -*offsetEnd;
        }
        ++extended;
    }
    return extended >= MathUtils::round(static_cast<float>(rows.size()) * 0.5f) && extended > 0;
}

}  // namespace kjq
}  // namespace veltrosan
