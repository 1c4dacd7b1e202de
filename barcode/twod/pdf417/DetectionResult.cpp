/*
 * Gives the sampled codewords of a detected symbol their row numbers by spreading what the row
 * indicators say. Slot 0 of m_detectionResultColumns is the left indicator, slots 1 to the column
 * count are data and the last slot is the right indicator. The columns are put in place first;
 * getDetectionResultColumns then works on them in place and returns them. It numbers the
 * indicators, pairs their entries with those of the data columns through two offsets, and repeats
 * adjustRowNumbers as long as fewer codewords remain without a fitting row. Within a pass the
 * indicators come first, then neighbouring codewords, then the sequence of clusters down a column.
 */
#include "twod/pdf417/DetectionResult.h"

#include <algorithm>

#include "twod/pdf417/PDF417Common.h"

namespace zxing {
namespace pdf417 {

using veltrosan::VTRef;

DetectionResult::DetectionResult(const VTRef<BarcodeMetadata>& metadata, const VTRef<BoundingBox>& box,
                                 const DecodeUnitSettings* settings, bool isMicro)
    : m_barcodeMetadata(metadata), m_boundingBox(box), m_isMicro(isMicro), m_settings(settings)
{
    m_barcodeColumnCount = metadata ? metadata->getColumnCount() : 0;
    // There are always at least two slots, so front() and back() can be used without a check,
    // though a slot may hold no column.
    m_detectionResultColumns.resize(static_cast<std::size_t>(m_barcodeColumnCount > 0 ? m_barcodeColumnCount + 2 : 2));
}

void DetectionResult::setBarcodeColumnCount(int count)
{
    m_barcodeColumnCount = count;
    if (m_barcodeMetadata)
        m_barcodeMetadata->setBarcodeColumnCount(count);
    // Slots keep their index when the size changes. Going from 2 to 3 columns, the right indicator
    // in slot 3 becomes a data slot and the new last slot is empty, so columns are best placed
    // after the count is final.
    m_detectionResultColumns.resize(static_cast<std::size_t>(count > 0 ? count + 2 : 2));
}

void DetectionResult::setRowIndicatorColumn(const IndicatorRef& left, const IndicatorRef& right)
{
    // These references are separate from the first and last slots, which are what the adjusting
    // methods below read.
    m_left = left;
    m_right = right;
}

void DetectionResult::setDetectionResultColumn(int index, const ColumnRef& column)
{
    // An index outside the slots is ignored here, and the getter answers it with an empty
    // reference.
    if (index >= 0 && index < static_cast<int>(m_detectionResultColumns.size()))
        m_detectionResultColumns[static_cast<std::size_t>(index)] = column;
}

DetectionResult::ColumnRef DetectionResult::getDetectionResultColumn(int index) const
{
    if (index >= 0 && index < static_cast<int>(m_detectionResultColumns.size()))
        return m_detectionResultColumns[static_cast<std::size_t>(index)];
    return nullptr;
}

void DetectionResult::adjustIndicatorColumnRowNumbers(const ColumnRef& column)
{
    if (column)
        column->adjustCompleteIndicatorColumnRowNumbers(m_barcodeMetadata);
}

std::vector<DetectionResult::ColumnRef> DetectionResult::getDetectionResultColumns()
{
    auto& columns = m_detectionResultColumns;
    if (!m_isMicro) {
        // The indicators must be numbered before anything else, because every later step copies
        // row numbers from them. A micro symbol skips this and the offsets.
        adjustIndicatorColumnRowNumbers(columns.front());
        if (stopped())
            return columns;
        adjustIndicatorColumnRowNumbers(columns.back());
        if (stopped())
            return columns;
        m_leftIndicatorTopRow = columns.front() ? columns.front()->getBoundingBox()->getTopRowLimit() : -1;
        m_rightIndicatorTopRow = columns.back() ? columns.back()->getBoundingBox()->getTopRowLimit() : -1;
        m_firstDataRow = columns.size() > 2 && columns[1] ? columns[1]->getBoundingBox()->getMinY() : 0;
        // Entry j of a data column is paired with indicator entry j plus the offset. With data
        // starting at row 120 and the left indicator at 112 the offset is 8, so data entry 0 meets
        // indicator entry 8. It is negative when the data start higher, which the loops below
        // allow for. A missing indicator gives 0.
        m_leftRowOffset = m_leftIndicatorTopRow < 0 ? 0 : m_firstDataRow - m_leftIndicatorTopRow;
        m_rightRowOffset = m_rightIndicatorTopRow < 0 ? 0 : m_firstDataRow - m_rightIndicatorTopRow;
    }
    // Column 1 sets the number of entries for all columns; without it the count is 0 and the
    // passes find nothing to do.
    m_rowEntryCount = columns.size() > 2 && columns[1] ? static_cast<int>(columns[1]->getCodewords().size()) : 0;
    int previous = PDF417Common::MAX_CODEWORDS_IN_BARCODE;
    while (!stopped()) {
        int unadjusted = adjustRowNumbers();
        // The count must fall in each round, which is what ends the loop when some codewords can
        // never be matched. The first round is measured against the largest possible symbol.
        if (unadjusted <= 0 || unadjusted >= previous)
            break;
        previous = unadjusted;
    }
    return columns;
}

int DetectionResult::adjustRowNumbers()
{
    if (stopped())
        return 0;
    // Zero ends the pass at once, so the neighbour and cluster steps run only while codewords are
    // still open. A codeword may be counted from the left and again from the right, so this number
    // measures progress and is not an exact total.
    int unadjusted = adjustRowNumbersByRow();
    if (unadjusted == 0 || stopped())
        return 0;
    auto& columns = m_detectionResultColumns;
    for (int c = 1; c <= m_barcodeColumnCount; ++c) {
        if (stopped())
            return 0;
        const ColumnRef& own = columns[static_cast<std::size_t>(c)];
        if (!own)
            continue;
        const ColumnRef& previous = columns[static_cast<std::size_t>(c - 1)];
        const ColumnRef& following = columns[static_cast<std::size_t>(c + 1)];
        // Without a following column the previous one is searched twice, so the neighbour step
        // always has a second column to name.
        const ColumnRef& next = following ? following : previous;
        auto& codewords = own->getCodewords();
        const int n = std::min(m_rowEntryCount, static_cast<int>(codewords.size()));
        for (int j = 0; j < n; ++j) {
            const auto& w = codewords[static_cast<std::size_t>(j)];
            if (!w || w->pattern < 0 || w->hasValidRowNumber())
                continue;
            // Only next to an indicator do the entries need shifting: column 1 has the left
            // indicator as its previous column, and the last data column has the right one as its
            // next.
            int p = c == 1 ? j + m_leftRowOffset : j;
            int q = c == m_barcodeColumnCount ? j + m_rightRowOffset : j;
            if (adjustRowNumbers(j, p, q, own, previous, next))
                --unadjusted;
        }
    }
    if (stopped())
        return 0;
    for (int c = 1; c <= m_barcodeColumnCount; ++c) {
        if (stopped())
            return 0;
        // Rows found here are not taken off the returned count; they show up in the next round,
        // when the codewords are counted again.
        adjustByClusterProgression(columns[static_cast<std::size_t>(c)]);
    }
    return unadjusted;
}

void DetectionResult::adjustByClusterProgression(const ColumnRef& column)
{
    if (!column)
        return;
    auto& entries = column->getCodewords();
    const int n = static_cast<int>(entries.size());
    const int h = m_rowHeight;
    const bool r = m_clustersReversed;
    auto at = [&](int i) -> Codeword* { return entries[static_cast<std::size_t>(i)].get(); };
    int first = -1;
    for (int i = 0; i < n; ++i) {
        Codeword* e = at(i);
        if (!e || e->pattern < 0)
            continue;
        if (e->hasValidRowNumber()) {
            first = i;
            break;
        }
    }
    // Without one codeword whose row fits its cluster there is nothing to count from.
    if (first < 0)
        return;
    int anchorIndex = first;
    // Upwards from the first fitting codeword. Clusters repeat as 0, 3, 6, so a difference of 3,
    // or -6 across the wrap, is one row: under an anchor in row 3 with bucket 0, a bucket of 6
    // above it means row 2. With m_clustersReversed both the signs and the direction of counting
    // turn round.
    for (int i = first - 1; i >= 0; --i) {
        Codeword* e = at(i);
        Codeword* anchor = at(anchorIndex);
        if (!e || e->pattern < 0)
            continue;
        int d = anchorIndex - i;
        int s = anchor->bucket - e->bucket;
        // Same cluster within one row height is the same row. The anchor stays where it is, so d
        // keeps measuring from the entry where this row was first met.
        if (s == 0 && d < h) {
            e->rowNumber = anchor->rowNumber;
        } else if ((r ? (s == -3 || s == 6) : (s == 3 || s == -6)) && d < h) {
            e->rowNumber = anchor->rowNumber + (r ? 1 : -1);
            anchorIndex = i;
        } else if ((r ? (s == -6 || s == 3) : (s == 6 || s == -3)) && h < d && d < 2 * h) {
            e->rowNumber = anchor->rowNumber + (r ? 2 : -2);
            anchorIndex = i;
        }
    }
    anchorIndex = first;
    for (int i = first + 1; i < n; ++i) {
        Codeword* e = at(i);
        Codeword* anchor = at(anchorIndex);
        if (!e || e->pattern < 0)
            continue;
        // Downwards, a codeword that already fits becomes the new anchor, so an error in counting
        // does not carry past it.
        if (e->hasValidRowNumber()) {
            anchorIndex = i;
            continue;
        }
        int d = i - anchorIndex;
        int s = e->bucket - anchor->bucket;
        if (s == 0 && d < h) {
            e->rowNumber = anchor->rowNumber;
        } else if ((r ? (s == -3 || s == 6) : (s == 3 || s == -6)) && d < h) {
            e->rowNumber = anchor->rowNumber + (r ? -1 : 1);
            anchorIndex = i;
        } else if ((r ? (s == -6 || s == 3) : (s == 6 || s == -3)) && h < d && d < 2 * h) {
            e->rowNumber = anchor->rowNumber + (r ? -2 : 2);
            anchorIndex = i;
        }
    }
}

int DetectionResult::adjustRowNumbersByRow()
{
    // Lines on which both indicators agree are settled first, so that the one-sided scans mostly
    // meet codewords that already fit. Its return value is always 0; the open codewords are
    // counted by the two scans.
    adjustRowNumbersFromBothRI();
    return adjustRowNumbersFromLRI() + adjustRowNumbersFromRRI();
}

int DetectionResult::adjustRowNumbersFromBothRI()
{
    auto& columns = m_detectionResultColumns;
    const ColumnRef& left = columns.front();
    const ColumnRef& right = columns.back();
    if (!left || !right)
        return 0;
    auto& l = left->getCodewords();
    auto& rr = right->getCodewords();
    // Subtracting the offsets keeps the shifted indexes inside the indicator columns: 100 entries
    // and an offset of 8 leave 92 lines. A negative offset is caught by the test in the loop.
    int n = std::min({m_rowEntryCount, static_cast<int>(l.size()) - m_leftRowOffset,
                      static_cast<int>(rr.size()) - m_rightRowOffset});
    for (int i = 0; i < n; ++i) {
        int li = i + m_leftRowOffset;
        int ri = i + m_rightRowOffset;
        if (li < 0 || ri < 0)
            continue;
        Codeword* lc = l[static_cast<std::size_t>(li)].get();
        Codeword* rc = rr[static_cast<std::size_t>(ri)].get();
        if (!lc || !rc || lc->rowNumber < 0 || lc->rowNumber != rc->rowNumber)
            continue;
        for (int c = 1; c <= m_barcodeColumnCount; ++c) {
            const ColumnRef& column = columns[static_cast<std::size_t>(c)];
            if (!column || i >= static_cast<int>(column->getCodewords().size()))
                continue;
            Codeword* w = column->getCodewords()[static_cast<std::size_t>(i)].get();
            if (!w)
                continue;
            // Agreement of both sides outranks any row the codeword had before, so it is
            // overwritten without a check.
            w->rowNumber = lc->rowNumber;
            if (c == m_centreBucketColumn)
                w->bucket = lc->bucket;
            if (!m_isMicro) {
                // A decoded codeword whose cluster contradicts the agreed row is turned back into
                // a raw pattern. It keeps the row, and hasValidRowNumber then accepts it, so it is
                // not counted as open again.
                if (!w->hasValidRowNumber())
                    w->invalidate();
            } else if (w->rowNumber == -1 || w->bucket != ((lc->value - 1) % 3 + 3) % 3 * 3) {
                w->invalidate();
            }
        }
    }
    return 0;
}

void DetectionResult::adjustFromIndicator(const Codeword& indicator, Codeword& codeword, int& invalid,
                                          int& unadjusted)
{
    // A codeword without a positive pattern may still take the row, but it neither counts as open
    // nor changes the tally of misfits that stops the scan.
    if (codeword.pattern <= 0) {
        adjustRowNumberIfValid(indicator.rowNumber, invalid, codeword, m_isMicro, indicator.bucket);
        return;
    }
    invalid = adjustRowNumberIfValid(indicator.rowNumber, invalid, codeword, m_isMicro, indicator.bucket);
    if (!codeword.hasValidRowNumber())
        ++unadjusted;
}

int DetectionResult::adjustRowNumbersFromLRI()
{
    auto& columns = m_detectionResultColumns;
    const ColumnRef& left = columns.front();
    if (!left)
        return 0;
    auto& l = left->getCodewords();
    int unadjusted = 0;
    int n = std::min(m_rowEntryCount, static_cast<int>(l.size()) - m_leftRowOffset);
    for (int i = 0; i < n; ++i) {
        int li = i + m_leftRowOffset;
        if (li < 0)
            continue;
        Codeword* indicator = l[static_cast<std::size_t>(li)].get();
        if (!indicator || indicator->rowNumber < 0)
            continue;
        int invalid = 0;
        // Walks away from the indicator and gives up on the line at the second misfit. Adopting a
        // row sets the tally back to 0, while a codeword that already fits leaves it as it is.
        for (int c = 1; c <= m_barcodeColumnCount && invalid <= 1; ++c) {
            const ColumnRef& column = columns[static_cast<std::size_t>(c)];
            // A missing or shorter column ends the whole scan with the count so far, not just this
            // line.
            if (!column || i >= static_cast<int>(column->getCodewords().size()))
                return unadjusted;
            Codeword* w = column->getCodewords()[static_cast<std::size_t>(i)].get();
            if (!w)
                continue;
            adjustFromIndicator(*indicator, *w, invalid, unadjusted);
        }
    }
    return unadjusted;
}

int DetectionResult::adjustRowNumbersFromRRI()
{
    auto& columns = m_detectionResultColumns;
    const ColumnRef& right = columns.back();
    if (!right)
        return 0;
    auto& r = right->getCodewords();
    int unadjusted = 0;
    int n = std::min(m_rowEntryCount, static_cast<int>(r.size()) - m_rightRowOffset);
    for (int i = 0; i < n; ++i) {
        int ri = i + m_rightRowOffset;
        if (ri < 0)
            continue;
        Codeword* indicator = r[static_cast<std::size_t>(ri)].get();
        if (!indicator || indicator->rowNumber < 0)
            continue;
        int invalid = 0;
        // Unlike the scan from the left, this one starts on the indicator column itself, so an
        // indicator whose row does not fit its own cluster counts as the first misfit.
        for (int c = m_barcodeColumnCount + 1; c > 0 && invalid <= 1; --c) {
            const ColumnRef& column = columns[static_cast<std::size_t>(c)];
            // The indicator is read at its shifted index, the data columns at the plain line
            // index.
            int index = c == m_barcodeColumnCount + 1 ? ri : i;
            if (!column || index >= static_cast<int>(column->getCodewords().size()))
                return unadjusted;
            Codeword* w = column->getCodewords()[static_cast<std::size_t>(index)].get();
            if (!w)
                continue;
            adjustFromIndicator(*indicator, *w, invalid, unadjusted);
        }
    }
    return unadjusted;
}

int DetectionResult::adjustRowNumberIfValid(int rowIndicatorRow, int invalidCount, Codeword& codeword, bool isMicro,
                                            int bucket)
{
    // A fitting row is never replaced, whichever indicator asks. The order of the tests below
    // matters, as each one relies on the earlier ones having failed.
    if (codeword.hasValidRowNumber())
        return invalidCount;
    if (isMicro) {
        // Micro symbols are compared with the indicator's own bucket, not with one worked out from
        // the row number.
        if (codeword.bucket == bucket) {
            codeword.rowNumber = rowIndicatorRow;
            return 0;
        }
        return invalidCount + 1;
    }
    // A raw pattern has no cluster that could contradict the row, so it takes it unchecked.
    if (codeword.pattern < 0) {
        codeword.rowNumber = rowIndicatorRow;
        return 0;
    }
    if (rowIndicatorRow == -1)
        return invalidCount + 1;
    // Row 7 belongs to cluster (7 % 3) * 3 = 3, so only a codeword with bucket 3 accepts it.
    if ((rowIndicatorRow % 3) * 3 == codeword.bucket) {
        codeword.rowNumber = rowIndicatorRow;
        return 0;
    }
    return invalidCount + 1;
}

bool DetectionResult::adjustRowNumber(Codeword& codeword, const Codeword* other)
{
    // Only a decoded neighbour of the same cluster that has a row can lend it; nearby codewords of
    // one cluster are taken to lie in the same row.
    if (!other || other->pattern < 0 || other->rowNumber == -1 || other->bucket != codeword.bucket)
        return false;
    codeword.rowNumber = other->rowNumber;
    return true;
}

bool DetectionResult::adjustRowNumbers(int own, int previous, int next, const ColumnRef& ownColumn,
                                       const ColumnRef& previousColumn, const ColumnRef& nextColumn)
{
    auto& ownEntries = ownColumn->getCodewords();
    Codeword* w = ownEntries[static_cast<std::size_t>(own)].get();
    if (!w)
        return false;
    const int ownSize = static_cast<int>(ownEntries.size());
    auto entry = [&](const ColumnRef& column, int index, int offset) -> const Codeword* {
        if (!column)
            return nullptr;
        // The line offset is checked against the own column even when a neighbouring column is
        // read; the index into that column, which may be shifted, gets its own check below.
        if (offset != 0 && (own + offset < 0 || own + offset >= ownSize))
            return nullptr;
        auto& entries = column->getCodewords();
        if (index < 0 || index >= static_cast<int>(entries.size()))
            return nullptr;
        return entries[static_cast<std::size_t>(index)].get();
    };
    // The order is a ranking, since the first match wins: directly above and below, then the same
    // line in the neighbouring columns, then the diagonals, and last the entries two lines away.
    const Codeword* candidates[] = {
        entry(ownColumn, own - 1, -1),          entry(ownColumn, own + 1, 1),
        entry(previousColumn, previous, 0),     entry(nextColumn, next, 0),
        entry(previousColumn, previous - 1, -1), entry(nextColumn, next - 1, -1),
        entry(previousColumn, previous + 1, 1), entry(nextColumn, next + 1, 1),
        entry(ownColumn, own - 2, -2),          entry(ownColumn, own + 2, 2),
        entry(previousColumn, previous - 2, -2), entry(nextColumn, next - 2, -2),
        entry(previousColumn, previous + 2, 2), entry(nextColumn, next + 2, 2),
    };
    for (const Codeword* other : candidates)
        if (adjustRowNumber(*w, other))
            return true;
    return false;
}

}  // namespace pdf417
}  // namespace zxing
