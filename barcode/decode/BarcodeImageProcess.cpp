/*
 * Prepares a located zone for its reader and turns a decoded result back into an area to clear.
 * CropBarcodeRegion pads the zone's bounding box by a margin that depends on its type, decides
 * through needsRotation whether to cut it upright or turn it, and records each step in one operate
 * matrix. That matrix then carries the zone's inner records into the crop through
 * TransferCodeAreaInnerPts, so the order in which scale, shift, enlargement and rotation are added
 * has to match the order in which the pixels are changed. The zone's vertices are read but not
 * moved. IsDuplicatedCodeArea and GetSuccessResultClearRange stand apart and share only small
 * helpers with the crop.
 */
#include "decode/BarcodeImageProcess.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTQuad.h"
#include "ostrune/VTRect.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr const char* kCropName = "CropBarcodeRegion";

// An int point is mapped as ints (truncated once), a float one as floats.
template <typename P>
P mapped(const P& p, const VTMatrix* m)
{
    P out = p;
    VTTransform::CalOperatePt(p, out, m);
    return out;
}

float length(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    // Widened to double before subtracting, so that far apart int coordinates cannot overflow.
    return static_cast<float>(std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y));
}

// A truncated value, or the smallest int when it has no int form.
int truncatedOrMin(double v)
{
    // Written as a negated test so that NaN, which fails both comparisons, also gives INT_MIN. The
    // bounds lie one beyond the int range because the cast truncates: -2147483648.9 still becomes
    // -2147483648.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(v);
}

// A zone that may be either linear or DataBar counts as linear only until its DataBar kind is
// classified; from then on it gets the fixed margin and the stacked codes' turning rule instead.
bool isLinearLike(int type, bool dataBarClassified)
{
    return type == LBF_ONED || type == LBF_POSTALCODE || (type == (LBF_ONED | LBF_GS1_DATABAR) && !dataBarClassified);
}

// The margin a crop keeps around the zone's bounding box, in the zone's
// own image (r: how many times larger image is than that one).
int defaultMargin(const KJQ_CodeArea& area, const VTRect_<int>& box, int r)
{
    const int type = area.formatContainer.locatedType;
    const bool classified = area.dataBarInfo.isClassified;
    if (isLinearLike(type, classified)) {
        // An eighth of the shorter side, held between 5 and 32. With r = 2 a box 400 pixels high
        // counts as 200 and gives 25; a side of 24 gives 5 and one of 600 at r = 1 gives 32.
        const int shorter = MathUtils::round(static_cast<float>(std::min(box.width, box.height)) / r);
        return std::max(5, std::min(32, shorter / 8));
    }
    if (type == (LBF_ONED | LBF_GS1_DATABAR))
        return 10;
    if (type == LBF_PDF417)
        return 15;
    // At least 10 pixels, or one whole module when modules are larger than that.
    if (type == LBF_QR_CODE || type == LBF_MAXICODE)
        return area.moduleSize > 10 ? static_cast<int>(area.moduleSize) : 10;
    if (type == LBF_DOTCODE)
        return area.moduleSize > 0 ? static_cast<int>(area.moduleSize) + 10 : 10;
    return 10;
}

// A tilt that moves a zone's far side by less than this has not been told
// from the error of its whole-pixel corners.
constexpr double kMeasurableTiltPixels = 2.5;

// Whether a zone standing upright is tilted by no more than its corners can
// measure.
bool tiltBelowCornerError(const KJQ_CodeArea& area)
{
    // No tilt moves the far side by nothing: no trigonometry is needed.
    if (area.angle == 0)
        return true;
    const double radians = area.angle * (CV_PI / 180.0);
    // The tilt is judged by how far it moves the far side, not by its degrees: at 2 degrees a zone
    // 60 long shifts by about 2.1 pixels and stays, one 100 long shifts by about 3.5 and is
    // turned. The cosine test keeps upside-down zones, whose sine is small as well, from passing
    // as upright.
    return std::cos(radians) > 0 &&
           area.GetOrientationLength() * std::fabs(std::sin(radians)) < kMeasurableTiltPixels;
}

// Whether the crop turns the zone upright: any tilt beyond 3 degrees off an
// axis, and square codes and stacked codes by their own rules. A square
// code's tilt its corners cannot measure stays: turning small modules by it
// blurs them more than the tilt harms its reader.
bool needsRotation(const KJQ_CodeArea& area)
{
    const long long theta = area.angle;
    const long long magnitude = theta < 0 ? -theta : theta;
    const int type = area.formatContainer.locatedType;
    const bool square = type == LBF_DATAMATRIX || type == LBF_QR_CODE || type == LBF_MICRO_QR;
    // An Aztec zone is square as well, though it keeps the stacked codes' turns.
    if ((square || type == LBF_AZTEC) && tiltBelowCornerError(area))
        return false;
    // Angles near 0, 180 and 360 count as level in either sign, so an upside-down linear zone is
    // cropped as it stands.
    const bool nearAxis = (theta >= -3 && theta <= 3) || (magnitude >= 177 && magnitude <= 183) || magnitude > 356;
    if (!nearAxis)
        return true;
    // A square code that gets this far has a tilt its corners can measure, or stands upside down,
    // so even 2 or 180 degrees is turned.
    if (square && theta != 0 && theta >= -359 && theta <= 359)
        return true;
    const bool stacked = type == LBF_PDF417 || type == LBF_MICRO_PDF417 || type == LBF_AZTEC ||
                         ((type & LBF_GS1_DATABAR) && area.dataBarInfo.isClassified);
    return stacked && theta >= 1 && theta <= 359;
}

// Rows of a linear or composite-part zone come from the zone itself, not
// from the rotated box.
bool keepsZoneRows(const KJQ_CodeArea& area)
{
    const int type = area.formatContainer.locatedType;
    return isLinearLike(type, area.dataBarInfo.isClassified) || type == LBF_GS1_DATABAR ||
           (type == LBF_MICRO_PDF417 && area.isCompositeComponent);
}

// Enlarges the pixels and adds the same factor to the operate matrix. The two must stay together,
// or points mapped later would miss the enlarged image.
void upscaleInPlace(VTMatrix* image, VTMatrix* m, int upscale)
{
    VTMatrix larger;
    VTTransform::Scale(image, &larger, upscale, upscale, 0);
    *image = larger;
    VTTransform::AddScaleTimeToOperateMat(m, upscale, upscale);
}

// Moves the finder patterns and their timing lines into the crop. Positions go through the matrix,
// module sizes are multiplied by s.
void transferQR(KJQ_CodeArea& area, const VTMatrix* t, int s)
{
    for (int k = 0; k < 4; ++k) {
        QRLocationPattern& pattern = area.qrFinderPatterns[k];
        // A pattern without a module size was not found; skipping it also leaves its two timing
        // lines untouched.
        if (pattern.moduleSize <= 0)
            continue;
        const VTPoint_<float> centre = mapped(VTPoint_<float>(pattern.centerX, pattern.centerY), t);
        pattern.centerX = centre.x;
        pattern.centerY = centre.y;
        pattern.moduleSize *= s;
        for (VTPoint_<int>& corner : pattern.vertices) {
            const VTPoint_<float> p = mapped(VTPoint_<float>(static_cast<float>(corner.x), static_cast<float>(corner.y)), t);
            corner = VTPoint_<int>(static_cast<int>(p.x), static_cast<int>(p.y));
        }
        for (int j = 2 * k; j < 2 * k + 2; ++j) {
            QRTimingPatternInfo& line = area.qrTimingPatterns[j];
            if (line.score < 0)
                continue;
            line.startPoint = mapped(line.startPoint, t);
            line.endPoint = mapped(line.endPoint, t);
            line.moduleSize *= s;
        }
    }
}

void transferMaxiCode(KJQ_CodeArea& area, const VTMatrix* t, int s, const VTMatrix* image)
{
    MaxiCodeInfo& maxi = area.maxiCodeInfo;
    // point2 keeps the position from before the mapping, so it must be taken before point1 is
    // overwritten.
    maxi.point2 = maxi.point1;
    maxi.scale = s;
    maxi.point1 = mapped(maxi.point1, t);
    maxi.size *= s;
    VTTransform::CalOperatePts(area.GetVertices(), maxi.corners, 4, t);
    // The transform from the zone's unscaled coordinates: T x S(1/s).
    VTRef<VTMatrix> kept = t->CloneRef();
    // Scaling can only be multiplied on the left, so the factor on the right is reached by way of
    // the inverse: S(s) times the inverse of T, inverted again, is T x S(1/s). With s = 2 the
    // result sends (200, 80) where T sends (100, 40). It works on a clone because the caller goes
    // on using T.
    if (s != 1) {
        kept->Invert();
        VTTransform::AddScaleTimeToOperateMat(kept.get(), s, s);
        kept->Invert();
    }
    maxi.transform = kept;
    area.maxiCodeSourceImage = image;
}

void transferPDF417(KJQ_CodeArea& area, const VTMatrix* t)
{
    Pdf417LocationInfo& pdf = area.pdf417Info;
    // Pairs each indicator line with the field that holds its length, so both sides run through
    // the same steps. Despite their names, the two width fields receive line lengths here.
    struct Indicator {
        bool present;
        VTPoint_<int>* line;
        float* length;
    } const indicators[] = {{pdf.hasStartPattern, pdf.startLine, &pdf.minCodewordWidth},
                            {pdf.hasStopPattern, pdf.stopLine, &pdf.maxCodewordWidth}};
    for (const Indicator& indicator : indicators) {
        if (indicator.present) {
            indicator.line[0] = mapped(indicator.line[0], t);
            indicator.line[1] = mapped(indicator.line[1], t);
        }
        if (*indicator.length > 0)
            *indicator.length = length(indicator.line[0], indicator.line[1]);
    }
    // Restores min <= max after the new lengths are in; from here on the smaller value may belong
    // to the stop line.
    if (pdf.minCodewordWidth > pdf.maxCodewordWidth)
        std::swap(pdf.minCodewordWidth, pdf.maxCodewordWidth);
}

void transferAztec(KJQ_CodeArea& area, const VTMatrix* t)
{
    // The centre is cut to whole pixels before and after the mapping, so the float fields hold
    // whole numbers afterwards.
    const VTPoint_<int> centre = mapped(
        VTPoint_<int>(static_cast<int>(area.aztecCentre[0]), static_cast<int>(area.aztecCentre[1])), t);
    area.aztecCentre[0] = static_cast<float>(centre.x);
    area.aztecCentre[1] = static_cast<float>(centre.y);
    for (VTPoint_<int>& corner : area.aztecCorners)
        corner = mapped(corner, t);
}

// The rotated region that holds the scaled box (l, t)-(r, b); x0, y0: where
// the rotated piece k was cut from.
VTRect_<int> keptRectangle(int cols, int rows, const VTMatrix& k, int theta, int x0, int y0, int l, int t, int r,
                           int b)
{
    // Builds the map from the rotated canvas back to the scaled image, then inverts it to carry
    // the box corners onto the canvas. The shifts make the two centres meet: for a canvas 200 wide
    // and a piece 120 wide cut at x0 = 30 the shift is 30 - 40 = -10, which takes the canvas
    // centre 100 to 90, the middle of the piece. The bounds returned may start below 0; the caller
    // clamps them.
    VTRef<VTMatrix> g = VTTransform::GetRotationMatrix(VTPoint_<float>(cols / 2.0f, rows / 2.0f), -theta, 1.0);
    g->GetMat().at<double>(0, 2) += x0 - (cols - k.cols()) * 0.5;
    g->GetMat().at<double>(1, 2) += y0 - (rows - k.rows()) * 0.5;
    VTRef<VTMatrix> inverse = VTTransform::GetRotateInvertedMatrix(g.get());
    const VTPoint_<int> corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    VTPoint_<int> moved[4];
    VTTransform::CalOperatePts(corners, moved, 4, inverse.get());
    return VTRect_<int>(moved, 4);
}

}  // namespace

bool BarcodeImageProcess::IsDuplicatedCodeArea(KJQ_CodeArea& a, KJQ_CodeArea& b, int dx, int dy, bool* same,
                                               bool anyType)
{
    if (!anyType && a.formatContainer.locatedType != b.formatContainer.locatedType)
        return false;
    // Marks the vertices of b already taken, so that two vertices of a cannot pair with the same
    // one.
    bool paired[4] = {false, false, false, false};
    long long offsets = 0;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& p = a.GetVertex(i);
        int match = -1;
        for (int j = 0; j < 4 && match < 0; ++j) {
            const VTPoint_<int>& q = b.GetVertex(j);
            // The limits are exclusive: with dx = 5 a difference of 4 pairs and one of 5 does not.
            if (!paired[j] && std::abs(p.x - q.x) < dx && std::abs(p.y - q.y) < dy)
                match = j;
        }
        if (match < 0)
            return false;
        paired[match] = true;
        offsets += std::abs(p.x - b.GetVertex(match).x) + std::abs(p.y - b.GetVertex(match).y);
    }
    // Written only when all four vertices pair; on a false return the caller's value is left as it
    // was.
    if (same)
        *same = offsets == 0;
    return true;
}

void BarcodeImageProcess::TransferCodeAreaInnerPts(KJQ_CodeArea& area, const VTMatrix* transform, int scale,
                                                   const VTMatrix* image)
{
    // The mapping helpers need a 3x3 matrix of doubles; with anything else the records stay
    // unchanged and no error is reported.
    if (!transform || transform->rows() != 3 || transform->cols() != 3 || transform->type() != CV_64FC1)
        return;
    // Types without a case here, such as DataMatrix, have no inner records to move.
    switch (area.formatContainer.locatedType) {
    case LBF_QR_CODE:
    case LBF_MICRO_QR:
        transferQR(area, transform, scale);
        break;
    case LBF_MAXICODE:
        transferMaxiCode(area, transform, scale, image);
        break;
    case LBF_PDF417:
        transferPDF417(area, transform);
        break;
    case LBF_AZTEC:
        transferAztec(area, transform);
        break;
    default:
        break;
    }
}

bool BarcodeImageProcess::CropBarcodeRegion(const VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* dst,
                                            int margin, int borderValue, VTMatrix* operateMatrix,
                                            VTRef<VTMatrix>* mask, int upscale, bool keepInnerPts,
                                            bool shareUpright)
{
    VTLog& log = VTLog::m_instance;
    // Timed only for the end log line: every zone and attempt is cropped.
    const bool timing = AllowLogging(1, kLogModeText);
    const auto start = timing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    log.WriteFuncStartLog(1, kCropName);
    // Each return goes through this, so that the start log line gets its matching end line.
    const auto finish = [&](bool done) {
        const auto elapsed =
            timing ? std::chrono::steady_clock::now() - start : std::chrono::steady_clock::duration::zero();
        log.WriteFuncEndLog(1, kCropName,
                            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
        return done;
    };
    if (AllowLogging(9, kLogModeText)) {
        log.WriteTextLog(9, "codeArea: %s", area.toString().c_str());
        log.WriteTextLog(9, "codeArea angle %d", area.angle);
    }
    if (!image || image->empty() || !dst)
        return finish(false);

    int r = 1;
    // Margins are meant in pixels of the image the zone was located in. If that was 1000 wide and
    // this image is 2000, r is 2 and a margin of 25 becomes 50, whether it was passed in or chosen
    // by type.
    if (area.locatedImage && area.locatedImage->cols() > 0)
        r = std::max(1, MathUtils::round(static_cast<float>(image->cols()) / area.locatedImage->cols()));
    const VTRect_<int> box(area.GetVertices(), 4);
    const int m = (margin >= 0 ? margin : defaultMargin(area, box, r)) * r;

    VTRef<VTMatrix> local;
    VTMatrix* M = operateMatrix;
    // The matrix is needed even when the caller wants none, because the rotated rows and the inner
    // records are computed from it.
    if (!M) {
        local = VTTransform::GetIdentityMatrix();
        M = local.get();
    }
    const int s = scale;
    // Added before any shift, since the box edges below are already multiplied by s.
    if (s != 1)
        VTTransform::AddScaleTimeToOperateMat(M, s, s);
    const int W = image->cols();
    const int H = image->rows();
    int L = std::max(box.x - m, 0) * s;
    int T = std::max(box.y - m, 0) * s;
    int R = std::min(box.x + box.width - 1 + m, W) * s;
    int B = std::min(box.y + box.height - 1 + m, H) * s;

    if (!needsRotation(area)) {
        dst->SetToPart(*image, VTRect_<int>(L, T, R - L, B - T), !shareUpright || upscale > 1);
        VTTransform::AddShiftToOperateMat(M, L, T);
        if (upscale > 1)
            upscaleInPlace(dst, M, upscale);
    } else {
        // The piece is cut wider than the box by a 32nd of its shorter side, 10 pixels for a box
        // of 320 x 640. L, T, R and B keep the box itself, which is what the kept rectangle is
        // measured from.
        const int e = std::min(B - T, R - L) / 32;
        int x0 = std::max(L - e, 0);
        int y0 = std::max(T - e, 0);
        const int x1 = std::min(R + e, W - 1);
        const int y1 = std::min(B + e, H - 1);
        VTMatrix piece(*image, VTRect_<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1), true);
        VTTransform::AddShiftToOperateMat(M, x0, y0);
        if (upscale > 1) {
            upscaleInPlace(&piece, M, upscale);
            // The box and the piece's origin have to follow the enlargement, because keptRectangle
            // compares them with the size of the enlarged piece.
            L *= upscale;
            T *= upscale;
            R *= upscale;
            B *= upscale;
            x0 *= upscale;
            y0 *= upscale;
        }
        VTMatrix rotation;
        // A binary piece is turned with border value 0 and without a mask; borderValue and mask
        // count for grey pieces only.
        const bool binary = piece.IsBinaryImage();
        // Only the kept rectangle of the rotated piece is made.
        VTRect_<int> q;
        // Called by RotatePart with the canvas size and the turn. The turn joins M first, so that
        // M maps the zone's vertices onto the same canvas that q is measured on. q is captured by
        // reference because its origin is needed again after the rotation.
        const auto kept = [&](int cols, int rows, const VTMatrix& turn) {
            VTTransform::AddRotateMatToOperateMat(M, &turn);
            q = keptRectangle(cols, rows, piece, area.angle, x0, y0, L, T, R, B);
            if (keepsZoneRows(area)) {
                VTPoint_<int> vertices[4];
                VTTransform::CalOperatePts(area.GetVertices(), vertices, 4, M);
                const VTRect_<int> zoneRows(vertices, 4);
                q.y = zoneRows.y;
                q.height = zoneRows.height;
                // Five more rows above and below for a MicroPDF417 part: rows 40 to 60 become 35
                // to 65.
                if (area.formatContainer.locatedType == LBF_MICRO_PDF417) {
                    q.y = std::max(q.y - 5, 0);
                    q.height += 10;
                }
            }
            q.x = std::max(q.x, 0);
            q.y = std::max(q.y, 0);
            return q;
        };
        if (!VTTransform::RotatePart(&piece, dst, area.angle, binary ? 0 : 1, &rotation, binary ? 0 : borderValue,
                                     binary ? nullptr : mask, kept)) {
            if (rotation.rows() == 2 && rotation.cols() == 3)
                VTTransform::AddRotateMatToOperateMat(M, &rotation);
            return finish(false);
        }
        // Comes last: until here M led to the whole rotated canvas, and this moves its origin to
        // the kept rectangle.
        VTTransform::AddShiftToOperateMat(M, q.x, q.y);
    }
    // Overwrites the zone's records with crop coordinates while its vertices stay, so cropping the
    // same zone twice without keepInnerPts would map the records twice.
    if (!keepInnerPts)
        TransferCodeAreaInnerPts(area, M, scale, image);
    return finish(true);
}

void BarcodeImageProcess::GetSuccessResultClearRange(VTRef<zxing::Result>& result, VTPoint_<int>* quad, float scale,
                                                     int offsetX, int offsetY, int width, int height)
{
    if (!result || !quad || result->getResultPoints().size() < 4)
        return;
    const zxing::Result::Points& points = result->getResultPoints();
    for (int i = 0; i < 4; ++i) {
        const zxing::ResultPoint& p = *points[static_cast<std::size_t>(i)];
        // The point is truncated before the offset is taken off and again after the division:
        // 105.9 with offset 5 and scale 2 gives 105, 100 and then 50.
        quad[i].x = truncatedOrMin((static_cast<double>(truncatedOrMin(p.getX())) - offsetX) / scale);
        quad[i].y = truncatedOrMin((static_cast<double>(truncatedOrMin(p.getY())) - offsetY) / scale);
    }
    // A corner with no int form is only clamped: growing the quadrilateral
    // around it means nothing.
    const bool representable = std::none_of(quad, quad + 4, [](const VTPoint_<int>& p) {
        return p.x == INT_MIN || p.y == INT_MIN;
    });
    if ((result->getBarcodeFormat() & BF_ONED) == 0 && representable) {
        VT_Quad grown(quad);
        float shortest = length(quad[0], quad[1]);
        for (int k = 1; k < 4; ++k)
            shortest = std::min(shortest, length(quad[k], quad[(k + 1) % 4]));
        // A sixteenth of the shortest side, held between 3 and 5: sides under 64 give 3, 64 gives
        // 4, 80 and more give 5.
        grown.ExpandQuad(std::max(3, std::min(5, static_cast<int>(shortest) / 16)));
        grown.GetVertices(quad, 4);
    }
    // Clamped after growing, because growing can push corners out of the image. A corner at
    // INT_MIN ends at 0.
    for (int i = 0; i < 4; ++i) {
        quad[i].x = std::max(0, std::min(quad[i].x, width - 1));
        quad[i].y = std::max(0, std::min(quad[i].y, height - 1));
    }
}

}  // namespace kjq
}  // namespace veltrosan
