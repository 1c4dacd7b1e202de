#pragma once

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTArray.h"

namespace veltrosan {
namespace kjq {

class KJQOnedDecoderBase;
struct PatternTable;
struct PatternFormatInfo;
struct DeblurResultBar;
struct FragmentMatchLists;
struct StartStopLists;
class OwnModuleScoreMemo;

// Units of a row's segment widths (the normalised-length field): rows a
// KJQOnedDecoderBase builds carry 1/10000 of the row's span, rows of the
// driver's width-list decoding carry tenths of a pixel. Matchers must not
// assume either: they compare widths only as ratios to each other.
enum class OnedSegmentUnit {
    SpanTenThousandths,
    PixelTenths,
};

// The arguments of one fragment-decoder call.
struct DecodeFragmentInfo {
    KJQOnedDecoderBase* decoder = nullptr;
    std::vector<VT_BinaryImageProbeLine::SegmentInfo>* segments = nullptr;
    const std::vector<DeblurResultBar>* bars = nullptr;  // may be null or empty
    PatternTable* table = nullptr;
    PatternFormatInfo* formatInfo = nullptr;
    // Non-standard start and stop module ratios and whether to use them.
    VTArrayRef<int> customStart;
    VTArrayRef<int> customStop;
    bool useCustomPatterns = false;
    int customStartChar = -1;  // Code 128 start subset: 3 A, 4 B, 5 C
    // The character matches' scratch lists, set by DecodeFragment for its
    // characters; null: the thread's own.
    FragmentMatchLists* matchLists = nullptr;
    // The decoder's average module, set by DecodeFragment for its
    // characters; not known: asked of the decoder.
    bool averModuleKnown = false;
    float averModule = 0.0f;
    // A guard search over a width vector: a guard with a run shorter than
    // this (in pixels) outside it and more runs beyond is inside the code
    // and refused; 0: no such bound. Set by the row's start and stop search.
    float guardQuietFloor = 0.0f;
    // The widths indexes a start match may begin at and a stop match end
    // at; null: all of them.
    const std::vector<char>* guardPlaces = nullptr;
    // The start and stop search's work lists, set by a caller that searches
    // often; null: the thread's own.
    StartStopLists* startStopLists = nullptr;
    // Where the row's start and stop search keeps the thread's memo of guard
    // window scores for its slides, once the first of them looks it up;
    // null: each slide looks it up.
    OwnModuleScoreMemo** guardScoreMemo = nullptr;
};

}  // namespace kjq
}  // namespace veltrosan
