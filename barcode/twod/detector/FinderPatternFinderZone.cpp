// The search of a located zone: confirm the locator's records, search the
// corner windows for the missing ones, and assemble the pattern triple.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "twod/detector/FinderPatternFinder.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTPoint_;
using veltrosan::VTRect_;
using veltrosan::VTRef;

namespace {

float fold(float r)
{
    return r > 1.0f ? 1.0f / r : r;
}

int nearestCorner(float x, float y, int w, int h)
{
    const float corners[4][2] = {{0.0f, 0.0f},
                                 {static_cast<float>(w), 0.0f},
                                 {static_cast<float>(w), static_cast<float>(h)},
                                 {0.0f, static_cast<float>(h)}};
    int best = 0;
    float bestDistance = 0.0f;
    for (int c = 0; c < 4; ++c) {
        const float dx = x - corners[c][0], dy = y - corners[c][1];
        const float d = dx * dx + dy * dy;
        if (c == 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

void takeOverRecord(QRPatternInfoByHorVerScan& slot, const QRLocationPattern& record)
{
    slot.centres[0] = VTPoint_<float>(record.centerX, record.centerY);
    slot.moduleSize = record.moduleSize;
    slot.state = 2;
    slot.score = static_cast<float>(record.score) / 100.0f;
}

bool confirmed(const QRPatternInfoByHorVerScan& slot)
{
    return slot.score > 0 && slot.state == 1;
}

// One completed run of a row scan.
struct Run {
    int length;
    int start;
    bool dark;
};

// Cuts pixels [from, end) of a row into runs, from's run first; the last
// run ends at end. Returns their count.
int cutRowRuns(const unsigned char* pixels, int from, int end, std::vector<Run>& runs)
{
    if (runs.size() < static_cast<std::size_t>(end - from) + 1)
        runs.resize(static_cast<std::size_t>(end - from) + 1);
    Run* out = runs.data();
    // The run ending at x is written every time and kept when the colour
    // changes there.
    int count = 0, start = from;
    bool colour = pixels[from] != 0;
    for (int x = from + 1; x < end; ++x) {
        const bool dark = pixels[x] != 0;
        const bool change = dark != colour;
        out[count] = Run{x - start, start, colour};
        count += change;
        start = change ? x : start;
        colour = dark;
    }
    out[count++] = Run{end - start, start, colour};
    return count;
}

// Lengths of the dark runs of pixels [first, last] that a light pixel
// closes, appended without branches.
void appendClosedDarkRuns(const unsigned char* pixels, int first, int last, std::vector<int>& lengths)
{
    const std::size_t base = lengths.size();
    lengths.resize(base + static_cast<std::size_t>(last - first) / 2 + 2);
    int* out = lengths.data() + base;
    std::size_t n = 0;
    int run = 0;
    for (int x = first; x <= last; ++x) {
        const bool dark = pixels[x] != 0;
        const bool closes = !dark && run > 0;
        out[n] = run;
        n += closes;
        run = dark ? run + 1 : 0;
    }
    lengths.resize(base + n);
}

}  // namespace

VTRef<FinderPatternInfo> FinderPatternFinder::findEx(const KJQ_CodeArea* area, bool* directFlag)
{
    if (area == nullptr || !m_image || m_image->empty())
        return VTRef<FinderPatternInfo>();
    const int w = width(), h = height();
    QRPatternInfoByHorVerScan slots[4];
    int missingCount = 0, missingIndex = -1, confirmedCount = 0;
    float sumX = 0.0f, sumY = 0.0f;

    for (int k = 0; k < 4; ++k) {
        const QRLocationPattern& record = area->qrFinderPatterns[k];
        // A record beyond the image border cannot be a pattern of it.
        if (record.score <= 54 || !insideImage(VTPoint_<float>(record.centerX, record.centerY))) {
            ++missingCount;
            missingIndex = k;
            continue;
        }
        const int c = nearestCorner(record.centerX, record.centerY, w, h);
        if (directFlag != nullptr && record.percentage <= 39) {
            *directFlag = true;
            // A pattern measured there stays: the record has no centres of its own.
            if (!confirmed(slots[k]))
                takeOverRecord(slots[k], record);
            continue;
        }
        if (CheckIsQRPatternByCenterPtsAndMoudleSize(slots[c], record.centerX, record.centerY, record.moduleSize,
                                                     record.moduleSize)) {
            ++confirmedCount;
            sumX += slots[c].horizontal.moduleSize;
            sumY += slots[c].vertical.moduleSize;
        } else {
            if (record.score > 74 && !confirmed(slots[c]))
                takeOverRecord(slots[c], record);
            ++missingCount;
            missingIndex = k;
        }
    }

    const bool search = m_isMicro ? missingCount == 4 : missingCount != 1;
    if (search) {
        VTRect_<int> rect(area->GetVertices(), 4);
        // A zone reaching the image border is searched within the image.
        const int right = std::min(rect.x + rect.width, w - 1);
        const int bottom = std::min(rect.y + rect.height, h - 1);
        rect.x = std::max(rect.x, 0);
        rect.y = std::max(rect.y, 0);
        rect.width = right - rect.x;
        rect.height = bottom - rect.y;
        if (rect.width <= 0 || rect.height <= 0)
            return VTRef<FinderPatternInfo>();

        float msX = 0.0f, msY = 0.0f, ms = -1.0f;
        if (confirmedCount > 0) {
            msX = sumX / static_cast<float>(confirmedCount);
            msY = sumY / static_cast<float>(confirmedCount);
            ms = (msX + msY) / 2.0f;
        } else {
            // Without a measured pattern the narrow dark runs give the module size.
            std::vector<int> lengths;
            const int step = std::max(rect.height / 16, 1);
            for (int y = rect.y + step; y < rect.y + rect.height - step; y += step) {
                const unsigned char* pixels = m_image->GetMat().ptr<unsigned char>(y);
                const int spanEnd = rect.x + rect.width;
                int first = rect.x;
                while (first <= spanEnd && pixels[first] == 0)
                    ++first;
                int last = spanEnd;
                while (last >= first && pixels[last] == 0)
                    --last;
                if (first > last)
                    continue;
                appendClosedDarkRuns(pixels, first, last, lengths);
            }
            // The run at the tenth percentile: only its rank matters.
            msX = msY = 9999.0f;
            if (!lengths.empty()) {
                const auto rank =
                    lengths.begin() + static_cast<std::ptrdiff_t>(0.1 * static_cast<double>(lengths.size()));
                std::nth_element(lengths.begin(), rank, lengths.end());
                msX = msY = static_cast<float>(*rank);
            }
        }

        if (!m_isMicro && missingCount == 2)
            UpdateLocRectByQRPatternInfo(slots, rect, msX, msY);

        // A narrow pass and a wide one. A narrow pass again after the wide
        // one would only repeat the first: the windows it searched are
        // unchanged, and what they held is confirmed and no longer searched.
        const int margins[2] = {3, 17};
        for (int pass = 0; pass < 2; ++pass) {
            const float m = static_cast<float>(margins[pass]);
            // The windows keep their place against the zone: where the margin
            // reaches beyond the image the border cuts a window short instead
            // of moving it, so a symbol without a quiet zone still has its
            // corner patterns at the middle rows of their windows.
            const int left = static_cast<int>(static_cast<float>(rect.x) - m * msX);
            const int top = static_cast<int>(static_cast<float>(rect.y) - m * msY);
            const int right = static_cast<int>(static_cast<float>(rect.x + rect.width) + m * msX);
            const int bottom = static_cast<int>(static_cast<float>(rect.y + rect.height) + m * msY);
            const int cx = rect.x + rect.width / 2;
            const int cy = rect.y + rect.height / 2;
            const int wx = static_cast<int>((2.0f * m + 8.0f) * msX);
            const int wy = static_cast<int>((2.0f * m + 8.0f) * msY);
            int notFound = 0;
            for (int c = 0; c < 4; ++c) {
                if (confirmed(slots[c]))
                    continue;
                const bool upper = c == 0 || c == 1;
                const bool leftSide = c == 0 || c == 3;
                const int rowFrom = upper ? std::max(top, 0) : std::max(bottom - wy, cy);
                const int rowTo = upper ? std::min(top + wy, cy) : std::min(bottom, h);
                const int colFrom = leftSide ? std::max(left, 0) : std::max(right - wx, cx);
                const int colTo = leftSide ? std::min(left + wx, cx) : std::min(right, w);
                FindQRPatternInSpecifyArea(slots[c], rowFrom, rowTo, colFrom, colTo, ms);
                if (slots[c].score < 0) {
                    ++notFound;
                    missingIndex = c;
                }
            }
            missingCount = notFound;
            if (notFound <= 1 || (m_isMicro && notFound == 3))
                break;
        }
    }

    if (m_isMicro) {
        // Only a measured pattern has the centres and module sizes the
        // sampler builds on; a taken-over record, however confident, has none.
        int best = -1;
        float bestScore = 0.0f;
        for (int c = 0; c < 4; ++c) {
            if (confirmed(slots[c]) && slots[c].score > bestScore) {
                bestScore = slots[c].score;
                best = c;
            }
        }
        if (best < 0)
            return VTRef<FinderPatternInfo>();
        const QRPatternInfoByHorVerScan& slot = slots[best];
        auto pattern = veltrosan::MakeRef<FinderPattern>(
            slot.horizontal.centres, slot.vertical.centres,
            FinderPattern::ModuleSizes(slot.horizontal.moduleSize, slot.vertical.moduleSize));
        return veltrosan::MakeRef<FinderPatternInfo>(std::vector<VTRef<FinderPattern>>{pattern}, true);
    }

    int missing = -1;
    if (missingCount == 1) {
        missing = missingIndex;
    } else if (missingCount == 0) {
        // Of four filled corners, one the probe lines did not confirm is the
        // likelier one without a pattern, whatever its record's confidence.
        for (int c = 0; c < 4; ++c)
            if (!confirmed(slots[c]) && (missing < 0 || slots[c].score < slots[missing].score))
                missing = c;
        if (missing < 0) {
            missing = 0;
            float lowest = 1.0f;
            for (int c = 0; c < 4; ++c) {
                if (slots[c].score < lowest) {
                    lowest = slots[c].score;
                    missing = c;
                }
            }
        }
    } else {
        return VTRef<FinderPatternInfo>();
    }

    std::vector<VTRef<FinderPattern>> patterns;
    for (int step = 1; step <= 3; ++step) {
        const QRPatternInfoByHorVerScan& slot = slots[(missing + step) % 4];
        // Two records of one corner leave another without a centre.
        if (slot.state == 0)
            return VTRef<FinderPatternInfo>();
        VTRef<FinderPattern> pattern;
        if (slot.state == 1)
            pattern = veltrosan::MakeRef<FinderPattern>(
                slot.horizontal.centres, slot.vertical.centres,
                FinderPattern::ModuleSizes(slot.horizontal.moduleSize, slot.vertical.moduleSize));
        else
            pattern = veltrosan::MakeRef<FinderPattern>(slot.centres[0].x, slot.centres[0].y,
                                                        FinderPattern::ModuleSizes(slot.moduleSize, slot.moduleSize),
                                                        -1, true);
        auto& horizontal = pattern->horizontalRingPoints();
        horizontal.insert(horizontal.end(), slot.horizontal.ringPoints.begin(), slot.horizontal.ringPoints.end());
        auto& vertical = pattern->verticalRingPoints();
        vertical.insert(vertical.end(), slot.vertical.ringPoints.begin(), slot.vertical.ringPoints.end());
        patterns.push_back(pattern);
    }
    return veltrosan::MakeRef<FinderPatternInfo>(patterns, false);
}

void FinderPatternFinder::FindQRPatternInSpecifyArea(QRPatternInfoByHorVerScan& out, int top, int bottom, int left,
                                                     int right, float moduleSize)
{
    const int w = width(), h = height();
    bottom = std::min(bottom, h);
    top = std::max(top, 0);
    left = std::max(left, 0);
    if (bottom <= top || left >= w)
        return;
    const int step = std::max((bottom - top) / 16, 1);
    const int mid = (top + bottom) / 2;
    // A range that reaches the last image column classifies it too, so a
    // pattern touching the right border keeps its full outer run.
    const int reach = left + std::abs(right - left);
    const int scanEnd = reach >= w - 1 ? w : reach;
    const bool checkSize = moduleSize >= 0;
    std::vector<QRPatternInfoByHorVerScan> found;
    std::vector<Run> rowRuns;

    // Returns true when a candidate strong enough to end the search was found.
    auto evaluate = [&](const Run* r, int held, int row) -> bool {
        int total = 0;
        for (int k = 0; k < held; ++k)
            total += r[k].length;
        bool five = false;
        if (held == 5) {
            int largest = 0;
            for (int k = 1; k < 5; ++k)
                if (r[k].length >= r[largest].length)
                    largest = k;
            five = largest == 2 && (!checkSize || static_cast<float>(r[2].length) > 1.5f * moduleSize);
        }
        const bool ring = held >= 3 && r[1].length > 2 * r[0].length && r[1].length > 2 * r[2].length &&
                          (!checkSize || static_cast<float>(r[1].length) > 2.5f * moduleSize);
        float patternWidth = 0.0f;
        if (five) {
            const float share = static_cast<float>(r[2].length) / static_cast<float>(total);
            if (share > 0.328f && share < 0.528f) {
                const float m = static_cast<float>(total) / 7.0f;
                const float core = fold(static_cast<float>(r[2].length) / (3.0f * m));
                if (core >= 0.74f) {
                    float score = core;
                    for (int k : {0, 1, 3, 4})
                        score += fold(static_cast<float>(r[k].length) / m);
                    if (score / 5.0f > 0.55f)
                        patternWidth = static_cast<float>(total);
                }
            }
        }
        if (patternWidth == 0.0f && ring) {
            const int t3 = r[0].length + r[1].length + r[2].length;
            const float share = static_cast<float>(r[1].length) / static_cast<float>(t3);
            if (share > 0.614f && share < 0.814f) {
                const float m = static_cast<float>(t3) / 7.0f;
                const float score = 0.9f *
                                    (fold(static_cast<float>(r[0].length) / m) +
                                     fold(static_cast<float>(r[1].length) / (5.0f * m)) +
                                     fold(static_cast<float>(r[2].length) / m)) /
                                    3.0f;
                if (score > 0.55f)
                    patternWidth = static_cast<float>(t3);
            }
        }
        if (patternWidth == 0.0f)
            return false;
        const float cx = static_cast<float>(r[0].start) + patternWidth / 2.0f;
        float centres[3];
        float msY = 0.0f;
        const int size = static_cast<int>(patternWidth);
        if (CheckIsQRPatternByVerOrHorScan(row, static_cast<int>(cx + 0.5f), size, centres, msY, true, top,
                                           bottom - 1) <= 0.55f)
            return false;
        // Most candidates on noise end at the probe lines, before a record
        // is built for them.
        if (!crossingsAgree(cx, centres[0], patternWidth / 7.0f, msY))
            return false;
        QRPatternInfoByHorVerScan candidate;
        if (!measureCrossings(candidate, cx, centres[0], patternWidth / 7.0f, msY))
            return false;
        if (!insideImage(candidate.centres[0]))
            return false;
        if (checkSize && !(candidate.moduleSize > 0.7f * moduleSize && candidate.moduleSize < 1.3f * moduleSize))
            return false;
        found.push_back(std::move(candidate));
        // Without a module size to hold candidates to, a pattern-like patch
        // of data can score well too: the whole window is searched then.
        return checkSize && candidate.score > 0.7f;
    };

    bool done = false;
    for (int n = 0; !done; ++n) {
        const int offset = ((n + 1) / 2) * step;
        const int row = n % 2 == 0 ? mid + offset : mid - offset;
        if (row < top || row >= bottom)
            break;
        const unsigned char* pixels = m_image->GetMat().ptr<unsigned char>(row);
        Run runs[5];
        int held = 0;
        int x = left;
        while (x < scanEnd && pixels[x] == 0)
            ++x;
        if (x >= scanEnd)
            continue;
        // The row's runs from its first dark pixel, cut without branches (on
        // noise the colour changes unpredictably); the last one is open.
        const int count = cutRowRuns(pixels, x, scanEnd, rowRuns);
        // Completes a run; true when the search is to end.
        auto complete = [&](const Run& run) -> bool {
            if (held < 5) {
                runs[held++] = run;
                return false;
            }
            bool stop = runs[0].dark && evaluate(runs, 5, row);
            for (int k = 0; k < 4; ++k)
                runs[k] = runs[k + 1];
            runs[4] = run;
            return stop;
        };
        for (int k = 0; k + 1 < count && !done; ++k)
            done = complete(rowRuns[static_cast<std::size_t>(k)]);
        if (done)
            break;
        const Run& open = rowRuns[static_cast<std::size_t>(count - 1)];
        const bool runDark = open.dark;
        const int runStart = open.start;
        if (held == 5) {
            done = complete(open);
            // The row's last five runs, and its last three as a line through
            // the outer ring: a pattern ending at the border.
            if (!done && runs[0].dark)
                done = evaluate(runs, 5, row);
            if (!done && runs[2].dark)
                done = evaluate(runs + 2, 3, row);
        } else {
            if (runDark)
                runs[held++] = Run{scanEnd - runStart, runStart, true};
            if (held >= 3 && runs[0].dark)
                done = evaluate(runs, held, row);
        }
    }
    if (!found.empty())
        out = *std::min_element(found.begin(), found.end(), CmpByPatternInfoScore);
}

bool FinderPatternFinder::UpdateLocRectByQRPatternInfo(QRPatternInfoByHorVerScan* slots, VTRect_<int>& rect,
                                                       float moduleSizeX, float moduleSizeY)
{
    const float area = static_cast<float>(rect.width) * static_cast<float>(rect.height);
    int i = -1, j = -1;
    for (int c = 0; c < 4; ++c) {
        if (slots[c].state == 0)
            continue;
        if (i < 0)
            i = c;
        else if (j < 0)
            j = c;
    }
    if (j < 0)
        return false;
    const VTPoint_<float>& pi = slots[i].centres[0];
    const VTPoint_<float>& pj = slots[j].centres[0];
    const auto& p = [&](int c) -> const VTPoint_<float>& { return c == i ? pi : pj; };
    float left = 0.0f, top = 0.0f, rw = 0.0f, rh = 0.0f;
    if (std::abs(i - j) == 2) {
        const float dx = std::fabs(pi.x - pj.x), dy = std::fabs(pi.y - pj.y);
        if (dx * dy > area / 2.0f)
            return false;
        rw = dx + 16.0f * moduleSizeX;
        rh = dy + 16.0f * moduleSizeY;
        if (i == 0) {
            left = p(0).x - 8.0f * moduleSizeX;
            top = p(0).y - 8.0f * moduleSizeY;
        } else {
            left = p(3).x - 8.0f * moduleSizeX;
            top = p(3).y - rh;
        }
    } else {
        const float dx = pi.x - pj.x, dy = pi.y - pj.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d * d > area / 2.0f)
            return false;
        rw = d + 16.0f * moduleSizeX;
        rh = d + 16.0f * moduleSizeY;
        if (i == 0) {
            left = p(0).x - 8.0f * moduleSizeX;
            top = p(0).y - 8.0f * moduleSizeY;
        } else if (i == 2 && j == 3) {
            left = p(3).x - 8.0f * moduleSizeX;
            top = p(3).y - rh;
        } else {  // slots 1 and 2
            left = std::min(p(1).x, p(2).x) - rw;
            top = std::min(p(1).y, p(2).y) - 8.0f * moduleSizeY;
        }
    }
    int l = std::max(static_cast<int>(left), 0);
    int t = std::max(static_cast<int>(top), 0);
    int rectW = static_cast<int>(rw), rectH = static_cast<int>(rh);
    // Both sides are kept inside the image.
    const int w = width(), h = height();
    if (l + rectW > w)
        rectW = w - 1 - l;
    if (t + rectH > h)
        rectH = h - 1 - t;
    if (rectW > 20 && rectH > 20 && static_cast<float>(rectW) * static_cast<float>(rectH) <= area) {
        rect = VTRect_<int>(l, t, rectW, rectH);
        return true;
    }
    return false;
}

}  // namespace qrcode
}  // namespace zxing
