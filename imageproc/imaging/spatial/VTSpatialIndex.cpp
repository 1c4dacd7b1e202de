/*
 * Lays a pyramid of square blocks over an image and maps shapes onto it. InitSpatialIndex fixes
 * the block size and the rows and columns of each level. The quad and line queries then turn pixel
 * coordinates into block coordinates by right shifts, and they return points whose x is a block
 * column and whose y is a block row.
 */
#include "falvex/VTSpatialIndex.h"

#include <algorithm>

#include "falvex/VTLX_RegionPredetectionModeStruct.h"

namespace veltrosan {

const int c_Level2length[15] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384};

namespace {

// Rounds up so that a partly filled last block still counts: 1000 pixels at shift 4 give 62 full
// blocks plus one, 63.
int CeilShift(int n, int s)
{
    return (n >> s) + ((n & ((1 << s) - 1)) != 0 ? 1 : 0);
}

}  // namespace

void VTSpatialIndex::InitSpatialIndex(int rows, int cols, Spatial_Index_Data_Type kind,
                                      Spatial_Index_BlockSize blockExponent)
{
    if (rows < 1 || cols < 1) {
        invalid = true;
        return;
    }
    int e = static_cast<int>(blockExponent);
    // The template's -1 ("auto") would be a negative shift; exponents beyond
    // the level table cannot address a block either.
    if (e < 0 || e > 14)
        e = VTLX_RegionPredetectionModeStruct::kDefaultSpatialIndexBlockSize;
    blockExp = e;
    blockSize = 1 << e;
    if (kind == SIDT_CONTOURS || kind == SIDT_PIXELS) {
        topLevelExp = e;
    } else {
        const float m = static_cast<float>(std::max(rows, cols));
        int lo = 0, hi = 14;
        // Finds the smallest exponent from 1 to 14 whose length covers the longer side. For 1000,
        // mid runs through 7, 11, 9 and 10, and hi ends at 10 because 512 < 1000 <= 1024. The top
        // level is therefore a single block for sides up to 16384.
        while (lo + 1 < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (m > c_Level2length[mid])
                lo = mid;
            else
                hi = mid;
        }
        topLevelExp = std::max(hi, e);
    }
    const int levels = topLevelExp - e + 1;
    levelTable = VTArrayRef<int>(2 * levels);
    for (int l = 0; l < levels; ++l) {
        levelTable[2 * l] = CeilShift(rows, e + l);
        levelTable[2 * l + 1] = CeilShift(cols, e + l);
    }
    dataKind = kind;
}

// Appends to out without clearing it, unlike CalcSpatialIndexsThroughLine. Negative coordinates
// are clamped to block 0, while the far side is not held to the size of a level.
void VTSpatialIndex::CalcSpatialIndexsInsideQuad(std::vector<VTPoint_<int>>& out, const VT_Quad& quad, int s,
                                                 bool allCorners)
{
    const VTPoint_<int>* v = quad.GetVertices();
    int minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, v[k].x);
        maxX = std::max(maxX, v[k].x);
        minY = std::min(minY, v[k].y);
        maxY = std::max(maxY, v[k].y);
    }
    const int x0 = std::max(0, minX >> s), y0 = std::max(0, minY >> s);
    const int x1 = maxX >> s, y1 = maxY >> s;
    if (x0 > x1 || y0 > y1)
        return;
    const int nx = x1 - x0, ny = y1 - y0;
    const int width = nx + 2;
    // Flag (j, i) stands for the top left corner of block (x0 + i, y0 + j). The outer ring stays
    // 0, which spares the lookup below its range checks and means that allCorners leaves out the
    // outermost blocks.
    std::vector<char> corner(static_cast<size_t>(ny + 2) * static_cast<size_t>(width), 0);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
            const VTPoint_<int> p((x0 + i) << s, (y0 + j) << s);
            corner[static_cast<size_t>(j) * width + i] = quad.CalcPointPositionRelation(p, 1) != 5;
        }
    auto at = [&](int j, int i) { return corner[static_cast<size_t>(j) * width + i] != 0; };
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            const bool a = at(j, i), b = at(j + 1, i), c = at(j, i + 1), d = at(j + 1, i + 1);
            if (allCorners ? (a && b && c && d) : (a || b || c || d))
                out.emplace_back(x0 + i, y0 + j);
        }
}

void VTSpatialIndex::CalcSpatialIndexsThroughLine(std::vector<VTPoint_<int>>& out,
                                                  const VT_LineSegmentEnhanced& seg, int level) const
{
    out.clear();
    const int s = blockExp + level;
    // The end points become block coordinates first, so Pixelate steps over blocks as if they were
    // pixels.
    const VT_LineSegmentEnhanced shifted(VTPoint_<int>(seg.startPoint.x >> s, seg.startPoint.y >> s),
                                         VTPoint_<int>(seg.endPoint.x >> s, seg.endPoint.y >> s));
    shifted.Pixelate(out, VPM_CONNECTED_LINE, 1, -1);
}

void VTSpatialIndex::CalcUsingSubBlockFlag(bool sub[2][2], int dir) const
{
    switch (dir) {
    case 1: sub[1][0] = sub[1][1] = true; break;
    case 2: sub[0][0] = sub[0][1] = true; break;
    case 3: sub[1][1] = sub[0][1] = true; break;
    case 4: sub[1][0] = sub[0][0] = true; break;
    case 5: sub[1][1] = true; break;
    case 6: sub[1][0] = true; break;
    case 7: sub[0][1] = true; break;
    case 8: sub[0][0] = true; break;
    default: break;
    }
    // Directions 1 to 4 mark a pair of sub-blocks and can be widened to all four; 5 to 8 mark one
    // and stay as they are.
    if (allSubBlocks && dir <= 4)
        sub[0][0] = sub[0][1] = sub[1][0] = sub[1][1] = true;
}

}  // namespace veltrosan
