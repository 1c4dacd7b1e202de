#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

// Symbols drawn by qrencode or zint, degraded by ImageMagick, binarised by
// the kit's own binariser, with the transform that carries symbol module
// coordinates into the final image.
namespace samplingtest {

struct Degradation {
    double degrees = 0.0;      // -rotate, clockwise
    double perspective = 0.0;  // corners moved inwards by up to this share of a side
    double keystone = 0.0;     // the left side's ends moved inwards by this share of its height, together
    double barrel = 0.0;       // -distort Barrel "0 0 barrel"
    bool blur = false;         // -blur 0x1
    bool noise = false;        // +noise Gaussian
    bool keepTurn = false;     // hand large turns over as they are (not turned upright)
    bool mirror = false;       // -flop before anything else (the module grid is mirrored too)
    bool clean() const { return !blur && !noise && barrel == 0.0; }
    std::string describe() const;
};

struct SymbolImage {
    veltrosan::VTRef<veltrosan::VTMatrix> grey;
    veltrosan::VTRef<veltrosan::VTMatrix> binary;
    veltrosan::VTRef<zxing::BitMatrix> modules;  // the generator's own module grid
    cv::Mat transform;                           // 3x3, source image to final image (pixel edges at integers)
    std::string file;                            // the final PNG
    int dimension = 0;
    int dimensionY = 0;  // rows of a grid that is not square; 0: dimension
    int pixelsPerModule = 0;
    int margin = 0;  // quiet zone in pixels
    double runFactor = 1.0;  // module size over the run length across a turned module

    bool ok() const { return binary && modules && dimension > 0; }
    // Final image position of a point in module units from the symbol's
    // top-left corner.
    cv::Point2f modulePoint(float x, float y) const;
    // The zone a locator would report: the four corners and, for QR, the
    // three finder records.
    veltrosan::kjq::KJQ_CodeArea zone(bool qrRecords) const;
};

// qrencode -v version -l level (micro: -M); text is encoded as given.
SymbolImage MakeQrencode(const std::string& text, int version, char level, int pixelsPerModule, bool micro,
                         const Degradation& degradation);
// zint with the given symbology options (such as "-b 58" or "-b 97").
SymbolImage MakeZint(const std::string& text, const std::string& options, int pixelsPerModule,
                     const Degradation& degradation);
// The same for a symbol of width modules a row (rectangular DataMatrix).
SymbolImage MakeZint(const std::string& text, const std::string& options, int pixelsPerModule, int width,
                     const Degradation& degradation);

// A zint MaxiCode (30 x 33 hexagons, odd rows shifted right by half a
// column) of pixelsPerModule pixels a column; modulePoint takes half svg
// units, so the bull's-eye centre lies at (14.5, 14.434).
SymbolImage MakeZintMaxiCode(const std::string& text, const std::string& options, int pixelsPerModule,
                             const Degradation& degradation);

// The symbol with its quiet zone cut away on the chosen sides, as when it
// reaches the image border; modulePoint and zone follow the cut.
SymbolImage CutQuietZone(const SymbolImage& symbol, bool top, bool right, bool bottom, bool left);
// zone(false) kept one pixel inside the image, as the locators report it.
veltrosan::kjq::KJQ_CodeArea ZoneInsideImage(const SymbolImage& symbol);

// Whether zxing-cpp's command-line reader decodes the image to text.
bool ZXingReads(const std::string& file, const std::string& format, const std::string& text);

// Number of modules in which two grids of one size differ; -1 when the
// sizes differ.
int DifferingModules(const zxing::BitMatrix& a, const zxing::BitMatrix& b);

// The grid turned clockwise by quarter turns.
veltrosan::VTRef<zxing::BitMatrix> Turned(const zxing::BitMatrix& grid, int quarterTurns);

}  // namespace samplingtest
