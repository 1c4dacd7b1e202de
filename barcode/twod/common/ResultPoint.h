#pragma once

#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "ostrune/ThreadKeptBlocks.h"
#include "ostrune/VTRef.h"

namespace zxing {

// An image point of a result or of a finder/alignment pattern. Blocks are
// kept per thread: the samplers make and drop points by the thousand.
class ResultPoint : public veltrosan::VTObjectBase, public veltrosan::ThreadKeptAllocation<ResultPoint, 32> {
public:
    ResultPoint() = default;
    // Negative coordinates are clamped to 0 unless keepNegative is set.
    ResultPoint(float x, float y, bool keepNegative = false);
    ResultPoint(int x, int y, bool keepNegative = false);
    explicit ResultPoint(const veltrosan::VTPoint_<float>& point, bool keepNegative = false);
    ResultPoint(const ResultPoint& other) = default;
    ResultPoint& operator=(const ResultPoint& other) = default;
    // Copies the coordinates as they are, negative ones included.
    ResultPoint& operator=(const veltrosan::VTPoint_<float>& point);
    ~ResultPoint() override = default;

    virtual float getX() const { return m_x; }
    virtual float getY() const { return m_y; }
    virtual void setX(float x) { m_x = x; }
    virtual void setY(float y) { m_y = y; }

    bool equals(const ResultPoint& other) const { return m_x == other.m_x && m_y == other.m_y; }
    bool operator==(const ResultPoint& other) const { return equals(other); }

    static float distance(float x1, float x2, float y1, float y2);
    static float distance(const ResultPoint& a, const ResultPoint& b);
    static float crossProductZ(const ResultPoint& a, const ResultPoint& b, const ResultPoint& c);
    // Reorders three finder points as (a, b, c) with b the corner between
    // them and a, c in the order a right-handed symbol has them.
    static void orderBestPatterns(std::vector<veltrosan::VTRef<ResultPoint>>& patterns);

protected:
    float m_x = 0.0f;
    float m_y = 0.0f;
};

// Logical right shift of a 32-bit value by shift mod 32.
int URShift(int value, int shift);

}  // namespace zxing
