// The two-window fill of a probe line, along a row or along a path.
#include <algorithm>
#include <vector>

#include "scanlocators/FastScanLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kLight = 255;
constexpr int kDark = 0;

// The two binarisations combined: where they agree their value, elsewhere
// a decision from the neighbouring runs' grey levels.
void HollowFill(const std::vector<unsigned char>& gray, const std::vector<unsigned char>& narrow,
                const std::vector<unsigned char>& other, const std::vector<unsigned char>& wide, float module,
                bool path, std::vector<unsigned char>& out)
{
    const int n = static_cast<int>(gray.size());
    out.assign(static_cast<size_t>(n), 0);
    std::vector<char> decided(static_cast<size_t>(n));
    // Undecided pixels hold their grey value for the time being; the steps below replace each of
    // them with light or dark.
    for (int i = 0; i < n; ++i) {
        decided[static_cast<size_t>(i)] = narrow[static_cast<size_t>(i)] == other[static_cast<size_t>(i)];
        out[static_cast<size_t>(i)] = decided[static_cast<size_t>(i)] ? narrow[static_cast<size_t>(i)] : gray[static_cast<size_t>(i)];
    }
    std::vector<char> state(decided);  // 1 decided, 0 undecided
    // Mean grey of the agreed pixels of one colour in [from, to), clipped to the line. Pixels
    // filled later do not take part, because decided is never updated. Without such a pixel the
    // result is 0 with count 0, so count has to be looked at first.
    auto meanOf = [&](int from, int to, int colour, int& count) {
        long sum = 0;
        count = 0;
        for (int k = std::max(0, from); k < std::min(n, to); ++k)
            if (decided[static_cast<size_t>(k)] && narrow[static_cast<size_t>(k)] == colour) {
                sum += gray[static_cast<size_t>(k)];
                ++count;
            }
        return count > 0 ? static_cast<float>(sum) / static_cast<float>(count) : 0.0f;
    };
    long lightSum = 0, darkSum = 0;
    int lightCount = 0, darkCount = 0;
    // Radii in pixels for the neighbour means: a module of 5 gives 5 along a path and 2 along a
    // row, and never less than 1.
    const int nearR = path ? std::max(1, static_cast<int>(module)) : std::max(1, static_cast<int>(module / 2));
    const int farR = static_cast<int>(2 * module);
    // Visits each undecided run [s, e) once. The pixels at s - 1 and e, where they exist, are
    // agreed ones, so narrow gives their final colour.
    for (int s = 0; s < n;) {
        if (decided[static_cast<size_t>(s)]) {
            ++s;
            continue;
        }
        int e = s;
        while (e < n && !decided[static_cast<size_t>(e)])
            ++e;
        const bool atStart = s == 0;
        const bool atEnd = e == n;
        const int leftC = atStart ? -1 : narrow[static_cast<size_t>(s - 1)];
        const int rightC = atEnd ? -1 : narrow[static_cast<size_t>(e)];
        long gsum = 0;
        for (int k = s; k < e; ++k)
            gsum += gray[static_cast<size_t>(k)];
        const float t = static_cast<float>(gsum) / static_cast<float>(e - s);
        int fill = -1;
        // A run reaching the end of the line has no right neighbour and takes the wider window's
        // decision; a line without any agreed pixel ends here too.
        if (atEnd) {
            for (int k = s; k < e; ++k) {
                out[static_cast<size_t>(k)] = wide[static_cast<size_t>(k)];
                state[static_cast<size_t>(k)] = 1;
            }
            s = e;
            continue;
        }
        if (!atStart && leftC != rightC) {
            // An edge between a bar and a space: each pixel goes to the side
            // whose grey it is nearer. Neither moving mean places edges
            // well both beside a quiet zone and inside the code.
            const int mid = (gray[static_cast<size_t>(s - 1)] + gray[static_cast<size_t>(e)] + 1) / 2;
            for (int k = s; k < e; ++k) {
                // With neighbours of 40 and 201 the middle is 121, so grey 121 becomes light and
                // 120 dark.
                out[static_cast<size_t>(k)] = gray[static_cast<size_t>(k)] >= mid ? kLight : kDark;
                state[static_cast<size_t>(k)] = 1;
            }
            s = e;
            continue;
        }
        // From here the run lies between two runs of one colour, or opens the line and knows only
        // the colour on its right. In the second case the left range is empty and adds nothing to
        // the mean.
        const int colour = atStart ? rightC : leftC;
        const int from = atStart ? e : s - nearR;
        int cntL = 0, cntR = 0;
        float mL = meanOf(from, s, colour, cntL);
        float mR = meanOf(e, e + nearR, colour, cntR);
        const int cnt = cntL + cntR;
        const float v = cnt > 0 ? (mL * static_cast<float>(cntL) + mR * static_cast<float>(cntR)) / static_cast<float>(cnt) : 0.0f;
        if (cnt > 0) {
            if (colour == kLight) {
                // On a path the run joins its light neighbours when it is brighter or less than a
                // fifteenth darker: neighbours at 210 accept a mean above 196. On a row it has to
                // be brighter; otherwise it stays open for the last step.
                if (path ? (t > v || v > 15.0f * (v - t)) : v < t)
                    fill = kLight;
            } else if (path) {
                // The same test as for light, measured as darkness from 255.
                const float dt = 255.0f - t, dv = 255.0f - v;
                if (dt > dv || dv > 15.0f * (dv - dt))
                    fill = kDark;
            } else {
                // D is the darkness of the neighbouring bars and S that of the run. Bars on a row
                // are also compared with the light pixels up to two modules away.
                const float D = 255.0f - v, S = 255.0f - t;
                int lc1 = 0, lc2 = 0;
                const float l1 = meanOf(s - farR, s, kLight, lc1);
                const float l2 = meanOf(e, e + farR, kLight, lc2);
                float Lm = lc1 + lc2 > 0 ? (l1 * static_cast<float>(lc1) + l2 * static_cast<float>(lc2)) / static_cast<float>(lc1 + lc2) : 0.0f;
                if (Lm <= 0.0f)
                    Lm = 200.0f;
                const float gap = D - (255.0f - Lm);
                // The last condition accepts a paler run when bars and spaces differ strongly.
                // Bars at 50, run at 80 and spaces at 220 give D 205, S 175 and gap 170; that
                // exceeds both 2 * 30 and 1.5 * 35, so the run becomes dark.
                if (S > D || D > 20.0f * (D - S) ||
                    (gap > 2.0f * (D - S) && (gap > 1.5f * (255.0f - Lm) || D > 200.0f)))
                    fill = kDark;
            }
        }
        if (fill >= 0) {
            for (int k = s; k < e; ++k) {
                out[static_cast<size_t>(k)] = static_cast<unsigned char>(fill);
                state[static_cast<size_t>(k)] = 1;
            }
            (fill == kLight ? lightSum : darkSum) += gsum;
            (fill == kLight ? lightCount : darkCount) += e - s;
        }
        s = e;
    }
    // Levels learned from the filled runs need at least 11 pixels, otherwise fixed ones apply. The
    // fixed levels for a row, 255 and 0, leave every grey in between to the wider window.
    const float lightLevel = lightCount >= 11 ? static_cast<float>(lightSum) / static_cast<float>(lightCount) : (path ? 200.0f : 255.0f);
    const float darkLevel = darkCount >= 11 ? static_cast<float>(darkSum) / static_cast<float>(darkCount) : (path ? 55.0f : 0.0f);
    for (int k = 0; k < n; ++k) {
        if (state[static_cast<size_t>(k)])
            continue;
        const float g = gray[static_cast<size_t>(k)];
        out[static_cast<size_t>(k)] = g >= lightLevel ? kLight : g <= darkLevel ? kDark : wide[static_cast<size_t>(k)];
    }
}

}  // namespace

// Collects the grey line and its two binarisations, combines them and writes the result to
// m_FillImgB. Both m_LineBinImg and m_FillImgA must already be binarised for this row or path. A
// row is clipped with x1 exclusive, but path points are used as they come and must lie inside the
// images.
void FastScanLocator::FillHollow(VTMatrix* gray, int row, int x0, int x1, const Path& path, float moduleSize,
                                 int halfWindow)
{
    const cv::Mat& g = gray->GetMat();
    const cv::Mat& a = m_LineBinImg->GetMat();
    const cv::Mat& b = m_FillImgA->GetMat();
    cv::Mat& o = m_FillImgB->GetMat();
    std::vector<unsigned char> gv, av, bv, out;
    if (path.empty()) {
        x0 = std::max(0, x0);
        x1 = std::min(g.cols, x1);
        if (row < 0 || row >= g.rows || x1 <= x0)
            return;
        gv.assign(g.ptr<unsigned char>(row) + x0, g.ptr<unsigned char>(row) + x1);
        av.assign(a.ptr<unsigned char>(row) + x0, a.ptr<unsigned char>(row) + x1);
        bv.assign(b.ptr<unsigned char>(row) + x0, b.ptr<unsigned char>(row) + x1);
    } else {
        for (const VTPoint_<int>& p : path) {
            gv.push_back(g.at<unsigned char>(p.y, p.x));
            av.push_back(a.at<unsigned char>(p.y, p.x));
            bv.push_back(b.at<unsigned char>(p.y, p.x));
        }
    }
    // The default window is the wider one unless the modules are very wide.
    const int n = static_cast<int>(gv.size());
    const int defaultWindow = DefaultHalfWindow(g.cols);
    // BinaryLine limits the window of a path to the path's length, so the comparison does the
    // same: 20 and 30 on a path of 15 pixels both count as 15.
    const bool defaultIsWider =
        path.empty() ? defaultWindow >= halfWindow : std::min(defaultWindow, n) >= std::min(halfWindow, n);
    HollowFill(gv, av, bv, defaultIsWider ? av : bv, moduleSize, !path.empty(), out);
    if (path.empty()) {
        // The values in out start at the clipped x0, so they go back to that same offset.
        std::copy(out.begin(), out.end(), o.ptr<unsigned char>(row) + x0);
        return;
    }
    for (size_t i = 0; i < path.size(); ++i)
        o.at<unsigned char>(path[i].y, path[i].x) = out[i];
}

}  // namespace kjq
}  // namespace veltrosan
