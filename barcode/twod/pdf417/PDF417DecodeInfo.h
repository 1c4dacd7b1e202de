#pragma once

#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "twod/pdf417/BarcodeValue.h"
#include "twod/pdf417/PDF417Common.h"

namespace zxing {

// Per-cell candidates (and their image positions) of the last decode of a
// symbol, kept for later attempts such as deblurring.
class PDF417DecodeInfo : public veltrosan::VTObjectBase {
public:
    using PositionLists = std::vector<pdf417::PositionList>;

    PDF417DecodeInfo()
    {
        for (veltrosan::VTPoint_<int>& p : corners)
            p = veltrosan::VTPoint_<int>(-1, -1);
    }

    // Allocates rows x columns empty cells and the row pointers into them.
    void allocate(int rows, int columns)
    {
        candidateStore = veltrosan::VTArrayRef<pdf417::CandidateList>(rows * columns);
        candidateRows = pdf417::CandidateRows(rows);
        positionStore = veltrosan::VTArrayRef<PositionLists>(rows * columns);
        positionRows = veltrosan::VTArrayRef<PositionLists*>(rows);
        for (int r = 0; r < rows; ++r) {
            candidateRows[r] = candidateStore->data() + r * columns;
            positionRows[r] = positionStore->data() + r * columns;
        }
    }

    pdf417::CandidateRows candidateRows;
    veltrosan::VTArrayRef<pdf417::CandidateList> candidateStore;
    veltrosan::VTArrayRef<PositionLists*> positionRows;
    veltrosan::VTArrayRef<PositionLists> positionStore;
    bool isUpsideDown = false;
    // What the module sampler read: the symbol's size and level, the mean
    // codeword width in pixels, and which indicators it found (bit 1 the
    // start side, bit 0 the stop side).
    int rowCount = -1;
    int columnCount = -1;
    int ecLevel = -1;
    float averageCodewordWidth = -1.0f;
    int indicatorSides = 0;
    // The decode attempt that read it; the deblurring stage takes them in
    // attempt order.
    int attemptIndex = -1;
    // Where an undecoded symbol lay, for the deblurring stage: the
    // detector's eight points (symbol top-left, bottom-left, top-right,
    // bottom-right, then the same of the codeword area; -1, -1 absent), the
    // detection score and the symbol's pixel height.
    veltrosan::VTPoint_<int> corners[8];
    float score = -1.0f;
    int height = -1;
};

}  // namespace zxing
