#pragma once

#include <string>
#include <vector>

#include "falvex/VTMatrix.h"
#include "falvex/VTRotatedRect.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

struct VTScalar {
    int v0;
    int v1;
    int v2;
    int v3;
};

// Drawing into images, mostly for the debug image log. Colours are given as
// (red, green, blue) and drawn blue first; on one-channel images the blue
// value is the gray drawn. Straight lines with an end outside the image are
// skipped.
class VT_API VTDraw {
public:
    VTDraw();

    void DrawLine(VTMatrix* image, const VTPoint_<int>& a, const VTPoint_<int>& b);
    void DrawRect(VTMatrix* image, const VTRect_<int>& rect);
    void DrawCircle(VTMatrix* image, VTPoint_<int> centre, int radius);
    void DrawPolylines(VTMatrix* image, const std::vector<std::vector<VTPoint_<int>>>& polylines);
    void DrawContours(VTMatrix* image, const std::vector<VTPoint_<int>>& contour);
    void DrawRotatedRect(VTMatrix* image, const VTRotatedRect& r);
    // origin is the bottom-left corner of the text.
    void DrawTextStr(VTMatrix* image, std::string& text, VTPoint_<int>& origin, double scale);
    void SetColor(int red, int green, int blue);
    void SetThickness(int thickness) { m_thickness = thickness; }

    static void DrawStrLine(VTMatrix* image, const VTPoint_<int>& a, const VTPoint_<int>& b, int red, int green,
                            int blue);
    static void DrawStrLine(VTMatrix* image, int* a, int* b, int red, int green, int blue);
    static void DrawPolygon(VTMatrix* image, const VTPoint_<int>* points, int n, int red, int green, int blue,
                            bool numbered);
    static void DrawTextStr(VTMatrix* image, int number, VTPoint_<int> origin, float scale, int red, int green,
                            int blue);
    static void DrawTextStr(VTMatrix* image, char* text, VTPoint_<int>& origin);
    static void DrawRangeRect(VTMatrix* image, const VTRect_<int>& rect, int thickness);
    static void DrawPoint(VTMatrix* image, const VTPoint_<int>& p, int thickness, int red, int green, int blue);
    static void DrawContour(VTMatrix* image, const std::vector<VTPoint_<int>>& contour);
    // A green dot at every non-zero element of a 16-bit label image.
    static void DrawConnectedLabelMat(VTMatrix* image, VTMatrix* labels);

private:
    VTScalar m_color;
    int m_thickness;
    int m_lineType;
    int m_shift;
};

}  // namespace veltrosan
