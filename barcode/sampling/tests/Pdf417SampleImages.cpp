#include "Pdf417SampleImages.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "api/KJQ_CodeArea.h"
#include "sampling/KJQ_MicroPDF417_ModuleSampler.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"
#include "testsupport/ShellTools.h"
#include "twod/pdf417/BarcodeValue.h"
#include "twod/pdf417/MicroPDF417ScanningDecoder.h"
#include "twod/pdf417/PDF417ScanningDecoder.h"

namespace pdf417sampling {

using veltrosan::MakeRef;
using veltrosan::VTMatrix;
using veltrosan::VTRef;
using namespace zxing::pdf417;

VTRef<VTMatrix> symbolImage(const std::string& zintOptions, const std::string& data, int pixels,
                            const std::string& convertOptions, std::string* png)
{
    // One directory for the whole program, removed when it ends.
    static const symboltools::ScratchDir dir(testing::TempDir(), "pdf417sampling");
    static int counter = 0;
    const std::string base = dir.path + "/s" + std::to_string(counter++);
    std::string path = base + ".png";
    char scale[16];
    std::snprintf(scale, sizeof scale, "%.1f", pixels / 2.0);
    std::string command = "zint " + zintOptions + " --quietzones --scale=" + scale + " -o " + path + " -d " +
                          symboltools::shellQuote(data) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    if (!convertOptions.empty()) {
        const std::string changed = base + "c.png";
        command = "convert " + path + " -background white " + convertOptions + " -colorspace Gray " + changed +
                  " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return nullptr;
        path = changed;
    }
    if (png)
        *png = path;
    cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return nullptr;
    auto image = MakeRef<VTMatrix>(grey.rows, grey.cols, CV_8UC1, 0, true);
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
            if (grey.at<unsigned char>(y, x) < 128)
                image->GetMat().at<std::uint8_t>(y, x) = 255;
    return image;
}

Read readPdf417(const VTRef<VTMatrix>& image, const veltrosan::kjq::KJQ_CodeArea* zone)
{
    Read read;
    veltrosan::kjq::KJQ_PDF417_ModuleSampler sampler(nullptr);
    VTRef<zxing::PDF417DecodeInfo> info;
    read.detections = sampler.scan(read.detector, image, nullptr, nullptr, zone, false, info);
    for (const auto& detection : read.detections) {
        detection->getDetectionResultColumns();
        auto decodeInfo = MakeRef<zxing::PDF417DecodeInfo>();
        CodewordList codewords;
        read.result = PDF417ScanningDecoder::decode(read.detector->getBits(), read.detector->getPoints().front(),
                                                    detection, codewords, decodeInfo, nullptr, nullptr, nullptr);
        if (read.result) {
            read.decoded = detection;
            read.codewords = codewords;
            break;
        }
    }
    return read;
}

Read readMicroPdf417(const VTRef<VTMatrix>& image, bool composite, const veltrosan::kjq::KJQ_CodeArea* zone)
{
    Read read;
    VTRef<zxing::PDF417DecodeInfo> info;
    MicroPdf417Sampling(read.detections, read.detector, image, nullptr, nullptr, nullptr, zone, false, info,
                        composite);
    for (const auto& detection : read.detections) {
        detection->getDetectionResultColumns();
        auto decodeInfo = MakeRef<zxing::PDF417DecodeInfo>();
        CodewordList codewords;
        read.result = MicroPDF417ScanningDecoder::decode(read.detector->getPoints().front(), detection, codewords,
                                                         decodeInfo, nullptr, nullptr, nullptr);
        if (read.result) {
            read.decoded = detection;
            read.codewords = codewords;
            break;
        }
    }
    return read;
}

std::vector<int> votedCodewords(DetectionResult& detection)
{
    PDF417ScanningDecoder::Matrix rows;
    std::vector<BarcodeValue> store;
    std::vector<int> out;
    if (!PDF417ScanningDecoder::createBarcodeMatrix(detection, rows, store, nullptr))
        return out;
    const int columns = detection.getBarcodeColumnCount();
    const int centre = detection.getIsMicro() && columns > 2 ? detection.getCentreBucketColumn() : -1;
    for (int r = 0; r < detection.getBarcodeRowCount(); ++r)
        for (int c = 1; c <= columns; ++c) {
            if (c == centre)
                continue;
            std::vector<std::pair<int, int>> values = rows[static_cast<std::size_t>(r)][c].getValue(nullptr, nullptr);
            out.push_back(values.empty() ? -1 : values.front().first);
        }
    return out;
}

}  // namespace pdf417sampling
