/*
 * Keeps a quadrilateral as four vertices and four edges, edge i running from vertex i to vertex i
 * + 1, and answers questions about its shape, position and overlap. Either side can be the source:
 * SetVertices rebuilds the edges, while CalcIntersectionsOfEdges cuts the vertices out of moved
 * edges and then rebuilds the edges from them. Area, interior angles and centre are computed on
 * first request and cached behind unset markers, so code that changes the shape must reset them.
 * Most side tests assume clockwise order with y pointing down, which SetVerticesToClockWise can
 * establish for raw points.
 */
#include "ostrune/VTQuad.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "HeronArea.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTHashAlgorithm.h"

namespace veltrosan {

namespace {

int64_t Cross(const VTPoint_<int>& u, const VTPoint_<int>& w)
{
    // Widened before multiplying: 100000 * 100000 would not fit in an int. With y pointing down, a
    // positive result means that w turns clockwise from u.
    return int64_t{u.x} * w.y - int64_t{u.y} * w.x;
}

VTPoint_<int> Minus(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<int>(a.x - b.x, a.y - b.y);
}

}  // namespace

// True only when all four corners turn clockwise by a real amount. For (0,0) (10,0) (10,10) (0,10)
// each cross product is 100. A straight corner or a repeated point gives 0 and so false, as does a
// concave shape.
bool IsPointsClockWise(const VTPoint_<int>* fourPoints)
{
    if (fourPoints == nullptr)
        return false;
    for (int i = 1; i <= 4; ++i) {
        const VTPoint_<int>& r = fourPoints[i - 1];
        const VTPoint_<int>& p = fourPoints[i % 4];
        const VTPoint_<int>& q = fourPoints[(i + 1) % 4];
        if (Cross(Minus(p, r), Minus(q, p)) < 1)
            return false;
    }
    return true;
}

VT_Quad::VT_Quad() : m_isClockwise(1)
{
    MarkGeometryUnset();
}

VT_Quad::VT_Quad(const VTPoint_<int>* fourPoints) : m_isClockwise(1)
{
    SetVertices(fourPoints);
}

VT_Quad::VT_Quad(const VT_LineSegmentEnhanced* fourEdges) : m_isClockwise(1)
{
    for (int i = 0; i < 4; ++i) {
        m_edges[i] = fourEdges[i];
        // Parallel neighbours leave a vertex where its edge starts.
        m_vertices[i] = fourEdges[i].startPoint;
    }
    // The start points copied above are only a fallback: InitQuad replaces each with the crossing
    // of its two edges where there is one.
    InitQuad();
}

// Built from other's members: default edges assigned over after cost every
// copied region and zone twice the work. As CloneQuad, the object's own id
// starts unset.
VT_Quad::VT_Quad(const VT_Quad& other)
    : VTObjectBase(),
      m_vertices{other.m_vertices[0], other.m_vertices[1], other.m_vertices[2], other.m_vertices[3]},
      m_isClockwise(other.m_isClockwise),
      m_edges{other.m_edges[0], other.m_edges[1], other.m_edges[2], other.m_edges[3]},
      m_area(other.m_area),
      m_interiorAngles{other.m_interiorAngles[0], other.m_interiorAngles[1], other.m_interiorAngles[2],
                       other.m_interiorAngles[3]},
      m_centre(other.m_centre)
{
}

VT_Quad::VT_Quad(const VT_Quad& other, VT_Quad_Vertex_Index first) : VTObjectBase()
{
    const int offset = static_cast<int>(first) & 3;
    for (int i = 0; i < 4; ++i) {
        m_vertices[i] = other.m_vertices[(i + offset) % 4];
        m_edges[i] = other.m_edges[(i + offset) % 4];
        m_interiorAngles[i] = other.m_interiorAngles[(i + offset) % 4];
    }
    // The marker for unknown angles sits in slot 0 and was rotated away with the rest: with offset
    // 1 it lands in slot 3. Without this, slot 0 would pass a meaningless value off as a known
    // angle.
    if (other.m_interiorAngles[0] == kUnsetInt)
        m_interiorAngles[0] = kUnsetInt;
    m_area = other.m_area;
    m_centre = other.m_centre;
    m_isClockwise = other.m_isClockwise;
}

VT_Quad& VT_Quad::operator=(const VT_Quad& other)
{
    if (this != &other)
        CloneQuad(other);
    return *this;
}

VT_Quad::~VT_Quad() = default;

// Copies shape and cached results only; the reference count and hash id of this object stay as
// they were.
void VT_Quad::CloneQuad(const VT_Quad& other)
{
    for (int i = 0; i < 4; ++i) {
        m_vertices[i] = other.m_vertices[i];
        m_edges[i] = other.m_edges[i];
        m_interiorAngles[i] = other.m_interiorAngles[i];
    }
    m_centre = other.m_centre;
    m_area = other.m_area;
    m_isClockwise = other.m_isClockwise;
}

// One marker stands for each cached result: slot 0 for all four angles, x for the whole centre.
void VT_Quad::MarkGeometryUnset()
{
    m_area = kUnsetArea;
    m_interiorAngles[0] = kUnsetInt;
    m_centre.x = kUnsetInt;
}

void VT_Quad::SetVertices(const VTPoint_<int>* fourPoints)
{
    for (int i = 0; i < 4; ++i)
        m_vertices[i] = fourPoints[i];
    SetEdges();
    MarkGeometryUnset();
}

void VT_Quad::SetEdges()
{
    // The edges are of their own exact type: their reset is called directly,
    // not through the table, as SetVertices would.
    for (int i = 0; i < 4; ++i) {
        VT_LineSegmentEnhanced& edge = m_edges[i];
        edge.startPoint = m_vertices[i];
        edge.endPoint = m_vertices[(i + 1) % 4];
        edge.VT_LineSegmentEnhanced::Init();
    }
    // The flag is 0 for concave or degenerate shapes too, not just for counter-clockwise ones.
    m_isClockwise = IsPointsClockWise(m_vertices) ? 1 : 0;
}

// Here the edges are the source, so they must be set before the call. The vertices are cut from
// them, and the edges are then shortened or extended to end on those vertices.
void VT_Quad::InitQuad()
{
    CalcIntersectionsOfEdges();
    MarkGeometryUnset();
    Init();
}

// Vertex i becomes the crossing of edge i and the edge before it, both taken as endless lines.
// Edge 0 from (0,-2) to (10,-2) and edge 3 from (-2,10) to (-2,0) give d = -100 and l1 = l2 = -20,
// so x = 200 / -100 = -2 and y = -2: the corner (-2,-2), which lies on neither segment.
void VT_Quad::CalcIntersectionsOfEdges()
{
    auto roundHalfAway = [](double v) { return v > 0 ? static_cast<int>(v + 0.5) : static_cast<int>(v - 0.5); };
    VTPoint_<int> vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i] = m_vertices[i];
        const VT_LineSegmentEnhanced& edge = m_edges[i];
        const VT_LineSegmentEnhanced& previous = m_edges[(i + 3) % 4];
        const int64_t x1 = edge.startPoint.x, y1 = edge.startPoint.y, x2 = edge.endPoint.x, y2 = edge.endPoint.y;
        const int64_t x3 = previous.startPoint.x, y3 = previous.startPoint.y;
        const int64_t x4 = previous.endPoint.x, y4 = previous.endPoint.y;
        const int64_t d = (y1 - y2) * (x4 - x3) - (x2 - x1) * (y3 - y4);
        if (d == 0)
            continue;  // parallel edges: the vertex stays
        const int64_t l1 = y1 * x2 - y2 * x1;
        const int64_t l2 = x4 * y3 - x3 * y4;
        const double x = static_cast<double>((x4 - x3) * l1 - (x2 - x1) * l2) / static_cast<double>(d);
        const double y = static_cast<double>(l2 * (y1 - y2) - l1 * (y3 - y4)) / static_cast<double>(d);
        // Nearly parallel edges can cross very far away; a crossing beyond the range of an int
        // keeps the old vertex, since converting it would be undefined.
        if (std::fabs(x) < 2.0e9 && std::fabs(y) < 2.0e9)
            vertices[i] = VTPoint_<int>(roundHalfAway(x), roundHalfAway(y));
    }
    for (int i = 0; i < 4; ++i)
        m_vertices[i] = vertices[i];
    SetEdges();
}

const int* VT_Quad::GetInteriorAngles() const
{
    if (m_interiorAngles[0] == kUnsetInt) {
        int angles[4];
        for (int i = 0; i < 4; ++i) {
            // a is the change of direction from the previous edge, between -359 and 359. Adding
            // 540 or 180 keeps the value positive before the remainder: 90 gives 450 and so 90,
            // -270 also gives 90, and 0, a straight corner, gives 180.
            const int a = m_edges[i].CalcAngle() % 360 - m_edges[(i + 3) % 4].CalcAngle() % 360;
            angles[i] = ((a > 0 ? 540 : 180) - a) % 360;
        }
        for (int i = 0; i < 4; ++i)
            m_interiorAngles[i] = angles[i];
    }
    return m_interiorAngles;
}

int VT_Quad::GetArea() const
{
    if (m_area != kUnsetArea)
        return m_area;
    // The diagonal from vertex 0 to vertex 2 splits the shape into two triangles, whose areas come
    // from side lengths rounded to whole pixels, so the result is approximate.
    const VT_LineSegmentEnhanced diagonalSegment(m_vertices[0], m_vertices[2]);
    const int diagonal = MathUtils::round(diagonalSegment.GetRealLength());
    int e[4];
    for (int i = 0; i < 4; ++i)
        e[i] = MathUtils::round(m_edges[i].GetRealLength());
    // True when vertices 1 and 3 lie on the same side of the diagonal, as in a concave shape,
    // where the two triangles overlap instead of adding up.
    const bool sameSide =
        diagonalSegment.CalcPointPositionStatus(m_vertices[1], 1) == diagonalSegment.CalcPointPositionStatus(m_vertices[3], 1);
    m_area = heron::QuadrilateralArea(heron::TriangleArea(e[0], e[1], diagonal),
                                      heron::TriangleArea(e[2], e[3], diagonal), sameSide);
    return m_area;
}

bool VT_Quad::IsConvex() const
{
    int64_t crosses[4];
    for (int i = 1; i <= 4; ++i) {
        const VTPoint_<int> d1 = Minus(m_vertices[i % 4], m_vertices[i - 1]);
        const VTPoint_<int> d2 = Minus(m_vertices[(i + 1) % 4], m_vertices[i % 4]);
        if ((d1.x == 0 && d1.y == 0) || (d2.x == 0 && d2.y == 0))
            return false;  // a repeated vertex
        crosses[i - 1] = Cross(d1, d2);
    }
    for (int i = 0; i < 4; ++i) {
        // All turns must share a sign, with 0 counted as positive. A crossed outline such as (0,0)
        // (10,10) (10,0) (0,10) turns both ways and fails.
        if ((crosses[i] >= 0) != (crosses[(i + 1) % 4] >= 0))
            return false;
    }
    return true;
}

// Returns kPositionOutside, kPositionInside, or the index 0 to 3 of the first edge the point lies
// on.
int VT_Quad::CalcPointPositionRelation(const VTPoint_<int>& p, int tolerance) const
{
    for (int i = 0; i < 4; ++i) {
        const int status = m_edges[i].CalcPointPositionStatus(p, tolerance);
        if (status == 3)
            return kPositionOutside;
        if (status == 0) {
            const VTPoint_<int>& a = m_vertices[i];
            const VTPoint_<int>& b = m_vertices[(i + 1) % 4];
            const int64_t dx = int64_t{p.x - a.x} * (p.x - b.x);
            const int64_t dy = int64_t{p.y - a.y} * (p.y - b.y);
            // A positive product means the coordinate lies past both ends. On the edge (0,0) to
            // (10,0), x = 12 gives 12 * 2 = 24, beyond, and x = 5 gives -25, on the edge. With
            // another tolerance the point may sit beside the line, as (5,1) does, so one
            // coordinate strictly between the ends is enough; a vertex itself, with both products
            // 0, then counts as beyond.
            const bool beyond = tolerance == 1 ? (dx > 0 || dy > 0) : (dx >= 0 && dy >= 0);
            return beyond ? kPositionOutside : i;
        }
    }
    return kPositionInside;
}

bool VT_Quad::IsPointInQuadrilateral(const VTPoint_<int>* p) const
{
    return p != nullptr && CalcPointPositionRelation(*p, 1) == kPositionInside;
}

bool VT_Quad::IsOverlapWithOtherQuad(const VT_Quad& other, float expandRatio) const
{
    // Working copies, so that expanding them leaves both originals and their cached results alone.
    VT_Quad self(m_vertices);
    VT_Quad that(other.m_vertices);
    if (std::fabs(expandRatio) > 0.001f) {
        for (VT_Quad* quad : {&self, &that}) {
            const int orientation = static_cast<int>(quad->GetOrientationLength());
            const int vertical = static_cast<int>(quad->GetVerticalLength());
            // A shape 100 long and 40 high with ratio 0.1 moves edges 1 and 3 by 10 and edges 0
            // and 2 by 4, so it becomes 120 by 48. A negative ratio shrinks it.
            quad->ExpandQuad(MathUtils::round(orientation * expandRatio), MathUtils::round(vertical * expandRatio));
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Touching counts as overlap, since a point on an edge is not outside. The tests look at
        // corners and centres, each shape against the other, and stop at the first hit.
        if (self.CalcPointPositionRelation(that.m_vertices[i], 1) != kPositionOutside)
            return true;
    }
    if (self.CalcPointPositionRelation(that.GetCentralPoint(), 1) != kPositionOutside)
        return true;
    if (that.CalcPointPositionRelation(self.GetCentralPoint(), 1) != kPositionOutside)
        return true;
    for (int i = 0; i < 4; ++i) {
        if (that.CalcPointPositionRelation(self.m_vertices[i], 1) != kPositionOutside)
            return true;
    }
    return false;
}

// Moves the edge alone. The vertices and cached results keep their old values until InitQuad
// derives them again, which allows several edges to be moved first.
void VT_Quad::TranslateEdge(VT_Quad_Edge_Index edge, VT_Quad_Edge_Translating_Direction direction, int distance)
{
    if (edge < VQEI_EDGE_0 || edge > VQEI_EDGE_3)
        return;
    const bool inward = direction == VQETD_INWARD;
    // The inner side of a clockwise quadrilateral is on the right of its edges.
    const VT_LS_Translating_Direction segmentDirection =
        (inward == (m_isClockwise != 0)) ? LSTD_RIGHT_NORMAL : LSTD_LEFT_NORMAL;
    m_edges[edge].TranslateBasedOnDirection(segmentDirection, distance);
}

void VT_Quad::GetTranslatedEdge(VT_Quad_Edge_Index edge, VT_Quad_Edge_Translating_Direction direction,
                                int distance, VT_LineSegment& out) const
{
    if (edge < VQEI_EDGE_0 || edge > VQEI_EDGE_3)
        return;
    VT_LineSegmentEnhanced moved(m_edges[edge]);
    moved.TranslateBasedOnDirection(direction == VQETD_INWARD ? LSTD_RIGHT_NORMAL : LSTD_LEFT_NORMAL, distance);
    VTPoint_<int> first = moved.startPoint;
    VTPoint_<int> second = moved.endPoint;
    // Each end is moved to where the shifted line meets the neighbouring edge's line, so the
    // result still spans the gap between both neighbours. The quadrilateral itself does not
    // change.
    moved.CalcIntersectionOfTwoLines(m_edges[(edge + 3) % 4], first, -1, -1, 0.0f);
    moved.CalcIntersectionOfTwoLines(m_edges[(edge + 1) % 4], second, -1, -1, 0.0f);
    out.SetVertices(first, second);
}

void VT_Quad::GetRotatedEdge(VT_Quad_Edge_Index edge, bool positive, VT_LS_Point_Alignment alignment, int distance,
                             VT_LineSegment& out) const
{
    if (edge < VQEI_EDGE_0 || edge > VQEI_EDGE_3)
        return;
    VT_LineSegmentEnhanced turned(m_edges[edge]);
    turned.RotateBasedOnDistance(distance, positive, alignment);
    VTPoint_<int> first = turned.startPoint;
    VTPoint_<int> second = turned.endPoint;
    // The end named by alignment keeps the place the rotation gave it, and only the other is cut
    // with its neighbour. An alignment to neither end cuts both.
    if (alignment != LSPA_START_POINT)
        turned.CalcIntersectionOfTwoLines(m_edges[(edge + 3) % 4], first, -1, -1, 0.0f);
    if (alignment != LSPA_END_POINT)
        turned.CalcIntersectionOfTwoLines(m_edges[(edge + 1) % 4], second, -1, -1, 0.0f);
    out.SetVertices(first, second);
}

void VT_Quad::ExpandQuad(int distance)
{
    ExpandQuad(distance, distance);
}

// Edges 1 and 3 move by a, edges 0 and 2 by b, towards their left, which is outward for a
// clockwise shape; negative distances move them inward. The cached angles are kept because the
// edges are shifted, not turned.
void VT_Quad::ExpandQuad(int a, int b)
{
    for (int i = 0; i < 4; ++i)
        m_edges[i].TranslateBasedOnDirection(LSTD_LEFT_NORMAL, (i % 2 == 0) ? b : a);
    CalcIntersectionsOfEdges();
    m_area = kUnsetArea;
    m_centre.x = kUnsetInt;
}

void VT_Quad::ReorderVertices(VT_Quad_Vertex_Index first)
{
    const int offset = static_cast<int>(first);
    if (offset < 1 || offset > 3)
        return;
    VTPoint_<int> vertices[4];
    int angles[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i] = m_vertices[(i + offset) % 4];
        angles[i] = m_interiorAngles[(i + offset) % 4];
    }
    const bool anglesKnown = m_interiorAngles[0] != kUnsetInt;
    for (int i = 0; i < 4; ++i) {
        m_vertices[i] = vertices[i];
        m_interiorAngles[i] = angles[i];
    }
    // As in the rotating constructor, the unset marker must return to slot 0. Area, centre and
    // direction are kept, as the outline is the same.
    if (!anglesKnown)
        m_interiorAngles[0] = kUnsetInt;
    for (int i = 0; i < 4; ++i)
        m_edges[i].SetVertices(m_vertices[i], m_vertices[(i + 1) % 4]);
}

float VT_Quad::GetOrientationLength() const
{
    return VT_LineSegmentEnhanced(m_edges[3].CalcMiddlePointCoord(), m_edges[1].CalcMiddlePointCoord()).GetRealLength();
}

float VT_Quad::GetVerticalLength() const
{
    return VT_LineSegmentEnhanced(m_edges[0].CalcMiddlePointCoord(), m_edges[2].CalcMiddlePointCoord()).GetRealLength();
}

int VT_Quad::GetOrientationAngle() const
{
    // The axis's angle as a segment would give it, with no segment made.
    return VT_LineSegmentEnhanced::DirectionAngle(m_edges[3].CalcMiddlePointCoord(),
                                                  m_edges[1].CalcMiddlePointCoord()) % 360;
}

void VT_Quad::GetVertices(VTPoint_<int>* out, int count) const
{
    for (int i = 0; out != nullptr && i < count && i < 4; ++i)
        out[i] = m_vertices[i];
}

void VT_Quad::CalcCentralPoint() const
{
    int64_t sumX = 0, sumY = 0;
    for (const VTPoint_<int>& v : m_vertices) {
        sumX += v.x;
        sumY += v.y;
    }
    // The mean of the four corners, which for an irregular shape differs from its centre of
    // gravity.
    m_centre = VTPoint_<int>(MathUtils::round(static_cast<float>(sumX * 0.25)), MathUtils::round(static_cast<float>(sumY * 0.25)));
}

// The reference points into this object, so a later change of shape can alter what it shows; copy
// the point to keep it.
const VTPoint_<int>& VT_Quad::GetCentralPoint() const
{
    if (m_centre.x == kUnsetInt)
        CalcCentralPoint();
    return m_centre;
}

void VT_Quad::CalcPointFromRelativeCoord(float u, float v, VTPoint_<int>& point) const
{
    const VTPoint_<int>* p = m_vertices;
    // u runs from vertex 0 to vertex 1 and v from edge 0 to the opposite edge. In a square with
    // side 100 at the origin, u = 0.25 and v = 0.5 give (25, 50). Values outside 0 to 1 land
    // outside the shape.
    const float x = (p[0].x * (1 - u) + p[1].x * u) * (1 - v) + (p[2].x * u + p[3].x * (1 - u)) * v;
    const float y = (p[0].y * (1 - u) + p[1].y * u) * (1 - v) + (p[2].y * u + p[3].y * (1 - u)) * v;
    point.x = MathUtils::round(x);
    point.y = MathUtils::round(y);
}

std::string VT_Quad::toString() const
{
    // "(x0,y0) (x1,y1) (x2,y2) (x3,y3)"; it keys every region's id, so it is
    // written without printf.
    std::string text;
    // Two numbers of up to 11 characters with brackets and comma make 25 per vertex, plus three
    // spaces between them, so the text never has to grow.
    text.reserve(4 * 25 + 3);
    char number[12];  // the longest int, "-2147483648"
    const auto put = [&text, &number](int value) {
        text.append(number, std::to_chars(number, number + sizeof(number), value).ptr);
    };
    for (int k = 0; k < 4; ++k) {
        text += k > 0 ? " (" : "(";
        put(m_vertices[k].x);
        text += ',';
        put(m_vertices[k].y);
        text += ')';
    }
    return text;
}

void VT_Quad::CalcHashID()
{
    // An id once set is kept, so call this when the vertices are final.
    if (HasHashId())
        return;
    const std::string text = toString();
    const std::string id = VTHashAlgorithm::Generate_BKDRHash(text.data(), static_cast<unsigned>(text.size()));
    if (!id.empty())
        SetHashIdText(id);
}

int VT_Quad::CalcLeftUpPtIndex(const VTPoint_<int>* fourPoints)
{
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        // The smallest x + y wins, and on a tie the lowest index. The sum is widened so that large
        // coordinates cannot overflow.
        if (int64_t{fourPoints[i].x} + fourPoints[i].y < int64_t{fourPoints[best].x} + fourPoints[best].y)
            best = i;
    }
    return best;
}

void VT_Quad::SetVerticesToClockWise(VTPoint_<int>* fourPoints, int firstIndex)
{
    if (fourPoints == nullptr)
        return;
    if (firstIndex == -1)
        firstIndex = CalcLeftUpPtIndex(fourPoints);
    // The old first point just takes the other's slot; the sorting below puts it in its proper
    // place. An index outside 0 to 3, other than -1, leaves the first point as it is.
    if (firstIndex > 0 && firstIndex < 4)
        std::swap(fourPoints[0], fourPoints[firstIndex]);
    VTPoint_<int> w1 = Minus(fourPoints[1], fourPoints[0]);
    VTPoint_<int> w2 = Minus(fourPoints[2], fourPoints[0]);
    const VTPoint_<int> w3 = Minus(fourPoints[3], fourPoints[0]);
    // Sorts the other three points by their direction from the first. This works when they lie
    // within half a turn of each other, as they do around the point with the smallest x + y. For
    // (0,0) (10,10) (10,0) (0,10) the cross product is -100, so the middle two are swapped and the
    // order is complete.
    if (Cross(w1, w2) < 0) {
        std::swap(fourPoints[1], fourPoints[2]);
        std::swap(w1, w2);
    }
    if (Cross(w2, w3) >= 0)
        return;
    // The last point belongs before the third, and here perhaps before the second as well. Calling
    // the sorted points A, B and the last C, the two swaps turn A B C into C B A and then C A B;
    // the second swap alone gives A C B.
    if (Cross(w1, w3) < 0)
        std::swap(fourPoints[1], fourPoints[3]);
    std::swap(fourPoints[2], fourPoints[3]);
}

}  // namespace veltrosan
