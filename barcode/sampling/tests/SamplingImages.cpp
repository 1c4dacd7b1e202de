/*
 * Produces the test images for the sampler tests, together with the exact truth about them. The
 * Make functions run a generator twice, once for a dump of the modules and once for a picture, and
 * pass both to Finish. Finish has ImageMagick degrade the picture, reads it back, turns large
 * angles upright, binarizes it and records the same geometry as matrices. From that record
 * modulePoint maps module coordinates to pixels, and zone builds the located area a real finder
 * search would supply. A failing tool or unreadable image yields a default SymbolImage, which
 * callers detect with ok().
 */
#include <algorithm>
#include "SamplingImages.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/VT_ImageProcess.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"

namespace samplingtest {

namespace {

// The directory object is static, so it is made on first use and lasts until the process ends; the
// returned reference stays valid that long. The Make functions test the path for being empty
// before they write.
const std::string& TempDirectory()
{
    static const symboltools::ScratchDir dir(testing::TempDir(), "sampling");
    return dir.path;
}

std::string NextFile(const std::string& stem)
{
    // One counter serves all stems, so no two files of a run share a name, as in qrencode1.png,
    // degraded2.png.
    static int counter = 0;
    return TempDirectory() + "/" + stem + std::to_string(++counter) + ".png";
}

// Barrel distortion as ImageMagick defines it (destination to source):
// src = c + (dst - c) * (a r^3 + b r^2 + k r + d), r = |dst - c| / (min(w, h) / 2).
cv::Point2d BarrelSource(const cv::Point2d& dst, double k, const cv::Size& size)
{
    const cv::Point2d c(size.width / 2.0, size.height / 2.0);
    const double norm = std::min(size.width, size.height) / 2.0;
    const cv::Point2d v = dst - c;
    const double r = std::sqrt(v.dot(v)) / norm;
    // With a = b = 0 and d = 1 - k the factor is 1 at r = 1, so points at half the shorter side
    // stay put. For k = 0.1 the factor is 0.9 at the centre and 1.1 at r = 2.
    return c + v * (k * r + 1.0 - k);
}

cv::Point2d BarrelForward(const cv::Point2d& src, double k, const cv::Size& size)
{
    cv::Point2d dst = src;
    // The barrel formula runs from destination to source, so the forward direction is found by
    // iteration: each step adds the error still left, and it settles where BarrelSource(dst)
    // equals src. The count is fixed and there is no test for convergence, which suits mild values
    // of k.
    for (int i = 0; i < 50; ++i)
        dst += src - BarrelSource(dst, k, size);
    return dst;
}

cv::Point2d Apply(const cv::Mat& h, const cv::Point2d& p)
{
    // The third row gives the divisor of a projective map; for the affine matrices it is 1.
    const double w = h.at<double>(2, 0) * p.x + h.at<double>(2, 1) * p.y + h.at<double>(2, 2);
    return cv::Point2d((h.at<double>(0, 0) * p.x + h.at<double>(0, 1) * p.y + h.at<double>(0, 2)) / w,
                       (h.at<double>(1, 0) * p.x + h.at<double>(1, 1) * p.y + h.at<double>(1, 2)) / w);
}

// Collects the parameters of one run of Finish until they are packed into the symbol's transform.
struct Geometry {
    cv::Mat perspective = cv::Mat::eye(3, 3, CV_64F);
    double barrel = 0.0;
    cv::Size size;         // before rotation
    double degrees = 0.0;
    cv::Size turnedSize;   // after rotation
};

// Degrades the PNG in place of a new file and records the geometry.
SymbolImage Finish(const std::string& source, veltrosan::VTRef<zxing::BitMatrix> modules, int pixelsPerModule,
                   const Degradation& d)
{
    SymbolImage symbol;
    cv::Mat plain = cv::imread(source, cv::IMREAD_GRAYSCALE);
    if (plain.empty() || !modules)
        return symbol;
    if (d.mirror) {
        // The picture is flopped by the command below, so the expected modules must be mirrored as
        // well: column 0 of a 21-module grid becomes column 20.
        auto mirrored = veltrosan::MakeRef<zxing::BitMatrix>(modules->getWidth(), modules->getHeight());
        const int w = static_cast<int>(modules->getWidth());
        for (int y = 0; y < static_cast<int>(modules->getHeight()); ++y)
            for (int x = 0; x < w; ++x)
                if (modules->get(x, y))
                    mirrored->set(w - 1 - x, y);
        modules = mirrored;
    }
    symbol.modules = modules;
    symbol.dimension = static_cast<int>(modules->getWidth());
    // dimensionY is set for non-square symbols alone, and zone falls back to dimension otherwise.
    if (modules->getHeight() != modules->getWidth())
        symbol.dimensionY = static_cast<int>(modules->getHeight());
    symbol.pixelsPerModule = pixelsPerModule;
    symbol.margin = 4 * pixelsPerModule;

    Geometry g;
    // Must equal the size after -border, because the perspective corners and the barrel's centre
    // and radius are computed from it.
    g.size = cv::Size(plain.cols + 2 * symbol.margin, plain.rows + 2 * symbol.margin);
    std::ostringstream cmd;
    // ImageMagick applies the operators in the order written, and the matrices below repeat that
    // order. Moving one step here without the other makes modulePoint wrong.
    cmd << "convert " << symboltools::shellQuote(source) << (d.mirror ? " -flop" : "")
        << " -colorspace Gray -bordercolor white -border "
        << symbol.margin << " -virtual-pixel white";
    if (d.perspective > 0.0 || d.keystone > 0.0) {
        const double w = g.size.width, h = g.size.height, p = d.perspective, k = 0.5 * d.keystone;
        const cv::Point2f from[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
        // The corners move inwards by unequal amounts. For w = h = 100 and p = 0.2 they go to (20,
        // 6), (92, 20), (86, 96) and (2, 82). Keystone moves the left edge alone: 0.2 without
        // perspective shortens it from 100 to 80.
        const cv::Point2f to[4] = {{float(p * w), float(0.3 * p * h + k * h)},
                                   {float(w - 0.4 * p * w), float(p * h)},
                                   {float(w - 0.7 * p * w), float(h - 0.2 * p * h)},
                                   {float(0.1 * p * w), float(h - 0.9 * p * h - k * h)}};
        // OpenCV gets the same four pairs as the command, so its matrix describes the distortion
        // that ImageMagick performs.
        g.perspective = cv::getPerspectiveTransform(from, to);
        cmd << " -distort Perspective '";
        for (int k = 0; k < 4; ++k)
            cmd << from[k].x << "," << from[k].y << " " << to[k].x << "," << to[k].y << " ";
        cmd << "'";
    }
    if (d.barrel != 0.0) {
        g.barrel = d.barrel;
        cmd << " -distort Barrel '0 0 " << d.barrel << "'";
    }
    if (d.degrees != 0.0)
        cmd << " -background white -rotate " << d.degrees << " +repage";
    // Blur and noise come after the geometry and move no module, so they leave no trace in the
    // transform. The fixed seed keeps the noise the same from run to run.
    if (d.blur)
        cmd << " -blur 0x1";
    if (d.noise)
        cmd << " -seed 7 -attenuate 0.6 +noise Gaussian";
    symbol.file = NextFile("degraded");
    cmd << " " << symboltools::shellQuote(symbol.file);
    bool ok = false;
    symboltools::run(cmd.str(), &ok);
    if (!ok)
        return SymbolImage();
    cv::Mat grey = cv::imread(symbol.file, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return SymbolImage();
    g.degrees = d.degrees;
    // The tilt left in the image handed to the sampler. It is zero where the block further down
    // turns the image back, so both conditions must stay the same.
    const double rad = std::fabs(d.degrees) >= 30.0 && !d.keepTurn ? 0.0 : d.degrees * CV_PI / 180.0;
    // At 17 degrees this is 0.956, which makes a run across a module about 1.05 modules long.
    symbol.runFactor = std::max(std::fabs(std::cos(rad)), std::fabs(std::sin(rad)));
    // Read from the finished file rather than computed, so the matrices follow whatever canvas
    // size ImageMagick rounded to.
    g.turnedSize = grey.size();

    // Source pixel edges -> bordered -> perspective -> barrel -> rotation.
    const double a = g.degrees * CV_PI / 180.0;
    // With y pointing down this turns clockwise for positive angles, as -rotate does: at 90
    // degrees (1, 0) goes to (0, 1).
    cv::Mat rotation = (cv::Mat_<double>(3, 3) << std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1);
    const cv::Point2d c(g.size.width / 2.0, g.size.height / 2.0);
    const cv::Point2d c2(g.turnedSize.width / 2.0, g.turnedSize.height / 2.0);
    cv::Mat shiftIn = (cv::Mat_<double>(3, 3) << 1, 0, -c.x, 0, 1, -c.y, 0, 0, 1);
    cv::Mat shiftOut = (cv::Mat_<double>(3, 3) << 1, 0, c2.x, 0, 1, c2.y, 0, 0, 1);
    cv::Mat border = (cv::Mat_<double>(3, 3) << 1, 0, symbol.margin, 0, 1, symbol.margin, 0, 0, 1);
    symbol.transform = g.perspective * border;  // before the barrel
    // Read from right to left: move the centre to the origin, rotate, then move to the centre of
    // the enlarged canvas.
    cv::Mat turn = shiftOut * rotation * shiftIn;
    // The barrel is not projective: modulePoint applies it between the two.
    symbol.transform.push_back(turn);  // rows 3..5 hold the turn
    // Row 6 keeps the barrel strength and the size before rotation. The transform thus has seven
    // rows of three, a layout that modulePoint, CutQuietZone and the turn back rely on.
    const cv::Mat extra = (cv::Mat_<double>(1, 3) << g.barrel, g.size.width, g.size.height);
    symbol.transform.push_back(extra);

    // The decode driver hands a sampler zones turned upright (the finder
    // search expects the top-left pattern near the top-left corner): turn
    // large angles back as it does, quarter turns without interpolation.
    if (std::fabs(d.degrees) >= 30.0 && !d.keepTurn) {
        const double back = -a;
        const bool quarter = std::fmod(std::fabs(d.degrees), 90.0) == 0.0;
        const double cb = std::cos(back), sb = std::sin(back);
        const double w = grey.cols, h = grey.rows;
        // The box that encloses the turned image. For a quarter turn width and height swap, and
        // rounding removes the tiny remainder of the cosine.
        const cv::Size canvas(static_cast<int>(std::lround(std::fabs(cb) * w + std::fabs(sb) * h)),
                              static_cast<int>(std::lround(std::fabs(sb) * w + std::fabs(cb) * h)));
        cv::Mat r = (cv::Mat_<double>(3, 3) << cb, -sb, 0, sb, cb, 0, 0, 0, 1);
        cv::Mat in = (cv::Mat_<double>(3, 3) << 1, 0, -w / 2.0, 0, 1, -h / 2.0, 0, 0, 1);
        cv::Mat out = (cv::Mat_<double>(3, 3) << 1, 0, canvas.width / 2.0, 0, 1, canvas.height / 2.0, 0, 0, 1);
        const cv::Mat edges = out * r * in;
        // The matrices here count from pixel edges while warpAffine counts from pixel centres, so
        // the map is wrapped in a half-pixel shift. Turned by 180 degrees, column x then goes to w
        // - 1 - x; without the shift it would go to w - x, one pixel off.
        cv::Mat half = (cv::Mat_<double>(3, 3) << 1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
        const cv::Mat centres = half.inv() * edges * half;
        cv::Mat upright;
        // Nearest neighbour keeps the grey values of a quarter turn exact, which the bit-for-bit
        // test needs.
        cv::warpAffine(grey, upright, centres.rowRange(0, 2), canvas, quarter ? cv::INTER_NEAREST : cv::INTER_LINEAR,
                       cv::BORDER_CONSTANT, cv::Scalar(255));
        grey = upright;
        // The turn back is added after the recorded rotation, so modulePoint answers for the
        // upright image. The file on disk stays turned, and that is what ZXingReads sees.
        const cv::Mat turned = edges * symbol.transform.rowRange(3, 6);
        turned.copyTo(symbol.transform.rowRange(3, 6));
    }
    symbol.grey = veltrosan::MakeRef<veltrosan::VTMatrix>(grey);
    auto binary = veltrosan::MakeRef<veltrosan::VTMatrix>();
    // Odd and never below 21: 2 pixels a module give 21 and 4 give 41, a window of about ten
    // modules.
    const int block = std::max(21, 10 * pixelsPerModule + 1);
    veltrosan::VT_ImageProcess::BinarizeImage(symbol.grey.get(), binary.get(), block, block, 10, 0, -1, -1, nullptr,
                                              nullptr);
    if (binary->empty())
        return SymbolImage();
    symbol.binary = binary;
    return symbol;
}

}  // namespace

std::string Degradation::describe() const
{
    std::ostringstream out;
    out << "rotate " << degrees;
    if (perspective > 0)
        out << ", perspective " << perspective;
    if (keystone > 0)
        out << ", keystone " << keystone;
    if (barrel != 0)
        out << ", barrel " << barrel;
    if (blur)
        out << ", blur";
    if (noise)
        out << ", noise";
    return out.str();
}

// Maps module units to pixels of grey and binary: (0, 0) is the symbol's top-left corner and (0.5,
// 0.5) the centre of its first module. It needs the seven-row transform that Finish fills in. The
// barrel has to come between the two matrices, as it did in the command.
cv::Point2f SymbolImage::modulePoint(float x, float y) const
{
    const cv::Mat first = transform.rowRange(0, 3);
    const cv::Mat turn = transform.rowRange(3, 6);
    const double barrel = transform.at<double>(6, 0);
    const cv::Size size(static_cast<int>(transform.at<double>(6, 1)), static_cast<int>(transform.at<double>(6, 2)));
    cv::Point2d p = Apply(first, cv::Point2d(x * pixelsPerModule, y * pixelsPerModule));
    if (barrel != 0.0)
        p = BarrelForward(p, barrel, size);
    p = Apply(turn, p);
    return cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y));
}

// Cuts margin pixels off the chosen sides of the image, measured from its edge whatever the
// distortion. The file member still names the uncut picture, and a symbol that is not ok comes
// back unchanged.
SymbolImage CutQuietZone(const SymbolImage& symbol, bool top, bool right, bool bottom, bool left)
{
    SymbolImage cut = symbol;
    if (!symbol.ok())
        return cut;
    const int m = symbol.margin;
    const int x0 = left ? m : 0, y0 = top ? m : 0;
    const int x1 = symbol.binary->cols() - (right ? m : 0), y1 = symbol.binary->rows() - (bottom ? m : 0);
    const veltrosan::VTRect_<int> keep(x0, y0, x1 - x0, y1 - y0);
    cut.grey = veltrosan::MakeRef<veltrosan::VTMatrix>(*symbol.grey, keep, true);
    cut.binary = veltrosan::MakeRef<veltrosan::VTMatrix>(*symbol.binary, keep, true);
    cut.binary->SetBinaryImage(true);
    // Cutting on the left or top moves the origin, so x0 and y0 are taken off after the turn; cuts
    // on the right and bottom move nothing.
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, -x0, 0, 1, -y0, 0, 0, 1);
    const cv::Mat turned = shift * symbol.transform.rowRange(3, 6);
    // Copying a cv::Mat shares its data. Without the clone, the copyTo below would also shift the
    // transform of the symbol passed in.
    cut.transform = symbol.transform.clone();
    turned.copyTo(cut.transform.rowRange(3, 6));
    return cut;
}

veltrosan::kjq::KJQ_CodeArea ZoneInsideImage(const SymbolImage& symbol)
{
    veltrosan::kjq::KJQ_CodeArea area = symbol.zone(false);
    const int w = symbol.binary->cols(), h = symbol.binary->rows();
    veltrosan::VTPoint_<int> v[4];
    area.GetVertices(v, 4);
    // Corners are kept one pixel inside the image: at w = 100 an x of -3 becomes 1 and 104 becomes
    // 98. The image must be at least 3 pixels each way, since std::clamp needs its lower bound not
    // above the upper.
    for (veltrosan::VTPoint_<int>& p : v)
        p = veltrosan::VTPoint_<int>(std::clamp(p.x, 1, w - 2), std::clamp(p.y, 1, h - 2));
    area.SetVertices(v);
    area.moduleSize = static_cast<float>(symbol.pixelsPerModule);
    return area;
}

// The corners go clockwise from the top left and are rounded to whole pixels, while finder centres
// keep their fractions. The symbol must be ok, as the image size is read from binary.
veltrosan::kjq::KJQ_CodeArea SymbolImage::zone(bool qrRecords) const
{
    veltrosan::kjq::KJQ_CodeArea area(binary->cols(), binary->rows());
    const float n = static_cast<float>(dimension);
    const float ny = static_cast<float>(dimensionY > 0 ? dimensionY : dimension);
    const float corners[4][2] = {{0, 0}, {n, 0}, {n, ny}, {0, ny}};
    veltrosan::VTPoint_<int> v[4];
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f p = modulePoint(corners[k][0], corners[k][1]);
        v[k] = veltrosan::VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
    area.SetVertices(v);
    const float centres[4][2] = {{3.5f, 3.5f}, {n - 3.5f, 3.5f}, {n - 3.5f, n - 3.5f}, {3.5f, n - 3.5f}};
    // Index 2 is the bottom-right corner, where a QR symbol has no finder, so its record is left
    // alone. Without qrRecords the top-left one alone is filled in, as for symbols with a single
    // finder.
    for (int k : {0, 1, 3}) {
        if (!qrRecords && k != 0)
            continue;
        const cv::Point2f p = modulePoint(centres[k][0], centres[k][1]);
        area.qrFinderPatterns[k].centerX = p.x;
        area.qrFinderPatterns[k].centerY = p.y;
        // A run across a turned module is longer than the module.
        area.qrFinderPatterns[k].moduleSize = static_cast<float>(pixelsPerModule / runFactor);
        area.qrFinderPatterns[k].score = 80;
    }
    return area;
}

SymbolImage MakeQrencode(const std::string& text, int version, char level, int pixelsPerModule, bool micro,
                         const Degradation& degradation)
{
    if (TempDirectory().empty())
        return SymbolImage();
    // Both runs below share these options, otherwise the dump and the picture could show different
    // symbols. The margin is 0 because Finish adds a border of four modules itself.
    const std::string options = std::string(micro ? " -M" : "") + " -v " + std::to_string(version) + " -l " +
                                std::string(1, level) + " -m 0 ";
    const symboltools::Grid grid = symboltools::parseQrencodeAscii(
        symboltools::runChecked("qrencode" + options + "-t ASCII -o - " + symboltools::shellQuote(text)));
    const std::string png = NextFile("qrencode");
    bool ok = false;
    symboltools::run("qrencode" + options + "-s " + std::to_string(pixelsPerModule) + " -o " +
                         symboltools::shellQuote(png) + " " + symboltools::shellQuote(text),
                     &ok);
    if (!ok || grid.empty())
        return SymbolImage();
    return Finish(png, symboltools::toBitMatrix(grid), pixelsPerModule, degradation);
}

SymbolImage MakeZint(const std::string& text, const std::string& options, int pixelsPerModule,
                     const Degradation& degradation)
{
    return MakeZint(text, options, pixelsPerModule, 0, degradation);
}

// The text is quoted for the shell, but options is not, so that it splits into separate arguments.
// The width goes to the dump parser; the shorter overload passes 0.
SymbolImage MakeZint(const std::string& text, const std::string& options, int pixelsPerModule, int width,
                     const Degradation& degradation)
{
    if (TempDirectory().empty())
        return SymbolImage();
    const symboltools::Grid grid = symboltools::parseZintDump(
        symboltools::runChecked("zint " + options + " --dump -d " + symboltools::shellQuote(text)), width);
    const std::string png = NextFile("zint");
    std::ostringstream scale;
    // Zint draws two pixels a module at scale 1, so 3 pixels need a scale of 1.5.
    scale << pixelsPerModule / 2.0;
    bool ok = false;
    symboltools::run("zint " + options + " --scale=" + scale.str() + " -o " + symboltools::shellQuote(png) + " -d " +
                         symboltools::shellQuote(text),
                     &ok);
    if (!ok || grid.empty())
        return SymbolImage();
    return Finish(png, symboltools::toBitMatrix(grid), pixelsPerModule, degradation);
}

SymbolImage MakeZintMaxiCode(const std::string& text, const std::string& options, int pixelsPerModule,
                             const Degradation& degradation)
{
    if (TempDirectory().empty())
        return SymbolImage();
    const std::string zint = "zint -b 57 " + options;
    // MaxiCode has 30 columns and 33 rows; the dump is parsed at that width and the row count is
    // checked at the end.
    const symboltools::Grid grid = symboltools::parseZintDump(
        symboltools::runChecked(zint + " --dump -d " + symboltools::shellQuote(text)), 30);
    // The vector output has exact hexagon centres (two units a column at
    // scale 1); ImageMagick renders 96 dpi units.
    const std::string svg = NextFile("maxicode") + ".svg";
    const std::string png = NextFile("maxicode");
    // The steps from here on each run if the one before succeeded, so the check at the end sees a
    // failure of any of them. The density gives pixelsPerModule pixels a column: for 5 it is 240
    // dpi, and 2 units * 240 / 96 = 5 pixels.
    bool ok = false;
    symboltools::run(zint + " --scale=1 --filetype=svg -o " + symboltools::shellQuote(svg) + " -d " +
                         symboltools::shellQuote(text),
                     &ok);
    // ImageMagick strokes shapes that name no stroke: the background
    // rectangle into a dark frame round the symbol, and every hexagon a
    // pixel fatter. Drop the rectangle, flatten onto white, and turn the
    // strokes of the modules off (the bull's-eye rings name their own).
    if (ok)
        symboltools::run("sed -i -e '/<rect/d' -e 's/<g id=\"barcode\" fill=\"#000000\">/<g id=\"barcode\" "
                         "fill=\"#000000\" stroke=\"none\">/' " +
                             symboltools::shellQuote(svg),
                         &ok);
    // The SVG reader leaves links to its input in ImageMagick's temporary
    // folder; keep them in the scratch directory that goes at the end.
    if (ok)
        symboltools::run("MAGICK_TEMPORARY_PATH=" + symboltools::shellQuote(TempDirectory()) + " convert -density " +
                             std::to_string(48 * pixelsPerModule) + " -background white " +
                             symboltools::shellQuote(svg) + " -flatten -colorspace Gray -depth 8 " +
                             symboltools::shellQuote(png),
                         &ok);
    if (!ok || grid.size() != 33)
        return SymbolImage();
    return Finish(png, symboltools::toBitMatrix(grid), pixelsPerModule, degradation);
}

// Looks for the text anywhere in the tool's output, since that holds other lines too. If the tool
// fails to print the text for whatever reason, the symbol counts as unread.
bool ZXingReads(const std::string& file, const std::string& format, const std::string& text)
{
    const std::string out =
        symboltools::run("ZXingReader -format " + format + " " + symboltools::shellQuote(file));
    return out.find(text) != std::string::npos;
}

// Returns -1 when the sizes differ, so compare the result with 0 rather than testing for a small
// number.
int DifferingModules(const zxing::BitMatrix& a, const zxing::BitMatrix& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return -1;
    int n = 0;
    for (int y = 0; y < static_cast<int>(a.getHeight()); ++y)
        for (int x = 0; x < static_cast<int>(a.getWidth()); ++x)
            n += a.get(x, y) != b.get(x, y) ? 1 : 0;
    return n;
}

// Turns a square grid clockwise; width alone is used for the reflection, so other shapes do not
// fit.
veltrosan::VTRef<zxing::BitMatrix> Turned(const zxing::BitMatrix& grid, int quarterTurns)
{
    const int w = static_cast<int>(grid.getWidth());
    const int h = static_cast<int>(grid.getHeight());
    veltrosan::VTRef<zxing::BitMatrix> out = veltrosan::MakeRef<zxing::BitMatrix>(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!grid.get(x, y))
                continue;
            int tx = x, ty = y;
            // The double remainder brings negative turns into 0..3: -1 becomes 3. In a 21-module
            // grid one turn takes (0, 0) to (20, 0) and a second to (20, 20).
            for (int q = 0; q < ((quarterTurns % 4) + 4) % 4; ++q) {
                // Clockwise: (x, y) -> (h - 1 - y, x) on a square grid.
                const int nx = w - 1 - ty;
                // nx had to be computed from the old ty first, and ty must take the old tx before
                // that is replaced.
                ty = tx;
                tx = nx;
            }
            out->set(tx, ty);
        }
    }
    return out;
}

}  // namespace samplingtest
