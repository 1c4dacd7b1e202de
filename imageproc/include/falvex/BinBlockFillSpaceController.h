#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// States of a judged block; stored and compared as these numbers.
enum VacancyBlockState : int {
    VBS_DARK = 1,
    VBS_FILLED = 2,
    VBS_EXAMINED = 4,
    VBS_LIGHT = 8,
    VBS_UNDECIDED = 16,
    VBS_MIXED = 64,
};

// Statistics and verdict of one square block of the binary image.
struct VacancyJudgeBlock {
    int x;
    int y;
    int state;
    unsigned char threshold;
    unsigned char upperBound;
    int source;  // grid index of the dark block a filled block took its fill from; -1: none
    int certainDarkCount;
    int certainLightCount;
    int foregroundCount;
    int foregroundGraySum;  // then the mean
    int foregroundMeanSum;  // window means; then their mean
    int darkGraySum;        // then the block's dark mean
    int darkMeanSum;
    char conflict;
    unsigned char darkMin;
    unsigned char darkMax;
    unsigned char lightMin;
    unsigned char lightMax;
    unsigned char foregroundMin;
    unsigned char foregroundMax;
    char judged;
};

// Block-wise repair of the vacancies a local threshold leaves inside wide
// dark areas: blocks are judged from their certain pixels, then undecided
// blocks are filled from decided neighbours. The matrices stay the caller's.
class VT_API BinBlockFillSpaceController {
public:
    // mark: 8-bit, the gray image's size; sums: the binarisation's window sums.
    BinBlockFillSpaceController(VTMatrix* gray, VTMatrix* binary, VTMatrix* mark, VTMatrix* sums, int windowArea,
                                int exponent, int threads);
    ~BinBlockFillSpaceController();
    BinBlockFillSpaceController(const BinBlockFillSpaceController&) = delete;
    BinBlockFillSpaceController& operator=(const BinBlockFillSpaceController&) = delete;

    // first and last are (column, row) in blocks, inclusive; null means the
    // grid's first or last block. Blocks already judged are skipped.
    void JudgeBlockState(int* first, int* last, bool gatherStatistics, bool markCertain);
    // One fill pass; true when it set a pixel of the binary image.
    bool FillBlockSpace(int* first, int* last);
    // The two diagonals of block index.
    void DrawRange(VTMatrix* image, int index, int red, int green, int blue) const;

    VacancyJudgeBlock* GetBlocks() { return m_blocks->data(); }
    const VacancyJudgeBlock* GetBlocks() const { return m_blocks->data(); }
    int GetGridCols() const { return m_gridCols; }
    int GetGridRows() const { return m_gridRows; }
    int GetMinCertainDarkCount() const { return m_minDark; }
    int GetMinCertainLightCount() const { return m_minLight; }
    int GetMinFillCount() const { return static_cast<int>(0.3 * m_side * m_side); }
    int GetBlockSide() const { return m_side; }

private:
    bool ClipRange(int* first, int* last, int range[4]) const;
    void BlockRect(const VacancyJudgeBlock& block, int& x0, int& y0, int& x1, int& y1) const;
    int WindowMean(int x, int y) const;
    void JudgeOne(VacancyJudgeBlock& block, bool gatherStatistics, bool markCertain);
    bool FillOne(VacancyJudgeBlock& block);

    VTRef<VTArray<VacancyJudgeBlock>> m_blocks;
    int m_gridCols;
    int m_gridRows;
    int m_minDark;
    int m_minLight;
    int m_side;
    int m_threads;
    int m_exponentX;
    int m_exponentY;
    int m_width;
    int m_height;
    VTArrayRef<int> m_darkHistogram;
    VTArrayRef<int> m_lightHistogram;
    VTMatrix* m_gray;
    VTMatrix* m_binary;
    VTMatrix* m_mark;
    VTMatrix* m_sums;
    int m_windowArea;
};

// Local-block binarisation followed by the block-wise vacancy filling;
// returns the window width used, 0 for a binary source (which is inverted).
VT_API int BinImgWithFillInnerSpace2(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY,
                                     int compensation, int maxThreads, bool fillSpace, int timeBudget);
// Grid index of the nearest decided block within steps in a direction (0 up,
// 1 down, 2 left, 3 right); -1 when none, -2 when an examined block blocks it.
VT_API int SeekCertainRange(VacancyJudgeBlock& block, VacancyJudgeBlock* blocks, int direction, int steps,
                            int gridColumns, int gridRows);
// The gray level at which 70 % of count is reached from below, or from the
// top minus 15; 0 when the histogram never reaches it.
VT_API int CalcRangeCertainPixGrayThresh(int* histogram, int count, bool fromTop);
// Draws the dark, mixed and filled blocks for inspection.
VT_API void DrawRanges(BinBlockFillSpaceController& controller, VTMatrix& image);

}  // namespace veltrosan
