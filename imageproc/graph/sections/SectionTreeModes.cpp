/*
 * Prepares mode lists from the settings for the code that builds section trees: one function
 * reduces grayscale transformations to an ordered pair at most, the other splits certain
 * binarization modes in two.
 */
#include "falvex/SectionTreeModes.h"

namespace veltrosan {

void FilterGrayscaleTransformationMode(const std::vector<VTLX_GrayscaleTransformationModeStruct>& in,
                                       std::vector<VTLX_GrayscaleTransformationModeStruct>& out)
{
    out.clear();
    bool original = false;
    bool inverted = false;
    bool invertedFirst = false;
    bool first = true;
    for (const auto& mode : in) {
        if (mode.mode == GTM_SKIP)
            continue;
        // Only the first mode that is not skipped decides the order. Auto asks for both forms:
        // {AUTO} gives original, inverted, while {INVERTED, AUTO} gives inverted, original.
        if (first)
            invertedFirst = mode.mode == GTM_INVERTED;
        first = false;
        original = original || mode.mode != GTM_INVERTED;
        inverted = inverted || mode.mode == GTM_INVERTED || mode.mode == GTM_AUTO;
    }
    // Entries are made from the mode value alone; other settings of the input are not carried
    // over.
    auto add = [&out](GrayscaleTransformationMode value) { out.emplace_back(value); };
    if (invertedFirst) {
        add(GTM_INVERTED);
        if (original)
            add(GTM_ORIGINAL);
    } else {
        if (original)
            add(GTM_ORIGINAL);
        if (inverted)
            add(GTM_INVERTED);
    }
}

void ExtandBinarizationMode(const std::vector<VTLX_BinarizationModeStruct>& in,
                            std::vector<std::vector<VTLX_BinarizationModeStruct>>& out)
{
    // Clearing first means that out must not be the same list as in.
    out.clear();
    for (const auto& mode : in) {
        // Keeps one group per input mode, in order: such a mode becomes a group of two, with
        // compensation 10 and then 2, and others a group of one.
        if (mode.mode == BM_LOCAL_BLOCK && mode.thresholdCompensation == -10000) {
            VTLX_BinarizationModeStruct strong(mode);
            strong.thresholdCompensation = 10;
            strong.SetHashValueText("");  // a different mode now: its text form changed
            VTLX_BinarizationModeStruct weak(mode);
            weak.thresholdCompensation = 2;
            weak.SetHashValueText("");
            out.push_back({strong, weak});
        } else {
            out.push_back({mode});
        }
    }
}

}  // namespace veltrosan
