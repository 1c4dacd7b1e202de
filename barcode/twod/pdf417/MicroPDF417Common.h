#pragma once

#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/pdf417/PDF417Common.h"

namespace zxing {
namespace pdf417 {

class DetectionResult;

// Row address pattern tables and symbol sizes of MicroPDF417.
class MicroPDF417Common {
public:
    static constexpr int RAP_COUNT = 52;
    // 10-module patterns (bit 9 the first module, 1 for a bar) in
    // row-address order 1..52.
    static const int LR_RAP_TABLE[RAP_COUNT];
    static const int CENTER_RAP_TABLE[RAP_COUNT];

    // One symbol size: data columns, rows, error-correction codewords and
    // the left, centre and right row address numbers of its first row.
    struct SymbolSize {
        int columns;
        int rows;
        int ecCodewords;
        int leftRap;
        int centreRap;
        int rightRap;
    };
    static const SymbolSize SYMBOL_SIZES[34];
    // Null when the symbol has no such size.
    static const SymbolSize* findSymbolSize(int columns, int rows);

    // Ideal module grid from data codewords. columns counts the column slots
    // including the centre row address column (1, 2, 4 or 5); with a
    // detection result its row address start numbers are used. Null for a
    // size MicroPDF417 does not have.
    static veltrosan::VTRef<BitMatrix> GenBitMatrixByCodewords(DetectionResult* result, const CandidateRows& candidates,
                                                               const CodewordList& codewords, int columns, int rows,
                                                               int ecLevel, int rapStartNumbers);
};

}  // namespace pdf417
}  // namespace zxing

// Plain entry for the reader's table of decoder entry points.
extern "C" void GenMicroPDF417BitMatrixByCodewords(zxing::pdf417::DetectionResult* result,
                                                   const zxing::pdf417::CandidateRows* candidates,
                                                   const zxing::pdf417::CodewordList* codewords, int columns, int rows,
                                                   int ecLevel, int rapStartNumbers, veltrosan::VTObjectBase** out);
