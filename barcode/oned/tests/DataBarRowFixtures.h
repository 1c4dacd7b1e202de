#pragma once

// Rows of zint GS1 DataBar symbols for the DataBar fragment decoders: the
// module runs of the linear row of a dump (the last row of a composite),
// segments at a pixel scale, and the units a DataBar decoder runs them into.

#include <algorithm>
#include <string>
#include <vector>

#include "oned/ContinousOnedUnit.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/KJQDatabarExpandedFragmentDecoder.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/PatternFormatInfo.h"
#include "oned/PatternTable.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "testsupport/Gs1ElementString.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"

namespace onedtest {

// Runs of the symbol's last row (the linear row of a composite), or its
// first, from the row's first bar to its last bar.
inline std::vector<int> DataBarModuleRuns(int barcodeType, const std::string& data, const std::string& options = "",
                                          bool firstRow = false)
{
    const std::string dump = symboltools::runChecked("zint -b " + std::to_string(barcodeType) + " " + options +
                                                     " --notext --dump -d " + symboltools::shellQuote(data));
    const symboltools::Grid grid = symboltools::parseZintDump(dump, symboltools::dumpRowBits(dump));
    if (grid.empty())
        return {};
    std::vector<bool> bits = firstRow ? grid.front() : grid.back();
    while (!bits.empty() && !bits.back())
        bits.pop_back();
    size_t first = 0;
    while (first < bits.size() && !bits[first])
        ++first;
    std::vector<int> runs;
    for (size_t i = first; i < bits.size(); ++i) {
        if (i == first || bits[i] != bits[i - 1])
            runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

// One DataBar row in a decoder of the format: segment 0 is the quiet zone,
// segment 1 the first bar.
struct DataBarWidthRow {
    veltrosan::VTRef<veltrosan::kjq::KJQOnedDecoder> decoder;
    Segments segments;
    veltrosan::kjq::PatternTable table;
    veltrosan::kjq::PatternFormatInfo format;
    veltrosan::kjq::DecodeFragmentInfo info;

    DataBarWidthRow(std::uint64_t barcodeFormat, const std::vector<int>& moduleRuns, double pixelsPerModule,
               double spread = 0.0, unsigned seed = 1)
        : decoder(new veltrosan::kjq::KJQOnedDecoder(nullptr, nullptr))
    {
        decoder->mBarcodeFormat = barcodeFormat;
        segments = SegmentsOf(PixelRow(moduleRuns, pixelsPerModule, spread, seed),
                              veltrosan::kjq::OnedSegmentUnit::SpanTenThousandths);
        format.format = barcodeFormat;
        info.decoder = decoder.get();
        info.segments = &segments;
        info.table = &table;
        info.formatInfo = &format;
    }

    int Last() const { return static_cast<int>(segments.size()) - 1; }
    veltrosan::kjq::OnedUnit& Unit(int index) { return decoder->mUnitPool[static_cast<size_t>(index)]; }

    // Decodes one character of `elements` elements at segment `from` as
    // position `position`; the unit's pool index or -1.
    int DecodeAt(veltrosan::kjq::KJQIFragmentDecoder& fragment, int from, int elements, int position)
    {
        table.elementCount = elements;
        veltrosan::kjq::ContinousOnedUnit run;
        run.positionCode = position;
        if (!fragment.DecodeFragment(info, false, from, from + elements - 1, run, 1, 1, false) || run.units.empty())
            return -1;
        return run.units.front();
    }

    // The result of the units (pool indexes) in order.
    bool Result(veltrosan::kjq::KJQIFragmentDecoder& fragment, const std::vector<int>& units, std::string& text,
                bool& linkage, std::vector<int>& widths)
    {
        decoder->mDecodeResultUnitIndexes = units;
        std::string unused;
        int minScore = 100;
        int unusedScore = 0;
        linkage = false;
        return fragment.TryGetDecodeResultStr(decoder.get(), text, unused, nullptr, widths, linkage, minScore,
                                              unusedScore);
    }
};


// The GTIN check digit of 13 digits.
inline char CheckDigitOf(const std::string& digits)
{
    int s = 0;
    for (size_t i = 0; i < digits.size(); ++i)
        s += (i % 2 == 0 ? 3 : 1) * (digits[i] - '0');
    return static_cast<char>('0' + (10 - s % 10) % 10);
}

// Elements of the characters and finders of a row of runs (first and last
// runs the guard bars): the most that 8 per character and 5 per pair fill.
inline int RowElements(const std::vector<int>& runs)
{
    int elements = 0;
    for (int n = 1;; ++n) {
        const int e = 8 * n + 5 * ((n + 1) / 2);
        if (e > static_cast<int>(runs.size()) - 2)
            return elements;
        elements = e;
    }
}

struct ExpandedOutcome {
    std::vector<int> units;  // pool indexes in row order, -1 where decoding failed
    bool assembled = false;
    std::string text;
    bool linkage = false;
    std::vector<int> widths;
    std::string firstBits;  // the first data character's 12 bits
};

// The characters and finders of a one-row Expanded symbol in row order:
// check character, finder, right character, then left character, finder,
// right character per pair.
inline ExpandedOutcome DecodeExpandedRow(DataBarWidthRow& row, int elementCount)
{
    veltrosan::kjq::KJQDatabarExpandedFragmentDecoder& fragment = *veltrosan::kjq::DatabarExpandedFragmentDecoder;
    ExpandedOutcome out;
    int at = 2;  // after the quiet zone and the guard bar
    int placed = 0;
    while (placed < elementCount) {
        // Positions repeat as left character, finder, right character.
        const int phase = static_cast<int>(out.units.size()) % 3;
        const int position = phase == 0 ? 2 : (phase == 1 ? 0 : 1);
        const int elements = position == 0 ? 5 : 8;
        if (placed + elements > elementCount)
            break;
        out.units.push_back(row.DecodeAt(fragment, at, elements, position));
        at += elements;
        placed += elements;
    }
    if (std::find(out.units.begin(), out.units.end(), -1) != out.units.end())
        return out;
    if (out.units.size() > 2) {
        const int value = row.Unit(out.units[2]).candidates[0].charIdx;
        for (int b = 11; b >= 0; --b)
            out.firstBits.push_back(((value >> b) & 1) != 0 ? '1' : '0');
    }
    out.assembled = row.Result(fragment, out.units, out.text, out.linkage, out.widths);
    return out;
}

}  // namespace onedtest
