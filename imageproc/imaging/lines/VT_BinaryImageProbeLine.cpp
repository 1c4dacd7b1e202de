// A probe line laid and laid again, its run lists kept per thread, and the
// measures read from its runs: their order by length, white share and
// normalised lengths. Cutting the runs and growing the line have files of
// their own.
#include "falvex/VT_BinaryImageProbeLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ostrune/KeptLists.h"
#include "ostrune/PerThread.h"

namespace veltrosan {

// Vectors of probe lines move their lines as they grow instead of copying
// every run list.
static_assert(std::is_nothrow_move_constructible<VT_BinaryImageProbeLine>::value, "probe lines move");

namespace {

constexpr float kRatioUnset = 1.17549435e-38f;
constexpr float kNoValue = 3.4028235e38f;

// A key ordered as SegmentInfo::operator< orders runs: longer first, then
// by index. The ints are shifted by 2^31 so that their order survives as
// unsigned values.
std::uint64_t RankKey(const VT_BinaryImageProbeLine::SegmentInfo& run)
{
    const std::uint32_t length = static_cast<std::uint32_t>(run.length) ^ 0x80000000u;
    const std::uint32_t index = static_cast<std::uint32_t>(run.index) ^ 0x80000000u;
    return static_cast<std::uint64_t>(~length) << 32 | index;
}

struct KeptProbeRuns {
    static constexpr size_t kMaxKept = 32;
    std::vector<std::vector<VT_BinaryImageProbeLine::SegmentInfo>> runs;
};

}  // namespace

VT_BinaryImageProbeLine::VT_BinaryImageProbeLine(const ParameterObject& params, int arg)
    : VT_ImageProbeLineBase(params.image, params.start, params.end),
      m_arg(arg),
      m_binImg(params.image),
      m_probeMode(params.probeMode),
      m_firstSegmentColor(params.firstSegmentColor),
      m_completeFirstSegment(params.completeFirstSegment),
      m_step(params.step),
      m_skipLastRun(params.skipLastRun),
      m_whiteRatio(kRatioUnset),
      m_voteMode(params.voteMode),
      m_auxCount(params.auxiliaryCount)
{
    m_segments = TakeKeptList(PerThread<KeptProbeRuns>().runs);
    m_segments.clear();
    Lay(params);
}

VT_BinaryImageProbeLine::~VT_BinaryImageProbeLine()
{
    if (KeptProbeRuns* kept = PerThreadIfLive<KeptProbeRuns>())
        KeepList(kept->runs, m_segments, KeptProbeRuns::kMaxKept);
}

void VT_BinaryImageProbeLine::Relay(const ParameterObject& params)
{
    SetVertices(params.start, params.end);
    m_image = params.image;
    m_binImg = params.image;
    m_probeMode = params.probeMode;
    m_firstSegmentColor = params.firstSegmentColor;
    m_completeFirstSegment = params.completeFirstSegment;
    m_probed = false;
    m_segments.clear();
    m_noise.clear();
    RunsChanged();
    m_step = params.step;
    m_skipLastRun = params.skipLastRun;
    m_voteMode = params.voteMode;
    m_auxCount = params.auxiliaryCount;
    Lay(params);
}

void VT_BinaryImageProbeLine::Lay(const ParameterObject& params)
{
    const int aux = m_probeMode == 0 ? 0 : (m_probeMode <= 2 ? 1 : m_auxCount);
    GenerateAuxiliaryVectors(m_step, aux, params.relativeStart, params.relativeEnd);
    if (!params.probeNow)
        return;
    // Without a hint, room for runs of two pixels on average: the runs over
    // bars and spaces are rarely shorter, and growing the list run by run
    // copies it again and again on long rows.
    const size_t n = m_samplePixels.size();
    const size_t guess = std::min(n, std::max<size_t>(16, n / 2));
    m_segments.reserve(params.expectedRuns > 0
                           ? static_cast<size_t>(params.expectedRuns)
                           : std::min(guess, static_cast<size_t>(std::max(1, params.maxRuns))));
    if (m_probeMode == 2)
        ProbeAndLogNoise(params.maxRuns, params.skipLastRun);
    else if (m_probeMode <= 1)
        Probe(params.maxRuns, params.skipLastRun);
    else if (m_probeMode == 3)
        MultiLineAntiNoiseProbe(params.maxRuns, params.skipLastRun);
    m_probed = m_probeMode <= 3;
    if (m_completeFirstSegment)
        CompleteFirstSegment();
}

void VT_BinaryImageProbeLine::RunsChanged()
{
    m_sorted.clear();
    m_whiteRatio = kRatioUnset;
}

const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& VT_BinaryImageProbeLine::GetSortedSegmentInfoVector() const
{
    if (m_sorted.empty() && !m_segments.empty()) {
        // Sorting small keys that compare as their runs do moves the same
        // way the runs would, without carrying whole runs around; the runs
        // are copied once into the order found.
        struct Ranked {
            std::uint64_t key;
            size_t at;
        };
        thread_local std::vector<Ranked> spare;
        std::vector<Ranked>& ranked = spare;
        const size_t n = m_segments.size();
        ranked.resize(n);
        for (size_t i = 0; i < n; ++i)
            ranked[i] = Ranked{RankKey(m_segments[i]), i};
        std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.key < b.key; });
        m_sorted.reserve(n);
        for (const Ranked& r : ranked)
            m_sorted.push_back(m_segments[r.at]);
    }
    return m_sorted;
}

int VT_BinaryImageProbeLine::CountWhitePixelNumber(int from, int to) const
{
    const int n = static_cast<int>(m_samplePixels.size());
    if (from == INT_MIN)
        from = 0;
    if (to == INT_MAX)
        to = n;
    from = std::max(0, from);
    to = std::min(to, n);
    if (to < 1 || from >= to)
        return 0;
    const bool direct = m_allInside || (IsPixelWithinImage(m_samplePixels[static_cast<size_t>(from)]) &&
                                        IsPixelWithinImage(m_samplePixels[static_cast<size_t>(to - 1)]));
    int white = 0;
    for (int i = from; i < to; ++i) {
        const VTPoint_<int>& p = m_samplePixels[static_cast<size_t>(i)];
        // Samples of one straight line between two inside pixels are inside too.
        bool outside = false;
        const int v = direct ? ReadPixel(p) : GetPixelColorSafe(p, outside);
        white += v == 255 ? 1 : 0;
    }
    return white;
}

float VT_BinaryImageProbeLine::CalcWhitePixelRatio() const
{
    if (m_whiteRatio != kRatioUnset)
        return m_whiteRatio;
    if (m_probed) {
        if (m_segments.empty())
            return m_whiteRatio = kNoValue;
        long long totals[2] = {0, 0};
        const int first = m_firstSegmentColor != VBC_BLACK ? 0 : 1;  // 0: white total
        for (size_t i = 0; i < m_segments.size(); ++i)
            totals[(first + i) % 2] += m_segments[i].length;
        m_whiteRatio = static_cast<float>(totals[0]) / static_cast<float>(totals[0] + totals[1]);
    } else {
        if (m_samplePixels.empty())
            return m_whiteRatio = kNoValue;
        m_whiteRatio = static_cast<float>(CountWhitePixelNumber(INT_MIN, INT_MAX)) /
                       static_cast<float>(m_samplePixels.size());
    }
    return m_whiteRatio;
}

bool VT_BinaryImageProbeLine::IsValidInImgRange() const
{
    return IsPixelWithinImage(startPoint) && IsPixelWithinImage(endPoint);
}

void VT_BinaryImageProbeLine::MergeSegmentPreAndNext(std::vector<SegmentInfo>& runs, int i)
{
    if (i < 1 || i + 1 >= static_cast<int>(runs.size()))
        return;
    SegmentInfo& prev = runs[static_cast<size_t>(i - 1)];
    prev.endPosition = runs[static_cast<size_t>(i + 1)].endPosition;
    prev.endPixel = runs[static_cast<size_t>(i + 1)].endPixel;
    prev.length = prev.endPosition - prev.startPosition + 1;
    runs.erase(runs.begin() + i, runs.begin() + i + 2);
}

void VT_BinaryImageProbeLine::CalcNormalizedValueInSegmentInfoForOneDClassifier(bool dropBlackEnds)
{
    int c = 0;
    if (dropBlackEnds && !m_segments.empty()) {
        if (m_segments.front().color == 0) {
            c = m_segments.front().length;
            m_segments.erase(m_segments.begin());
            m_firstSegmentColor = VBC_WHITE;
        }
        if (!m_segments.empty() && m_segments.back().color == 0)
            m_segments.pop_back();
    }
    if (!m_segments.empty()) {
        const SegmentInfo& first = m_segments.front();
        const SegmentInfo& last = m_segments.back();
        const int span = last.length + last.startPosition - first.startPosition;
        if (span > 0)
            for (size_t i = 0; i < m_segments.size(); ++i) {
                SegmentInfo& run = m_segments[i];
                run.index = static_cast<int>(i);
                run.normalizedLength = static_cast<int>(static_cast<long long>(run.length) * 10000 / span);
                run.normalizedStart = static_cast<int>(static_cast<long long>(run.startPosition - c) * 10000 / span);
            }
    }
    RunsChanged();
}

}  // namespace veltrosan
