#pragma once

// Width rows of zint symbols for the fragment decoders: module runs turned
// into pixel widths with ink spread and edge jitter, given in either width
// unit, the start / characters / stop decode a row decoder runs, and one
// decoding step at fixed widths.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "oned/ContinousOnedUnit.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/PatternFormatInfo.h"
#include "oned/tests/ZintLinearSymbols.h"
#include "testsupport/ShellTools.h"

namespace onedtest {

using veltrosan::kjq::OnedSegmentUnit;
using Segments = std::vector<veltrosan::VT_BinaryImageProbeLine::SegmentInfo>;

inline std::vector<int> ZintModuleRuns(int barcodeType, const std::string& data, const std::string& options = "")
{
    return ModuleRunsFromDump(symboltools::runChecked("zint -b " + std::to_string(barcodeType) + " " + options +
                                                      " --notext --dump -d " + symboltools::shellQuote(data)));
}

// A fragment decoder's own pattern table and the call info that reads it
// over segments for decoder, in format: what a row decoder hands a fragment.
struct FragmentCall {
    FragmentCall(veltrosan::kjq::KJQIFragmentDecoder& fragment, veltrosan::kjq::KJQOnedDecoder& decoder,
                 Segments& segments, veltrosan::kjq::PatternFormatInfo& format)
    {
        fragment.GetPatternTab(table, false, false);
        info.decoder = &decoder;
        info.segments = &segments;
        info.table = &table;
        info.formatInfo = &format;
    }
    FragmentCall(const FragmentCall&) = delete;
    FragmentCall& operator=(const FragmentCall&) = delete;

    veltrosan::kjq::PatternTable table;
    veltrosan::kjq::DecodeFragmentInfo info;
};

// Pixel widths of quiet zone, runs, quiet zone at pixelsPerModule. Each bar
// grows by spread modules (spaces shrink alike) and every edge is sampled at
// a seeded sub-pixel phase (up to a quarter pixel) before rounding; with
// jitter a seeded quarter of the edges then moves one pixel on.
inline std::vector<int> PixelRow(const std::vector<int>& moduleRuns, double pixelsPerModule, double spread,
                                 unsigned seed, bool jitter = false, int quietModules = 10)
{
    unsigned state = seed * 2654435761u + 12345u;
    const auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFFu;
    };
    const auto edge = [&](double at) {
        const double phase = (static_cast<double>(next()) / 65535.0 - 0.5) * 0.5;
        const int moved = jitter && (next() & 3u) == 0u ? 1 : 0;
        return static_cast<int>(std::lround(at + phase)) + moved;
    };
    std::vector<int> edges = {0};
    double x = quietModules * pixelsPerModule;
    for (size_t i = 0; i < moduleRuns.size(); ++i) {
        const double shift = (i % 2 == 0 ? -0.5 : 0.5) * spread * pixelsPerModule;
        edges.push_back(edge(x + shift));
        x += moduleRuns[i] * pixelsPerModule;
    }
    edges.push_back(edge(x + 0.5 * spread * pixelsPerModule));
    edges.push_back(static_cast<int>(std::lround(x + quietModules * pixelsPerModule)));
    std::vector<int> widths;
    for (size_t i = 1; i < edges.size(); ++i)
        widths.push_back(std::max(1, edges[i] - edges[i - 1]));
    return widths;
}

// Segments of a row that begins with a space, widths in the given unit.
inline Segments SegmentsOf(const std::vector<int>& pixels, OnedSegmentUnit unit)
{
    long long total = 0;
    for (int w : pixels)
        total += w;
    Segments segments;
    int position = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        veltrosan::VT_BinaryImageProbeLine::SegmentInfo s;
        s.index = static_cast<int>(i);
        s.length = pixels[i];
        s.normalizedLength = unit == OnedSegmentUnit::PixelTenths
                                 ? 10 * pixels[i]
                                 : static_cast<int>(std::lround(pixels[i] * 10000.0 / static_cast<double>(total)));
        s.startPosition = position;
        s.normalizedStart = static_cast<int>(std::lround(position * 10000.0 / static_cast<double>(total)));
        s.endPosition = position + pixels[i] - 1;
        s.color = i % 2 == 0 ? 0 : 255;
        segments.push_back(s);
        position += pixels[i];
    }
    return segments;
}

// Mean narrow and wide widths (in the segments' unit) of segments
// offset.. that carry moduleRuns.
inline void NarrowAndWide(const Segments& segments, const std::vector<int>& moduleRuns, size_t offset, int& narrow,
                          int& wide)
{
    long long sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (size_t k = 0; k < moduleRuns.size() && k + offset < segments.size(); ++k) {
        const int w = moduleRuns[k] > 1 ? 1 : 0;
        sums[w] += segments[k + offset].normalizedLength;
        ++counts[w];
    }
    narrow = counts[0] > 0 ? static_cast<int>(sums[0] / counts[0]) : -1;
    wide = counts[1] > 0 ? static_cast<int>(sums[1] / counts[1]) : -1;
}

// Ink-spread compensation measured on the rendering: half the difference of
// the mean narrow space and the mean narrow bar, given to bars and taken from
// spaces by both the guard search and the character decoding.
inline void CompensateInkSpread(const Segments& segments, const std::vector<int>& moduleRuns, size_t offset,
                                veltrosan::kjq::PatternFormatInfo& format)
{
    long long sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (size_t k = 0; k < moduleRuns.size() && k + offset < segments.size(); ++k)
        if (moduleRuns[k] == 1) {
            const int space = segments[k + offset].color == 255 ? 0 : 1;
            sums[space] += segments[k + offset].normalizedLength;
            ++counts[space];
        }
    if (counts[0] == 0 || counts[1] == 0)
        return;
    const int c = static_cast<int>((sums[1] / counts[1] - sums[0] / counts[0]) / 2);
    format.barCorrection = c;
    format.spaceCorrection = c;
    const int pixelScale = segments[offset].normalizedLength / std::max(1, segments[offset].length);
    format.startSpread = format.stopSpread = pixelScale > 0 ? static_cast<float>(c) / pixelScale : 0.0f;
}

struct RowOutcome {
    int startUnit = -1;
    int stopUnit = -1;
    std::vector<int> characters;  // pool indexes
    bool assembled = false;
    bool complete = false;  // the characters reach the stop
    std::string text;
    int confidence = 0;
    int averageScore = 0;
    std::vector<int> widths;
};

// Start and stop search over the ranges the symbology gives, the characters
// between them and the result assembly. The characters go on with the
// guards' format info, which the guard search has set to estimate every
// module, unless characterFormat is given: a row decoder gives each stretch
// of characters a format info of its own.
inline RowOutcome DecodeRow(veltrosan::kjq::KJQIFragmentDecoder& fragment, veltrosan::kjq::KJQOnedDecoder& decoder,
                            Segments& segments, veltrosan::kjq::PatternFormatInfo& format,
                            veltrosan::kjq::PatternFormatInfo* characterFormat = nullptr)
{
    using namespace veltrosan::kjq;
    RowOutcome out;
    FragmentCall call(fragment, decoder, segments, format);
    DecodeFragmentInfo& info = call.info;
    const int last = static_cast<int>(segments.size()) - 1;
    const long long startRange = fragment.GetStartOrEndPatternRange(segments, 0, last, true, decoder.mBarcodeFormat, 4);
    const long long stopRange = fragment.GetStartOrEndPatternRange(segments, 0, last, false, decoder.mBarcodeFormat, 4);
    // Lists kept between rows, as a row decoder keeps them.
    thread_local std::vector<int> starts, stops, extra;
    starts.clear();
    stops.clear();
    extra.clear();
    if (!fragment.FindStartOrEnd(info, KJQIFragmentDecoder::RangeLow(startRange),
                                 KJQIFragmentDecoder::RangeHigh(startRange), starts, extra, true, false) ||
        !fragment.FindStartOrEnd(info, KJQIFragmentDecoder::RangeLow(stopRange),
                                 KJQIFragmentDecoder::RangeHigh(stopRange), stops, extra, false, false))
        return out;
    out.startUnit = starts.front();
    out.stopUnit = stops.front();
    const int from = decoder.mUnitPool[static_cast<size_t>(out.startUnit)].endIdx + 1;
    const int to = decoder.mUnitPool[static_cast<size_t>(out.stopUnit)].startIdx - 1;
    thread_local ContinousOnedUnit run;
    run.units.clear();
    if (characterFormat != nullptr)
        info.formatInfo = characterFormat;
    fragment.DecodeFragment(info, false, from, to, run, 1, -1, true);
    out.characters = run.units;
    decoder.mDecodeResultUnitIndexes.assign(1, out.startUnit);
    decoder.mDecodeResultUnitIndexes.insert(decoder.mDecodeResultUnitIndexes.end(), run.units.begin(),
                                            run.units.end());
    decoder.mDecodeResultUnitIndexes.push_back(out.stopUnit);
    std::string raw;
    bool flag = false;
    out.assembled = fragment.TryGetDecodeResultStr(&decoder, out.text, raw, nullptr, out.widths, flag,
                                                   out.confidence, out.averageScore);
    // A row reads only when its characters close up to the stop.
    out.complete = !run.units.empty() && decoder.mUnitPool[static_cast<size_t>(run.units.back())].endIdx == to;
    return out;
}

// One decoding step of a fragment decoder for format at fixed widths in
// pixel tenths, the narrow 30 and the wide given, with the symbology's
// pattern table (its second one when secondTable).
struct StepFixture {
    StepFixture(veltrosan::kjq::KJQIFragmentDecoder& decodes, std::uint64_t format, int wide = 90,
                bool secondTable = false)
        : fragment(decodes)
    {
        f.fixedWidthMode = 1;
        f.narrowWidth = 30;
        f.wideWidth = wide;
        f.pixelScale = 10;
        f.format = format;
        decoder.mBarcodeFormat = format;
        fragment.GetPatternTab(table, secondTable, false);
        info.decoder = &decoder;
        info.formatInfo = &f;
        info.table = &table;
    }
    // info points into the fixture.
    StepFixture(const StepFixture&) = delete;
    StepFixture& operator=(const StepFixture&) = delete;
    // Decodes up to ten element widths into unit (and second for pairs).
    bool Decode(const std::vector<int>& elements)
    {
        std::fill(std::begin(widths), std::end(widths), 0);
        std::copy(elements.begin(), elements.begin() + static_cast<long>(std::min<size_t>(elements.size(), 10)),
                  widths);
        unit = veltrosan::kjq::OnedUnit();
        second = veltrosan::kjq::OnedUnit();
        count = 0;
        bool parity = false, estimated = false;
        return fragment.DecodeFragmentInner(info, nullptr, widths, parity, estimated, count, unit, second);
    }
    veltrosan::kjq::KJQIFragmentDecoder& fragment;
    veltrosan::kjq::PatternFormatInfo f;
    veltrosan::kjq::KJQOnedDecoder decoder{nullptr, nullptr};
    veltrosan::kjq::PatternTable table;
    veltrosan::kjq::DecodeFragmentInfo info;
    int widths[10] = {};
    int count = 0;
    veltrosan::kjq::OnedUnit unit, second;
};

}  // namespace onedtest
