#include <string>

#include <opencv2/imgcodecs.hpp>

#include "LocalizationImages.h"
#include "MadePageTaskRun.h"
#include "testsupport/Model1Symbol.h"

namespace veltrosan {
namespace kjq {

class Model1TaskRun : public MadePageTaskRun {
protected:
    // The texts a task with QR Code Model 1 enabled reads from the symbol
    // drawn at `module` pixels a module with a quiet zone of `quiet`
    // modules, then changed by the ImageMagick steps.
    std::vector<std::string> ReadDrawn(const zxing::BitMatrix& symbol, int module, int quiet, const std::string& steps)
    {
        zxing::BitMatrix grid(symbol);
        symboltools::drawFinderAndTiming(grid);
        const int d = static_cast<int>(grid.getWidth());
        cv::Mat drawn((d + 2 * quiet) * module, (d + 2 * quiet) * module, CV_8UC1, cv::Scalar(255));
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x)
                if (grid.get(x, y))
                    drawn(cv::Rect((x + quiet) * module, (y + quiet) * module, module, module)) = cv::Scalar(0);
        const std::string path = m_dir + "/model1.png";
        cv::imwrite(path, drawn);
        const cv::Mat gray = loctest::MadePicture(m_dir, "page",
                                                  "convert " + symboltools::shellQuote(path) + steps +
                                                      " -depth 8 -type Grayscale");
        EXPECT_FALSE(gray.empty()) << "ImageMagick failed";
        if (gray.empty())
            return {};
        return ReadGreyPage(gray, R"({"Name": "t", "BarcodeFormatIds": ["BF_QR_CODE"],
                                     "BarcodeFormatSpecificationNameArray": ["m1"]})",
                            R"({"Name": "m1", "BarcodeFormatIds": ["BF_QR_CODE"], "EnableQRCodeModel1": 1})");
    }
};

// Model 1 symbols whose level has several blocks, through localisation,
// sampling and decoding.
TEST_F(Model1TaskRun, SymbolsOfSeveralBlocksReadThroughTheTask)
{
    using L = zxing::qrcode::ErrorCorrectionLevel;
    const struct {
        symboltools::Model1Layout layout;
        int module;  // pixels
        int quiet;   // modules
        const char* steps;
    } cases[] = {
        {{5, L::H, 2, 23, 44}, 1, 2, ""},  // a screen capture at one pixel a module
        {{5, L::H, 2, 23, 44}, 4, 4, " -rotate 17"},
        {{6, L::M, 2, 53, 32}, 3, 4, " -blur 0x1"},
        {{7, L::H, 3, 24, 46}, 4, 4, " -distort Perspective '0,0 8,4 220,0 210,12 220,220 212,214 0,220 4,206'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.layout.version) + " level " + c.layout.level.name() + c.steps);
        std::string text;
        for (int i = 0; i < 20; ++i)
            text += static_cast<char>('A' + (i * 5 + c.layout.version) % 26);
        const VTRef<zxing::BitMatrix> symbol = symboltools::model1Symbol(c.layout, 3, text, 2);
        ASSERT_TRUE(symbol);
        EXPECT_EQ(ReadDrawn(*symbol, c.module, c.quiet, c.steps), std::vector<std::string>{text});
    }
}

}  // namespace kjq
}  // namespace veltrosan
