/*
 * Builds detection results for PDF417 and MicroPDF417 from an image and its known corner points.
 * Each pixel row is measured as alternating bar and space runs, which are looked up as codewords
 * or row address patterns. The readings then settle the symbol's dimensions and are placed in
 * columns, one entry per pixel row. Both samplers return null when the corners or the readings do
 * not give a usable symbol.
 */
#include "TestSampler.h"

#include <algorithm>
#include <map>

#include "twod/pdf417/MicroPDF417CodewordDecoder.h"
#include "twod/pdf417/MicroPDF417Common.h"
#include "twod/pdf417/PDF417CodewordDecoder.h"

namespace pdf417test {

using namespace zxing::pdf417;
using veltrosan::MakeRef;
using veltrosan::VTRef;

namespace {

// Both x values are inclusive pixel positions. Widths are in pixels, with bars at even indices and
// spaces at odd ones.
struct Reading {
    int startX;
    int endX;
    std::vector<float> widths;
};

// n alternating runs from x along row y, the first a bar.
bool readRuns(const veltrosan::VTMatrix& image, int& x, int y, int n, int limit, Reading& out)
{
    // Zero pixels are spaces, so this moves to the first bar. The caller's x advances too, which
    // lets successive calls walk along one row.
    while (x < limit && image.GetMat().at<std::uint8_t>(y, x) == 0)
        ++x;
    out.startX = x;
    out.widths.assign(static_cast<std::size_t>(n), 0.0f);
    int run = 0;
    bool bar = true;
    for (; x < limit; ++x) {
        bool pixel = image.GetMat().at<std::uint8_t>(y, x) != 0;
        if (pixel != bar) {
            // On this break x stands on the first pixel after the last run, where the next call
            // starts.
            if (++run == n)
                break;
            bar = !bar;
        }
        out.widths[static_cast<std::size_t>(run)] += 1.0f;
    }
    out.endX = x - 1;
    // The last run may be ended by the limit instead of a colour change. For eight runs, run is 7
    // while the eighth is being measured, and that is enough.
    return run >= n - 1;
}

VTRef<Codeword> toCodeword(const Reading& r, int y)
{
    int cluster = -1;
    int score = 0;
    std::pair<int, int> cw = PDF417CodewordDecoder::getCodeword(r.widths, cluster, &score, true);
    // A pattern with no value still gives a Codeword, with value -1, so the entries after it keep
    // their place in the row.
    if (cw.second < 0)
        return MakeRef<Codeword>(r.startX, r.endX, cluster, cw.first, y, static_cast<float>(score), true, -1);
    return MakeRef<Codeword>(r.startX, r.endX, PDF417Common::getCodewordBucketNumber(cw.second), cw.first, y,
                             static_cast<float>(score), true, cw.second);
}

// Adds the first number of each pair for the same key across both maps and returns the key with
// the largest sum. For {5: 3} and {5: 2, 7: 4}, key 5 wins with 5 against 4. Keys are visited in
// ascending order and only a larger sum replaces the best, so a tie goes to the smaller key. Two
// empty maps give -1.
int bestOf(const std::map<int, std::pair<int, int>>& a, const std::map<int, std::pair<int, int>>& b)
{
    std::map<int, int> sum;
    for (const auto& e : a)
        sum[e.first] += e.second.first;
    for (const auto& e : b)
        sum[e.first] += e.second.first;
    int best = -1;
    int count = -1;
    for (const auto& e : sum)
        if (e.second > count) {
            best = e.first;
            count = e.second;
        }
    return best;
}

}  // namespace

VTRef<DetectionResult> samplePdf417(const VTRef<veltrosan::VTMatrix>& image, const Points& v)
{
    // Only the left pair, v[4] and v[5], is required. Without both v[6] and v[7] the symbol is
    // read as having no stop pattern.
    if (!image || v.size() < 8 || !v[4] || !v[5])
        return nullptr;
    const int top = static_cast<int>(v[4]->getY());
    const int bottom = static_cast<int>(v[5]->getY());
    if (bottom <= top)
        return nullptr;
    const bool haveStop = v[6] && v[7];
    std::vector<std::vector<VTRef<Codeword>>> rows;
    int maxColumns = 0;
    for (int y = top; y <= bottom; ++y) {
        // Follows a slanted edge by linear interpolation. With x going from 19 at y 2 to 23 at y
        // 32, row 17 has t = 0.5 and starts at 21. The check that bottom exceeds top keeps the
        // divisor above zero.
        float t = static_cast<float>(y - top) / static_cast<float>(bottom - top);
        int x = static_cast<int>(v[4]->getX() + t * (v[5]->getX() - v[4]->getX()) + 0.5f);
        int limit = haveStop ? static_cast<int>(v[6]->getX() + t * (v[7]->getX() - v[6]->getX()) + 0.5f)
                             : image->cols();
        std::vector<VTRef<Codeword>> row;
        Reading r;
        // Eight runs need at least eight pixels, so the walk ends once eight or fewer are left
        // before the limit.
        while (x < limit - 8 && readRuns(*image, x, y, 8, limit, r)) {
            float sum = 0;
            for (float w : r.widths)
                sum += w;
            // The one-module stop bar of a compact symbol ends the row.
            if (sum < 12)
                break;
            row.push_back(toCodeword(r, y));
        }
        maxColumns = std::max(maxColumns, static_cast<int>(row.size()));
        rows.push_back(row);
    }
    if (maxColumns < 2)
        return nullptr;
    BoundingBox::Point tl = v[4], bl = v[5];
    BoundingBox::Point tr = haveStop ? v[6] : nullptr, br = haveStop ? v[7] : nullptr;
    auto box = MakeRef<BoundingBox>(image, tl, bl, tr, br);
    // Every pixel row gets an entry, with a default Codeword where nothing was read. The right
    // side takes the last reading of a row, and only if there are two, so one codeword never
    // serves as both indicators.
    auto makeIndicator = [&](bool isLeft) {
        auto column = MakeRef<DetectionResultRowIndicatorColumn>(box, isLeft, top, bottom);
        for (int y = top; y <= bottom; ++y) {
            const auto& row = rows[static_cast<std::size_t>(y - top)];
            VTRef<Codeword> c = MakeRef<Codeword>();
            if (isLeft && !row.empty())
                c = row.front();
            if (!isLeft && haveStop && row.size() >= 2)
                c = row.back();
            column->setCodeword(y, c);
        }
        return column;
    };
    auto left = makeIndicator(true);
    VTRef<DetectionResultRowIndicatorColumn> right = haveStop ? makeIndicator(false) : nullptr;
    auto l = left->getCandidateBarcodeMetadata();
    std::vector<std::map<int, std::pair<int, int>>> r =
        right ? right->getCandidateBarcodeMetadata() : std::vector<std::map<int, std::pair<int, int>>>();
    if (l.empty() && r.empty())
        return nullptr;
    // Four empty maps keep the indexing below valid and let the other side decide alone.
    if (l.empty())
        l.assign(4, {});
    if (r.empty())
        r.assign(4, {});
    auto metadata =
        MakeRef<BarcodeMetadata>(bestOf(l[0], r[0]), bestOf(l[1], r[1]), bestOf(l[2], r[2]), bestOf(l[3], r[3]));
    const int columns = metadata->getColumnCount();
    // PDF417 has at least three rows. The check also keeps the row height division below away from
    // zero.
    if (columns < 1 || metadata->getRowCount() < 3)
        return nullptr;
    left->setBarcodeMetadata(metadata);
    if (right)
        right->setBarcodeMetadata(metadata);
    auto result = MakeRef<DetectionResult>(metadata, box, nullptr, false);
    result->setDetectionResultColumn(0, left);
    if (right)
        result->setDetectionResultColumn(columns + 1, right);
    // Entry 0 of a row is the left indicator, so data column c takes entry c. A row that was read
    // too short gets a default Codeword here.
    for (int c = 1; c <= columns; ++c) {
        auto column = MakeRef<DetectionResultColumn>(box, top, bottom);
        for (int y = top; y <= bottom; ++y) {
            const auto& row = rows[static_cast<std::size_t>(y - top)];
            column->setCodeword(y, static_cast<int>(row.size()) > c ? row[static_cast<std::size_t>(c)]
                                                                     : MakeRef<Codeword>());
        }
        result->setDetectionResultColumn(c, column);
    }
    result->setRowIndicatorColumn(left, right);
    // Pixel rows per symbol row, rounded down: 30 pixel rows over 10 symbol rows give 3.
    result->setRowHeight((bottom - top + 1) / metadata->getRowCount());
    result->getDetectionResultColumns();
    return result;
}

// Corners run top left, top right, bottom right, bottom left. The limits come from the first
// three, so the symbol is taken to be upright, without the edge interpolation used for PDF417.
VTRef<DetectionResult> sampleMicroPdf417(const VTRef<veltrosan::VTMatrix>& image, const Points& corners)
{
    if (!image || corners.size() < 4)
        return nullptr;
    const int left = static_cast<int>(corners[0]->getX());
    const int right = static_cast<int>(corners[1]->getX());
    const int top = static_cast<int>(corners[0]->getY());
    const int bottom = static_cast<int>(corners[2]->getY());
    if (bottom <= top || right <= left)
        return nullptr;
    struct RowRead {
        int leftRap = -1;
        int centreRap = -1;
        int rightRap = -1;
        int y = -1;
        std::vector<VTRef<Codeword>> data;  // per slot, centre slot left empty
    };
    std::vector<RowRead> rows;
    int slots = 0;
    int centreSlot = 0;
    for (int y = top; y <= bottom; ++y) {
        RowRead row;
        row.y = y;
        int x = left;
        Reading rap;
        if (!readRuns(*image, x, y, 6, right + 1, rap))
            continue;
        float unit = 0;
        // The six runs of a row address pattern cover ten modules, so a tenth of their sum is the
        // module size in pixels.
        for (float w : rap.widths)
            unit += w;
        unit /= 10;
        if (unit <= 0)
            continue;
        // The total width tells the layout. At two pixels per module, 110 pixels give 55 modules
        // and so two slots. Widths 82 and 99 include a centre row address pattern, which takes a
        // slot of its own: 4 slots hold three data columns and 5 hold four. A row that is more
        // than two modules off every width is skipped.
        const int modules = static_cast<int>((right - left + 1) / unit + 0.5f);
        int s = 0;
        for (int w : {38, 55, 82, 99})
            if (std::abs(modules - w) <= 2)
                s = w == 38 ? 1 : w == 55 ? 2 : w == 82 ? 4 : 5;
        if (s == 0)
            continue;
        slots = s;
        centreSlot = s == 4 ? 2 : s == 5 ? 3 : 0;
        row.leftRap = MicroPDF417CodewordDecoder::GetRapNumber(rap.widths).first;
        for (int slot = 1; slot <= s; ++slot) {
            Reading r;
            if (slot == centreSlot) {
                readRuns(*image, x, y, 6, right + 1, r);
                row.centreRap = MicroPDF417CodewordDecoder::GetRapNumber(r.widths).first;
                // The null entry keeps the index of row.data equal to slot - 1 for the data after
                // the centre.
                row.data.push_back(nullptr);
                continue;
            }
            readRuns(*image, x, y, 8, right + 1, r);
            row.data.push_back(toCodeword(r, y));
        }
        Reading r;
        readRuns(*image, x, y, 6, right + 1, r);
        row.rightRap = MicroPDF417CodewordDecoder::GetRapNumber(r.widths).first;
        rows.push_back(row);
    }
    // The top row's left address is the base for every row number, so without it nothing can be
    // placed.
    if (rows.empty() || slots == 0 || rows.front().leftRap < 1)
        return nullptr;
    const RowRead& first = rows.front();
    // Symbol rows are counted from the top row's row address.
    int rowCount = 0;
    // Row addresses run from 1 to 52 and then wrap. From 50 at the top to 3 at the bottom, (3 - 50
    // + 52) % 52 + 1 gives 6 rows.
    for (const auto& row : rows)
        if (row.leftRap > 0)
            rowCount = std::max(rowCount, (row.leftRap - first.leftRap + 52) % 52 + 1);
    const int dataColumns = centreSlot ? slots - 1 : slots;
    const MicroPDF417Common::SymbolSize* size = MicroPDF417Common::findSymbolSize(dataColumns, rowCount);
    if (!size)
        return nullptr;
    // The column count passed here is slots, so it includes the centre slot, whereas the size
    // lookup above counts data columns only.
    auto metadata = MakeRef<BarcodeMetadata>(slots, rowCount, size->ecCodewords);
    auto box = MakeRef<BoundingBox>(image, corners[0], corners[3], corners[1], corners[2]);
    auto result = MakeRef<DetectionResult>(metadata, box, nullptr, true);
    auto leftColumn = MakeRef<DetectionResultRowIndicatorColumn>(box, true, top, bottom);
    auto rightColumn = MakeRef<DetectionResultRowIndicatorColumn>(box, false, top, bottom);
    std::vector<VTRef<DetectionResultColumn>> dataColumnsRefs;
    for (int s = 0; s < slots; ++s)
        dataColumnsRefs.push_back(MakeRef<DetectionResultColumn>(box, top, bottom));
    // Fills every position first, so pixel rows that were skipped hold a default Codeword instead
    // of null. The index counts from top, while setCodeword below takes the image's y.
    for (int i = 0; i <= bottom - top; ++i) {
        for (auto* column : {static_cast<DetectionResultColumn*>(leftColumn.get()),
                             static_cast<DetectionResultColumn*>(rightColumn.get())})
            column->getCodewords()[static_cast<std::size_t>(i)] = MakeRef<Codeword>();
        for (auto& column : dataColumnsRefs)
            column->getCodewords()[static_cast<std::size_t>(i)] = MakeRef<Codeword>();
    }
    for (const auto& row : rows) {
        const int y = row.y;
        if (row.leftRap < 1)
            continue;
        const int rowNumber = (row.leftRap - first.leftRap + 52) % 52;
        // The cluster cycles through 0, 3 and 6 with the row address: address 5 gives (4 % 3) * 3
        // = 3.
        const int cluster = ((row.leftRap - 1) % 3) * 3;
        auto l = MakeRef<Codeword>(left, left, cluster, row.leftRap, y, 100.0f, true, 1);
        l->rowNumber = rowNumber;
        leftColumn->setCodeword(y, l);
        if (row.rightRap > 0) {
            auto r = MakeRef<Codeword>(right, right, cluster, row.rightRap, y, 100.0f, true, 1);
            // The right side has its own start address, so its rows are counted from that one,
            // with the same wrap at 52.
            r->rowNumber = (row.rightRap - first.rightRap + 52) % 52;
            rightColumn->setCodeword(y, r);
        }
        // The centre slot's null entry is passed over, so its column keeps the default Codewords.
        for (int s = 0; s < slots; ++s)
            if (row.data[static_cast<std::size_t>(s)])
                dataColumnsRefs[static_cast<std::size_t>(s)]->setCodeword(y, row.data[static_cast<std::size_t>(s)]);
    }
    result->setDetectionResultColumn(0, leftColumn);
    for (int s = 0; s < slots; ++s)
        result->setDetectionResultColumn(s + 1, dataColumnsRefs[static_cast<std::size_t>(s)]);
    result->setDetectionResultColumn(slots + 1, rightColumn);
    result->setRowIndicatorColumn(leftColumn, rightColumn);
    // Packs the three start addresses into one integer, eight bits apart: 8, 9 and 10 give
    // 0x08090A. A layout with no centre pattern has -1 there, which would set all the higher bits,
    // so it is raised to 0.
    result->setRapStartNumbers(first.leftRap << 16 | std::max(0, first.centreRap) << 8 | first.rightRap);
    result->setRowHeight((bottom - top + 1) / rowCount);
    result->getDetectionResultColumns();
    return result;
}

}  // namespace pdf417test
