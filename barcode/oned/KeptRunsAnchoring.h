#pragma once

namespace veltrosan {
namespace kjq {

class KJQ_CodeArea;
class KJQOnedRowDecoder;

// A row's last re-anchoring onto its end points, kept for the next row made
// of the same runs. Its renormalisation of the runs reads nothing but the
// runs (their lengths, colours and x positions) and the values in Inputs; a
// row of the same runs re-anchored from the same inputs copies the kept
// row's renormalised runs rather than working them out again. The kept row
// must still hold its runs as re-anchored: whoever clears row may not.
struct KeptRunsAnchoring {
    struct Inputs {
        int lookupFrom = 0, lookupTo = 0;  // the ends looked up among the runs
        int lineFrom = 0, lineTo = 0;      // the ends the span is measured between
        int normFrom = 0, normTo = 0;
        int firstSeg = 0, lastSeg = 0;
        const KJQ_CodeArea* area = nullptr;
        float areaModule = 0.0f;
        bool reversed = false;

        // No two neighbouring fields are compared in turn: the compiler
        // joins such a pair into one wide compare, which reads a record
        // just written field by field before its stores have gone out.
        bool operator==(const Inputs& o) const
        {
            return lookupFrom == o.lookupFrom && lineFrom == o.lineFrom && normFrom == o.normFrom &&
                   firstSeg == o.firstSeg && lookupTo == o.lookupTo && lineTo == o.lineTo && normTo == o.normTo &&
                   lastSeg == o.lastSeg && area == o.area && areaModule == o.areaModule && reversed == o.reversed;
        }
    };

    const KJQOnedRowDecoder* row = nullptr;  // null: nothing to copy from
    Inputs inputs;
    bool renormalised = false;  // whether the runs from..to were renormalised
    int from = 0, to = 0;
};

}  // namespace kjq
}  // namespace veltrosan
