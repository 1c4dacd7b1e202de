#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <typeinfo>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "DecodeChainDriverDouble.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SectionNode.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTParameterTree.h"
#include "falvex/VTTransform.h"
#include "ostrune/IntermediateResultReceiver.h"
#include "ostrune/VTDataManagerPool.h"
#include "sections/BarcodeDecodeResultUnit.h"
#include "sections/BarcodeSectionProcessors.h"
#include "sections/LocBinDecodeFlag.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"
#include "sections/PN_DeblurModes.h"
#include "testsupport/ShellTools.h"
#include "twod/common/DecoderResult.h"
#include "twod/pdf417/PDF417ScanningDecoder.h"
#include "twod/qr/Decoder.h"

namespace veltrosan {
namespace kjq {

inline VT_Quad box(int x, int y, int w, int h)
{
    const VTPoint_<int> v[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    return VT_Quad(v);
}

inline VTRef<zxing::Result> reading(const std::string& text, std::uint64_t format, const VT_Quad& where, int confidence)
{
    zxing::Result::Points points;
    for (int k = 0; k < 4; ++k)
        points.push_back(MakeRef<zxing::ResultPoint>(where.GetVertex(k).x, where.GetVertex(k).y));
    VTRef<zxing::Result> result =
        MakeRef<zxing::Result>(text, zxing::textBytes(text), zxing::textBytes(text), points, format, 2);
    result->setConfScore(confidence);
    return result;
}

// The scaled-up stage as the first node of a test tree.
class RootScaleUp : public PN_ScaleUpBarcodeImage {
public:
    explicit RootScaleUp(VTParameterTree* tree) : PN_ScaleUpBarcodeImage(tree, nullptr, VTLX_ScaleUpModeStruct())
    {
        SetSectionUUID("scale-up");
    }
};

// The decode driver as the deblur loop sees it: each attempt's image read
// as an upright QR grid of its zone, or a scripted result.
class ReadingDriver : public DriverDouble {
public:
    void TryDecode(std::vector<MultiThreadUnit>& batch, int, bool&, int flag, int, std::vector<MultiThreadUnit>&,
                   VTRef<VTMatrix>*) override
    {
        batchSizes.push_back(static_cast<int>(batch.size()));
        stopWords.push_back(flag);
        for (MultiThreadUnit& unit : batch) {
            modesTried.push_back(unit.deblurMode);
            if (unit.codeArea) {
                AreaTried tried{{}, unit.codeArea->formatContainer.locatedType, unit.codeArea->compositeColumnCount,
                                unit.codeArea->isCompositeComponent};
                unit.codeArea->GetVertices(tried.corners.data(), 4);
                areasTried.push_back(tried);
            }
            VTRef<zxing::Result> result;
            if (!scripted.empty()) {
                result = scripted.front();
                scripted.erase(scripted.begin());
                if (!scriptedAnchors.empty()) {
                    if (result && unit.codeArea)
                        placeOnAttempt(*result, scriptedAnchors.front(), *unit.codeArea);
                    scriptedAnchors.erase(scriptedAnchors.begin());
                }
            } else if (unit.grayImage && unit.codeArea) {
                result = (unit.barcodeFormat & BF_PDF417) ? readPdf417(*unit.grayImage)
                                                          : readQr(*unit.grayImage, *unit.codeArea);
            }
            if (!result)
                continue;
            unit.result = result;
            unit.isDecoded = true;
            if (unit.bestConfidence)
                *unit.bestConfidence = std::max(*unit.bestConfidence, result->getConfScore());
        }
    }
    VTRef<zxing::Result> Decode1DByVecDataForSure(const std::vector<std::vector<int>>&, std::vector<int>,
                                                  const std::vector<std::uint64_t>&, int pass,
                                                  const std::vector<KJQ_BarcodeFormatSpecification*>*,
                                                  int& count) override
    {
        count = 5;
        return pass == 0 ? fastScanResult : VTRef<zxing::Result>();
    }

    // A scripted result's points given on the page, its zone's vertex 0 at
    // anchor, moved onto the attempt's image; anchor (-1, -1) puts them on
    // the attempt's own area.
    static void placeOnAttempt(zxing::Result& result, const VTPoint_<int>& anchor, const KJQ_CodeArea& area)
    {
        zxing::Result::Points& points = result.getResultPoints();
        const VTPoint_<int> origin = area.GetVertex(0);
        for (std::size_t k = 0; k < points.size() && k < 4; ++k) {
            const VTPoint_<int> own = area.GetVertex(static_cast<int>(k));
            const int x = anchor.x < 0 ? own.x : static_cast<int>(points[k]->getX()) - anchor.x + origin.x;
            const int y = anchor.x < 0 ? own.y : static_cast<int>(points[k]->getY()) - anchor.y + origin.y;
            points[k] = MakeRef<zxing::ResultPoint>(x, y);
        }
    }

    // Samples the middle of each module; the zone spans modules x modules.
    VTRef<zxing::Result> readQr(const VTMatrix& image, const KJQ_CodeArea& zone) const
    {
        const VTPoint_<int> a = zone.GetVertex(0), c = zone.GetVertex(2);
        const float size = static_cast<float>(c.x - a.x) / modules;
        if (modules <= 0 || size < 1)
            return VTRef<zxing::Result>();
        VTRef<zxing::BitMatrix> bits = MakeRef<zxing::BitMatrix>(modules);
        const cv::Mat& m = image.GetMat();
        for (int y = 0; y < modules; ++y) {
            for (int x = 0; x < modules; ++x) {
                const int px = a.x + static_cast<int>((x + 0.5f) * size);
                const int py = a.y + static_cast<int>((y + 0.5f) * size);
                if (px >= 0 && py >= 0 && px < m.cols && py < m.rows && m.at<unsigned char>(py, px) == 255)
                    bits->set(x, y);
            }
        }
        zxing::qrcode::Decoder decoder(zxing::MM_NORMAL, false);
        VTRef<zxing::DecoderResult> decoded;
        try {
            decoded = decoder.decode(bits, false);
        } catch (...) {
            return VTRef<zxing::Result>();
        }
        if (!decoded)
            return VTRef<zxing::Result>();
        return reading(decoded->getText(), BF_QR_CODE, zone, 100);
    }

    // The PDF417 detector and scanning decoder over the whole image; an
    // error-free read is certain (100).
    static VTRef<zxing::Result> readPdf417(const VTMatrix& image)
    {
        VTRef<VTMatrix> copy = MakeRef<VTMatrix>(image.GetMat());
        KJQ_PDF417_ModuleSampler sampler(nullptr);
        VTRef<zxing::pdf417::PDF417DetectorResult> found;
        VTRef<zxing::PDF417DecodeInfo> info;
        std::vector<VTRef<zxing::pdf417::DetectionResult>> detections =
            sampler.scan(found, copy, nullptr, nullptr, nullptr, false, info);
        if (!found || detections.empty() || found->getPoints().empty())
            return VTRef<zxing::Result>();
        const zxing::pdf417::PDF417DetectorResult::Points points = found->getPoints().front();
        detections.front()->getDetectionResultColumns();
        zxing::pdf417::CodewordList codewords;
        VTRef<zxing::DecoderResult> decoded = zxing::pdf417::PDF417ScanningDecoder::decode(
            found->getBits(), points, detections.front(), codewords, MakeRef<zxing::PDF417DecodeInfo>(), nullptr,
            nullptr, nullptr);
        if (!decoded || points.size() < 4 || !points[0] || !points[1] || !points[2] || !points[3])
            return VTRef<zxing::Result>();
        // Detector order: top left, bottom left, top right, bottom right.
        zxing::Result::Points corners = {points[0], points[2], points[3], points[1]};
        VTRef<zxing::Result> result = MakeRef<zxing::Result>(decoded->getText(), zxing::textBytes(decoded->getText()),
                                                             zxing::textBytes(decoded->getText()), corners,
                                                             BF_PDF417, 2);
        result->setConfScore(decoded->getErrorsCorrected() == 0 && decoded->getErasures() == 0 ? 100 : 90);
        return result;
    }

    // The zone of one attempt as the driver saw it.
    struct AreaTried {
        std::array<VTPoint_<int>, 4> corners;
        int located;
        int columns;
        bool component;
    };

    int modules = 21;
    std::vector<VTRef<zxing::Result>> scripted;
    // Empty: scripted points are taken as given; else one per result.
    std::vector<VTPoint_<int>> scriptedAnchors;
    std::vector<AreaTried> areasTried;
    VTRef<zxing::Result> fastScanResult;
    std::vector<int> batchSizes;
    std::vector<int> stopWords;
    std::vector<int> modesTried;
};

// A 640x480 page, its phase cache, a decode tree of one deblur-mode node
// and the decode section over it, with the reading driver installed.
class DecodeSectionBed {
public:
    DecodeSectionBed()
    {
        driver.attemptFormats = {BF_QR_CODE};
        page = cv::Mat(480, 640, CV_8UC1, cv::Scalar(255));
        binary = cv::Mat(480, 640, CV_8UC1, cv::Scalar(0));
    }
    ~DecodeSectionBed() { dropCache(); }
    // The image's phase cache leaves the pool.
    void dropCache() { VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this); }
    DecodeSectionBed(const DecodeSectionBed&) = delete;
    DecodeSectionBed& operator=(const DecodeSectionBed&) = delete;

    // A qrencode symbol, 4 pixels a module, placed with its corner at (x, y);
    // its box on the page.
    // dir: where qrencode writes. An empty box when it fails.
    VT_Quad placeQr(const std::string& dir, const std::string& text, int x, int y)
    {
        const std::string file = dir + "/qr.png";
        symboltools::runChecked("qrencode -v 1 -l M -s 4 -m 0 -o " + symboltools::shellQuote(file) + " " +
                                symboltools::shellQuote(text));
        const cv::Mat symbol = cv::imread(file, cv::IMREAD_GRAYSCALE);
        return symbol.cols == 84 && symbol.rows == 84 ? paste(symbol, x, y) : box(0, 0, 0, 0);
    }

    // A zint PDF417 of text, 2 pixels a module, with its corner at (x, y);
    // its box on the page, empty when zint fails or it does not fit.
    VT_Quad placePdf417(const std::string& dir, const std::string& text, int x, int y)
    {
        const std::string file = dir + "/pdf417.png";
        symboltools::runChecked("zint -b 55 --notext --whitesp=0 --vwhitesp=0 -o " + symboltools::shellQuote(file) +
                                " -d " + symboltools::shellQuote(text));
        const cv::Mat symbol = cv::imread(file, cv::IMREAD_GRAYSCALE);
        if (symbol.empty() || x + symbol.cols > page.cols || y + symbol.rows > page.rows)
            return box(0, 0, 0, 0);
        return paste(symbol, x, y);
    }

    // The symbol on the page and its ink on the binary image.
    VT_Quad paste(const cv::Mat& symbol, int x, int y)
    {
        symbol.copyTo(page(cv::Rect(x, y, symbol.cols, symbol.rows)));
        cv::Mat inverted = symbol < 128;
        inverted.copyTo(binary(cv::Rect(x, y, symbol.cols, symbol.rows)));
        return box(x, y, symbol.cols, symbol.rows);
    }

    // False when the tree cannot be built.
    bool start(int timeoutTicks = 100000)
    {
        dropCache();
        // A new run: what the last one produced is not this one's.
        output.sectionRegions.clear();
        image = MakeRef<VTMatrix>(page);
        localBin = MakeRef<VTMatrix>(binary);
        source = MakeRef<VTSourceImageObject>(image.get(), 1, 0, timeoutTicks);
        cache = MakeRef<SourceImagePhaseCache>(source);
        VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 1, cache.get());
        tree = VTRef<VTParameterTree>(new VTParameterTree("roi", "task", ST_BARCODE_DECODING));
        scaleUp = PushNewNode(tree.get(), new RootScaleUp(tree.get()));
        tree->SetRootNode(scaleUp);
        deblur = scaleUp ? PushNewNode(tree.get(), new PN_DeblurModes(tree.get(), scaleUp, 9, modes, nullptr, ~0ULL,
                                                                     maxThreads, 0))
                         : nullptr;
        if (!deblur)
            return false;
        VTRef<SectionDependencyGraph> graph(new SectionDependencyGraph());
        graph->addVertex(VTRef<SectionNode>(new SectionNode(tree->GetTreeName(), tree)));
        graph->FinishSharedDataNodes();
        cache->SetSectionGraph(graph);
        receivers.receivers = {&receiver};
        tree->SetIntermediateResultReceivers(&receivers);
        processor = CreateBarcodeDecodeSectionProcessor(nullptr, tree.get(), nullptr, stop);
        return true;
    }

    VTRef<LocalizedBarcodeObject> zone(const VT_Quad& quad)
    {
        VTRef<KJQ_CodeArea> area = MakeRef<KJQ_CodeArea>(640, 480);
        area->SetVertices(quad.GetVertices());
        area->formatContainer.locatedType = LBF_QR_CODE;
        area->moduleSize = 4.0f;
        VTRef<LocalizedBarcodeObject> z = MakeRef<LocalizedBarcodeObject>(
            source, area.get(), localBin, VTTransform::GetIdentityMatrix(), VTRef<VTMatrix>(), VTRef<VTMatrix>());
        z->SetBasedOnLocBinAndDeepAnalysisFlag(LBDF_LOC_BIN_ONLY);
        return z;
    }

    int execute(VTRef<LocalizedBarcodeObject> z, VTRef<SectionResultUnitBase>& unit)
    {
        return processor->ExecuteSection(VTRef<VTRegionObject>(z.get()), unit, &output, true);
    }

    struct Receiver : public veltrosan::intermediate_results::CIntermediateResultReceiver {
        void OnDecodedBarcodesReceived(kjq::intermediate_results::CDecodedBarcodesUnit* unit,
                                       const veltrosan::intermediate_results::IntermediateResultExtraInfo*) override
        {
            // The deblur-mode nodes publish their own units too. The section's
            // unit is told by its exact type: a failing cross-cast through the
            // units' bases would be timed as the section's own work.
            if (unit && typeid(*unit) == typeid(BarcodeDecodeResultUnit))
                counts.push_back(unit->GetCount());
        }
        std::vector<int> counts;
    };

    static bool stopNever(SectionOutputStruct*, VT_TaskSettingBase*) { return false; }

    int maxThreads = 1;
    ReadingDriver driver;
    cv::Mat page, binary;
    VTRef<VTMatrix> image, localBin;
    VTRef<VTSourceImageObject> source;
    VTRef<SourceImagePhaseCache> cache;
    VTRef<VTParameterTree> tree;
    std::vector<DeblurModeStruct> modes;
    RootScaleUp* scaleUp = nullptr;
    PN_DeblurModes* deblur = nullptr;
    IntermediateResultReceiverVector receivers;
    Receiver receiver;
    VTSectionProcessorBase::StopCallback stop = stopNever;
    VTRef<VTSectionProcessorBase> processor;
    SectionOutputStruct output{"roi", nullptr, nullptr};
};

}  // namespace kjq
}  // namespace veltrosan
