#pragma once

#include <string>
#include <vector>

#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {

enum VT_Quad_Vertex_Index : int {
    VQVI_VERTEX_0 = 0,
    VQVI_VERTEX_1 = 1,
    VQVI_VERTEX_2 = 2,
    VQVI_VERTEX_3 = 3,
};

enum VT_Quad_Edge_Index : int {
    VQEI_EDGE_0 = 0,
    VQEI_EDGE_1 = 1,
    VQEI_EDGE_2 = 2,
    VQEI_EDGE_3 = 3,
};

enum VT_Quad_Edge_Translating_Direction : int {
    VQETD_INWARD = 0,
    VQETD_OUTWARD = 1,
};

// True when every turn of the four points is strictly clockwise on the image
// (which also makes them convex).
VT_API bool IsPointsClockWise(const VTPoint_<int>* fourPoints);

// Working quadrilateral: vertices, edges (edge i runs from vertex i to vertex
// i + 1) and cached area, interior angles and centre. Queries fill caches, so
// one quadrilateral is used by one thread at a time.
class VT_API VT_Quad : public VTObjectBase {
public:
    static constexpr int kUnsetArea = -2147483647 - 1;
    static constexpr int kUnsetInt = 2147483647;

    // Position codes of CalcPointPositionRelation: 0-3 on that edge.
    static constexpr int kPositionInside = 4;
    static constexpr int kPositionOutside = 5;

    VT_Quad();
    explicit VT_Quad(const VTPoint_<int>* fourPoints);
    // Vertices from the intersections of consecutive edges.
    explicit VT_Quad(const VT_LineSegmentEnhanced* fourEdges);
    // The hash id is not copied.
    VT_Quad(const VT_Quad& other);
    // Vertex, edge and angle i come from the other's (i + first) mod 4.
    VT_Quad(const VT_Quad& other, VT_Quad_Vertex_Index first);
    // Keeps this quadrilateral's hash id.
    VT_Quad& operator=(const VT_Quad& other);
    ~VT_Quad() override;

    virtual int GetArea() const;
    // Strictly inside: a point on an edge is not.
    virtual bool IsPointInQuadrilateral(const VTPoint_<int>* p) const;
    virtual void Init() {}
    virtual std::string toString() const;
    virtual void CalcIntersectionsOfEdges();

    void SetVertices(const VTPoint_<int>* fourPoints);
    void SetEdges();
    void InitQuad();
    const VTPoint_<int>* GetVertices() const { return m_vertices; }
    const VTPoint_<int>& GetVertex(int index) const { return m_vertices[index]; }
    const VT_LineSegmentEnhanced& GetEdge(int index) const { return m_edges[index]; }
    bool IsClockwise() const { return m_isClockwise != 0; }

    const int* GetInteriorAngles() const;
    bool IsConvex() const;
    // 0-3 on that edge (within tolerance), 4 inside, 5 outside.
    int CalcPointPositionRelation(const VTPoint_<int>& p, int tolerance) const;
    bool IsOverlapWithOtherQuad(const VT_Quad& other, float expandRatio) const;
    void TranslateEdge(VT_Quad_Edge_Index edge, VT_Quad_Edge_Translating_Direction direction, int distance);
    // A copy of edge moved by distance along its right normal (direction 0,
    // inwards on a clockwise quadrilateral) or its left normal, cut by the
    // lines of the two neighbouring edges: out runs from the cut with edge
    // (edge + 3) mod 4 to the cut with edge (edge + 1) mod 4. A parallel
    // neighbour leaves that end where the moved edge's own vertex lies.
    void GetTranslatedEdge(VT_Quad_Edge_Index edge, VT_Quad_Edge_Translating_Direction direction, int distance,
                           VT_LineSegment& out) const;
    // A copy of edge turned by RotateBasedOnDistance(distance, positive,
    // alignment), then cut by the neighbouring edges' lines at its moving
    // ends: the start by edge (edge + 3) mod 4 unless the start was fixed,
    // the end by edge (edge + 1) mod 4 unless the end was fixed. A parallel
    // neighbour leaves that end where the turn put it.
    void GetRotatedEdge(VT_Quad_Edge_Index edge, bool positive, VT_LS_Point_Alignment alignment, int distance,
                        VT_LineSegment& out) const;
    void ExpandQuad(int distance);
    // Edges 1 and 3 move by a, edges 0 and 2 by b.
    void ExpandQuad(int a, int b);
    void ReorderVertices(VT_Quad_Vertex_Index first);
    float GetOrientationLength() const;
    float GetVerticalLength() const;
    // Direction (0 to 359) from the middle of edge 3 to the middle of edge 1.
    int GetOrientationAngle() const;
    // Copies up to four vertices.
    void GetVertices(VTPoint_<int>* out, int count) const;
    void CalcCentralPoint() const;
    const VTPoint_<int>& GetCentralPoint() const;
    // The point at relative coordinates (u, v): u runs from vertex 0 to vertex 1
    // (and 3 to 2), v from vertex 0 to vertex 3 (and 1 to 2). Coordinates are
    // rounded half away from zero.
    void CalcPointFromRelativeCoord(float u, float v, VTPoint_<int>& point) const;
    void CalcHashID();
    // Appends the pixels covered by the quadrilateral on a grid reduced by
    // 2^shift; width or height -1 is no bound. Returns the longest span.
    int GetAllPixels(std::vector<VTPoint_<int>>& out, VT_Pixelate_Mode mode, int shift, int width,
                     int height) const;

    // Index of the vertex with the smallest x + y (the first on ties).
    static int CalcLeftUpPtIndex(const VTPoint_<int>* fourPoints);
    // Reorders four points clockwise starting from firstIndex (-1: the upper left).
    static void SetVerticesToClockWise(VTPoint_<int>* fourPoints, int firstIndex);

protected:
    void CloneQuad(const VT_Quad& other);
    void MarkGeometryUnset();

    VTPoint_<int> m_vertices[4];
    int m_isClockwise;
    VT_LineSegmentEnhanced m_edges[4];
    mutable int m_area;
    mutable int m_interiorAngles[4];
    mutable VTPoint_<int> m_centre;
};

}  // namespace veltrosan
