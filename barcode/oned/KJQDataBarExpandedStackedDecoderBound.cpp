// The bound of a DataBar Expanded Stacked symbol: from the first and the
// last symbol rows, moved out to the rows beyond, turned with the code area.
#include "oned/KJQDataBarExpandedStackedDecoder.h"

#include <utility>

#include "api/KJQ_CodeArea.h"
#include "oned/KJQOnedDataBarBound.h"

namespace veltrosan {
namespace kjq {

bool KJQDataBarExpandedStackedDecoder::FindBarcodeBound(VTPoint_<int>* corners, int, bool reversed, bool)
{
    if (mCodeArea == nullptr || mRowGroups.empty()) {
        FindDatabarBound(corners, reversed);
        return true;
    }
    const KJQ_CodeArea& area = *mCodeArea;
    // The mean y of the last row of a group that shows both finders.
    const auto rowY = [this](const RowList& group, int& rowNo) {
        for (auto it = group.rbegin(); it != group.rend(); ++it)
            if (RowFinder(**it, false) != nullptr && RowFinder(**it, true) != nullptr) {
                rowNo = (*it)->rowNo;
                return ((*it)->startPt.y + (*it)->endPt.y) / 2;
            }
        rowNo = -1;
        return -1;
    };
    int topRow = -1, bottomRow = -1;
    int top = rowY(mRowGroups.front(), topRow);
    int bottom = rowY(mRowGroups.back(), bottomRow);
    const int expected = mRowGroups.front().empty() ? 0 : static_cast<int>(mRowGroups.front().front()->segments.size());
    const int height = mBinImage ? mBinImage->rows() : 0;
    if (top >= 0 && topRow >= 0) {
        const int moved = ExtendBoundOutside(0, topRow, -1, expected, reversed);
        if (moved > 0)
            top = moved;
    }
    if (bottom >= 0 && bottomRow >= 0) {
        const int moved = ExtendBoundOutside(bottomRow, height - 1, 1, expected, reversed);
        if (moved > 0)
            bottom = moved;
    }
    if (top < 0 || bottom < 0) {
        FindDatabarBound(corners, reversed);
        return true;
    }
    if (top > bottom)
        std::swap(top, bottom);
    if (reversed)
        std::swap(top, bottom);
    const int left = area.GetEdge(3).CalcMiddlePointCoord().x;
    const int right = area.GetEdge(1).CalcMiddlePointCoord().x;
    corners[0] = VTPoint_<int>(left, top);
    corners[1] = VTPoint_<int>(right, top);
    corners[2] = VTPoint_<int>(right, bottom);
    corners[3] = VTPoint_<int>(left, bottom);

    // A code area turned a few degrees turns the edges with it, each about
    // its middle: the bottom one as well, the symbol being turned whole.
    int angle = area.GetEdge(0).CalcAngle();
    if (angle == 0)
        angle = VT_LineSegmentEnhanced(area.GetVertex(3), area.GetVertex(2)).CalcAngle();
    const int turn = DataBarBoundTiltOf(angle).turn;
    if (turn != 0)
        for (int k : {0, 3}) {
            const int other = k == 0 ? 1 : 2;
            VT_LineSegmentEnhanced edge(corners[k], corners[other]);
            edge.Rotate(edge.CalcMiddlePointCoord(), turn);
            corners[k] = edge.startPoint;
            corners[other] = edge.endPoint;
        }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
