// The default-like task on pages whose bars hold no code the kit reads, where
// every zone the connected-block and line groups make fails through all the
// deblur modes, beside a page of linear symbols side by side that those
// groups are there for. Each against zxing-cpp's reader on the same file.
#include <string>

#include <benchmark/benchmark.h>

#include "DirectReaderVsZXing.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::shellQuote;

namespace {

constexpr char kTemplates[] = R"({
    "LumivexTemplates": [{"Name": "read", "ImageROIProcessingNameArray": ["roi"]}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["all"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "all"}]
})";

// A page made once by a shell command that ends in the output file's name.
std::string MadePage(const std::string& name, const std::string& command)
{
    const std::string dir = symboltools::makeTempDir();
    const std::string page = dir + "/" + name;
    symboltools::run(command + " " + shellQuote(page));
    return page;
}

// A low Telepen symbol (no kit symbology) cut across by two white lines and
// speckled: its bars group into bands of the strip as well as the whole.
const std::string& SpeckledTelepenPage()
{
    static const std::string page = [] {
        const std::string dir = symboltools::makeTempDir();
        const std::string symbol = dir + "/telepen.png";
        symboltools::run("zint -b 32 --scale=2 --notext -d 'TELEPEN BARCODE' -o " + shellQuote(symbol));
        return MadePage("telepen.png", "convert " + shellQuote(symbol) +
                                           " -colorspace gray -resize 70%x26% -bordercolor white -border 10x2"
                                           " -fill white -draw 'rectangle 0,14 2000,16' -draw 'rectangle 0,34 2000,36'"
                                           " -attenuate 0.3 +noise Impulse -blur 0x0.6 -depth 8 -type Grayscale");
    }();
    return page;
}

// EAN-13, UPC-A, Code 128 and ITF in a row, close together, turned 7
// degrees and mildly blurred.
const std::string& LinearRowPage()
{
    static const std::string page = [] {
        const std::string dir = symboltools::makeTempDir();
        const char* const symbols[4] = {"-b 13 -d 590123412345", "-b 34 -d 03600029145", "-b 20 -d PKG-20931-X",
                                        "-b 3 -d 12345678"};
        std::string row = "convert";
        for (int i = 0; i < 4; ++i) {
            const std::string png = dir + "/s" + std::to_string(i) + ".png";
            symboltools::run("zint " + std::string(symbols[i]) + " --scale=2 --notext --quietzones -o " +
                             shellQuote(png));
            row += " " + shellQuote(png);
        }
        return MadePage("row.png", row + " -background white -gravity center +append -colorspace gray"
                                         " -bordercolor white -border 40 -rotate 7 -blur 0x0.8"
                                         " -depth 8 -type Grayscale");
    }();
    return page;
}

// Nothing to read: the time goes to zones that hold no code.
void BM_SpeckledTelepenVsZXingReader(benchmark::State& state)
{
    bench::DecodeVsZXingReader(state, kTemplates, SpeckledTelepenPage());
}
BENCHMARK(BM_SpeckledTelepenVsZXingReader)->Iterations(5)->Unit(benchmark::kMillisecond);

// Four symbols to read ("ours_read").
void BM_LinearRowVsZXingReader(benchmark::State& state)
{
    bench::DecodeVsZXingReader(state, kTemplates, LinearRowPage());
}
BENCHMARK(BM_LinearRowVsZXingReader)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
