// A candidate tested against the codes found before it: the labels under its
// runs and the fit of its lines to an earlier code's lines.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "scanlocators/FastScanLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr float kDegrees = 57.29578f;

// The cast drops the fraction toward zero, so a tangent of 0.38 (20.8 degrees) gives 20.
int Angle(float tangent) { return static_cast<int>(std::atan(tangent) * kDegrees); }

}  // namespace

// Margin labels count down from kMarginBase: kMarginBase itself is found[0], kMarginBase - 2 is
// found[2]. owner is written only for Margin and points into found, so it holds only while that
// vector is not resized.
FastScanLocator::LabelMeaning FastScanLocator::ReadLabel(int label, const std::vector<CodeInf>& found,
                                                          const CodeInf** owner)
{
    if (label == kFree)
        return LabelMeaning::Free;
    if (label < 32768)
        return LabelMeaning::Code;
    const int id = kMarginBase - label;
    // A margin label that matches no entry of found counts as free, which keeps the index below in
    // range.
    if (id < 0 || id >= static_cast<int>(found.size()))
        return LabelMeaning::Free;
    *owner = &found[static_cast<size_t>(id)];
    return LabelMeaning::Margin;
}

bool FastScanLocator::CheckRepeat2(const std::vector<CodeInf>& found, const Segments& segments, int index) const
{
    // The label is read at the start of the fifth segment from index; a window reaching past the
    // last segment is no repeat.
    const int k = index + 4;
    if (index < 0 || k >= static_cast<int>(segments.size()))
        return false;
    const CodeInf* owner = nullptr;
    const LabelMeaning meaning =
        ReadLabel(Label(segments[static_cast<size_t>(k)].startPixel.x, segments.front().startPixel.y), found, &owner);
    // A code label settles it as a repeat without any fit, a free one as none; only a margin needs
    // its owner's lines compared.
    if (meaning != LabelMeaning::Margin)
        return meaning == LabelMeaning::Code;
    const CodeInf& f = *owner;
    // Lines are compared only when the owner has as many centre widths as this row has segments.
    if (f.centreWidths.size() != segments.size())
        return false;
    for (const auto* lines : {&f.leftLines, &f.rightLines})
        for (const NewScanLine& line : *lines)
            if (CheckFit(line.segments, segments, index, f.tilt, false, false, 0) >= 0)
                return true;
    return false;
}

bool FastScanLocator::isInArea(const CodeInf& other, const CodeInf& candidate, float moduleSize)
{
    // Whole degrees are compared: against an upright code a tilt of 0.38 gives 20 and passes, 0.4
    // gives 21 and is refused.
    if (std::abs(Angle(other.tilt) - Angle(candidate.tilt)) > 20)
        return false;
    if (other.leftLines.empty() || other.rightLines.empty() || candidate.leftLines.empty() ||
        candidate.rightLines.empty())
        return false;
    // fitStart and fitEnd must be valid indices into the line's segments; neither is checked here.
    auto leftPoint = [](const NewScanLine& l) { return l.segments[static_cast<size_t>(l.fitStart)].startPixel; };
    auto rightPoint = [](const NewScanLine& l) { return l.segments[static_cast<size_t>(l.fitEnd)].endPixel; };
    const VTPoint_<int> fl = leftPoint(other.leftLines.back());
    const VTPoint_<int> fr = rightPoint(other.rightLines.back());
    const VTPoint_<int> xl = leftPoint(candidate.leftLines.back());
    const VTPoint_<int> xr = rightPoint(candidate.rightLines.back());
    // The candidate's ends are shifted by the earlier code's tilt over the rows between them
    // before x is compared. With tilt 0.1 and 20 rows, x = 100 becomes 102; at module size 3 it
    // passes for a left end up to 108.
    const float left = static_cast<float>(xl.x) + static_cast<float>(xl.y - fl.y) * other.tilt;
    const float right = static_cast<float>(xr.x) + static_cast<float>(xr.y - fr.y) * other.tilt;
    return left >= static_cast<float>(fl.x) - 2 * moduleSize && right <= static_cast<float>(fr.x) + 2 * moduleSize;
}

bool FastScanLocator::CheckRepeat4(const std::vector<CodeInf>& found, const CodeInf& candidate,
                                   float moduleSize) const
{
    // front() and back() below need both lists filled.
    if (candidate.leftLines.empty() || candidate.rightLines.empty())
        return false;
    const NewScanLine& first = candidate.leftLines.front();
    const Segment& middle = first.segments[static_cast<size_t>((first.fitStart + first.fitEnd) / 2)];
    const CodeInf* owner = nullptr;
    const LabelMeaning meaning = ReadLabel(Label(middle.startPixel.x, middle.startPixel.y), found, &owner);
    if (meaning != LabelMeaning::Margin)
        return meaning == LabelMeaning::Code;
    const CodeInf& f = *owner;
    // Being in the margin is not enough: tilt and extent must agree before the costlier line fits.
    if (!isInArea(f, candidate, moduleSize))
        return false;
    auto fitsAny = [&](const std::vector<NewScanLine>& lines, const NewScanLine& line, int at) {
        for (const NewScanLine& l : lines)
            if (CheckFit(l.segments, line.segments, at, f.tilt, false, false, 0) >= 0)
                return true;
        return false;
    };
    const NewScanLine& lastLeft = candidate.leftLines.back();
    const NewScanLine& lastRight = candidate.rightLines.back();
    const NewScanLine& firstRight = candidate.rightLines.front();
    const int midRight = (firstRight.fitStart + firstRight.fitEnd) / 2;
    const int midLeft = (first.fitStart + first.fitEnd) / 2;
    // Left lines are tried only against left ones and right against right, stopping at the first
    // fit. Starting at fitEnd - 7 leaves eight segments up to fitEnd; with fitStart 4 and fitEnd
    // 20 the last test starts at min(13, 12) = 12.
    return fitsAny(f.leftLines, lastLeft, lastLeft.fitStart) ||
           fitsAny(f.rightLines, lastRight, lastRight.fitEnd - 7) ||
           fitsAny(f.rightLines, firstRight, std::min(firstRight.fitEnd - 7, midRight)) ||
           fitsAny(f.leftLines, first, std::max(0, std::min(first.fitEnd - 7, midLeft)));
}

}  // namespace kjq
}  // namespace veltrosan
