#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Tells blank paper from a band of glare or shadow, or from bars too faint
// for the binary image, in the gap between two pieces of a linear code. All
// leave sample lines without bars in the binary image; in the grey image a
// band differs from the paper beside the code's ends by more than the noise,
// and faint bars repeat the pieces' own all across the gap.
class PaperGapCheck {
public:
    // gap: the gap's corners in source coordinates, the facing edge of the
    // first piece (its vertices 2 and 3) then that of the second (0 and 1);
    // moduleSize in source pixels; transform maps the source into grey,
    // which must outlive the check.
    PaperGapCheck(const VTPoint_<int>* gap, float moduleSize, const VTMatrix& grey, const VTMatrix& transform);

    // Whether the line across the gap at t (0 at the first piece, 1 at the
    // second) is paper; true when the paper beside the code is not seen.
    bool LineIsPaper(float t) const;
    // Whether every line of the gap beyond blur of both pieces, drawn along
    // the first piece's edge, repeats in grey that piece's row a module
    // inside it, as bars too faint for the binary image would.
    bool BarsRunThrough() const;

private:
    // Grey values of the patch u0..u1 across the code by t0..t1 along the
    // gap, about one per pixel; either range may reach beyond 0..1.
    void values(float u0, float u1, float t0, float t1, std::vector<int>& out) const;
    // Keeps the first piece's row a module (in grey pixels) inside it when
    // it shows bars.
    void barRow(float module);
    // Whether the line along pixels beyond the first piece correlates with
    // its row, shifted as far as the bars may lean.
    bool repeatsBarRow(float along) const;
    // m_steps grey values along the first piece's edge moved by along
    // pixels towards the second piece; -1 off the image.
    void rowBeyondFirstPiece(float along, std::vector<int>& out) const;

    const cv::Mat& m_grey;
    VTPoint_<float> m_corners[4];
    float m_width = 0.0f;   // across the code, grey pixels
    float m_length = 0.0f;  // along the bars, grey pixels
    bool m_known = false;
    double m_paperAt0 = 0.0;  // beside the first piece
    double m_paperAt1 = 0.0;  // beside the second
    double m_sideOffset = 0.0;  // of both from the gap's ends, in gap lengths
    double m_paperNoise = 0.0;
    VTPoint_<float> m_normal;   // of the first piece's edge, towards the second
    float m_depth = 0.0f;       // of the gap along m_normal
    float m_module = 0.0f;      // grey pixels
    int m_steps = 0;            // samples along the first piece's edge
    std::vector<int> m_barRow;  // empty when the first piece shows no bars
};

}  // namespace kjq
}  // namespace veltrosan
