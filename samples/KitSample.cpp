// The kit's sample program: captures one image through the router and prints
// every captured result item as one JSON object per line.
//   KitSample [--intermediate | --raw] [IMAGE] [TEMPLATE]
// IMAGE defaults to the sample page kept beside this file, TEMPLATE to the
// preset templates ("default"). With --intermediate the intermediate results
// of the processing stages are printed too. With --raw only the bytes of each
// barcode are printed, each followed by a newline, and nothing else. The
// library versions go to the error stream; a failed capture prints its error
// there and exits with 1.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <opencv2/core/utility.hpp>

#include "falvex/SimplifiedLumivexSettings.h"
#include "marshan/LumivexRouter.h"
#include "ostrune/BinaryImageUnit.h"
#include "ostrune/ContoursUnit.h"
#include "ostrune/EnhancedGrayscaleImageUnit.h"
#include "ostrune/GrayscaleImageUnit.h"
#include "ostrune/IntermediateResultReceiver.h"
#include "ostrune/LineSegmentsUnit.h"
#include "ostrune/OriginalImageResultItem.h"
#include "ostrune/PredetectedRegionsUnit.h"
#include "ostrune/TextZonesUnit.h"
#include "ostrune/TransformedGrayscaleImageUnit.h"
#include "ostrune/VTModuleLoaderBase.h"
#include "ostrune/VTObjectBase.h"
#include "strigon/BarcodeResultItem.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::basic_structures;
using namespace veltrosan::intermediate_results;

using VersionFunction = const char* (*)();

const char* const kModules[] = {
    "Ostrune", "Falvex", "Marshan", "Strigon", "Quillet", "Planwick",
    "Vornex",  "Vornhelm", "Grellow", "SolvaneCore",
};

// dlsym also searches a library's dependencies, so a library without its own
// VT_GetLibVersion would answer with the version of one it links.
bool DefinedIn(void* symbol, const char* moduleName)
{
    Dl_info info;
    if (!dladdr(symbol, &info) || !info.dli_fname)
        return false;
    const char* file = std::strrchr(info.dli_fname, '/');
    file = file ? file + 1 : info.dli_fname;
    const std::size_t length = std::strlen(moduleName);
    return std::strncmp(file, "lib", 3) == 0 && std::strncmp(file + 3, moduleName, length) == 0 &&
           std::strncmp(file + 3 + length, ".so", 3) == 0;
}

void ReportVersions()
{
    VTModuleLoaderBase loader;
    for (const char* name : kModules) {
        void* handle = nullptr;
        void* symbol = loader.VeltricLoadDllFunc(handle, name, "VT_GetLibVersion", 0, false, "Ostrune");
        if (!handle)
            std::fprintf(stderr, "%-12s not found\n", name);
        else if (!symbol || !DefinedIn(symbol, name))
            std::fprintf(stderr, "%-12s loaded, but it exports no VT_GetLibVersion of its own\n", name);
        else
            std::fprintf(stderr, "%-12s %s\n", name, reinterpret_cast<VersionFunction>(symbol)());
    }
}

// Length of the well-formed UTF-8 sequence at c, or 0.
std::size_t Utf8Length(const unsigned char* c)
{
    const auto tail = [c](std::size_t n) {
        for (std::size_t i = 1; i < n; ++i)
            if ((c[i] & 0xC0) != 0x80)
                return false;
        return true;
    };
    if (c[0] < 0x80)
        return 1;
    if (c[0] >= 0xC2 && c[0] <= 0xDF)
        return tail(2) ? 2 : 0;
    if (c[0] >= 0xE0 && c[0] <= 0xEF) {
        // No overlong forms, no surrogates.
        if ((c[0] == 0xE0 && c[1] < 0xA0) || (c[0] == 0xED && c[1] >= 0xA0))
            return 0;
        return tail(3) ? 3 : 0;
    }
    if (c[0] >= 0xF0 && c[0] <= 0xF4) {
        if ((c[0] == 0xF0 && c[1] < 0x90) || (c[0] == 0xF4 && c[1] >= 0x90))
            return 0;
        return tail(4) ? 4 : 0;
    }
    return 0;
}

// A result's text is the symbol's characters as decoded, which need not be
// UTF-8 (byte data without a character set is Latin-1); a byte outside a
// well-formed sequence is written as the Latin-1 character it stands for, so
// every line stays valid JSON.
std::string JsonText(const char* text)
{
    std::string out = "\"";
    const auto* c = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*c) {
        const std::size_t length = Utf8Length(c);
        if (*c == '"' || *c == '\\') {
            out += '\\';
            out += static_cast<char>(*c);
        } else if (*c < 0x20 || length == 0) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", *c);
            out += escaped;
        } else {
            out.append(reinterpret_cast<const char*>(c), length);
            c += length;
            continue;
        }
        ++c;
    }
    return out + "\"";
}

const char* KindName(CapturedResultItemType kind)
{
    switch (kind) {
    case CRIT_ORIGINAL_IMAGE_RESULT:
        return "OriginalImage";
    case CRIT_DECODED_BARCODES:
        return "Barcode";
    case CRIT_RECOGNIZED_TEXT_LINES:
        return "TextLine";
    case CRIT_DETECTED_QUADS:
        return "DetectedQuad";
    case CRIT_NORMALIZED_IMAGES:
        return "NormalizedImage";
    case CRIT_PARSED_RESULTS:
        return "ParsedResult";
    }
    return "Unknown";
}

std::string Hex(const unsigned char* bytes, int length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; bytes && i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The item as one JSON line. A barcode carries its format, text, bytes and
// corners; the original image is located by its own corners.
void PrintItem(const CCapturedResultItem& item)
{
    int corners[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    std::string format = JsonText(""), text = JsonText(""), bytes = JsonText("");
    int confidence = 0;
    if (item.GetType() == CRIT_ORIGINAL_IMAGE_RESULT) {
        const CImageData* image = static_cast<const COriginalImageResultItem&>(item).GetImageData();
        const int width = image ? image->GetWidth() : 0;
        const int height = image ? image->GetHeight() : 0;
        const int points[4][2] = {{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}};
        std::memcpy(corners, points, sizeof(corners));
    } else if (item.GetType() == CRIT_DECODED_BARCODES) {
        const auto& barcode = static_cast<const kjq::CBarcodeResultItem&>(item);
        format = JsonText(barcode.GetFormatString());
        text = JsonText(barcode.GetText());
        bytes = JsonText(Hex(barcode.GetBytes(), barcode.GetBytesLength()).c_str());
        confidence = barcode.GetConfidence();
        const CQuadrilateral location = barcode.GetLocation();
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = location.points[i].x;
            corners[i][1] = location.points[i].y;
        }
    }
    std::printf("{\"kind\":%s,\"format\":%s,\"text\":%s,\"bytes\":%s,\"confidence\":%d,\"location\":[",
                JsonText(KindName(item.GetType())).c_str(), format.c_str(), text.c_str(), bytes.c_str(), confidence);
    for (int i = 0; i < 4; ++i)
        std::printf("%s{\"x\":%d,\"y\":%d}", i ? "," : "", corners[i][0], corners[i][1]);
    std::printf("]}\n");
}

// The bytes of a barcode as they are, for tools that compare them with the
// expected content.
void PrintRaw(const CCapturedResultItem& item)
{
    if (item.GetType() != CRIT_DECODED_BARCODES)
        return;
    const auto& barcode = static_cast<const kjq::CBarcodeResultItem&>(item);
    if (barcode.GetBytes() && barcode.GetBytesLength() > 0)
        std::fwrite(barcode.GetBytes(), 1, static_cast<std::size_t>(barcode.GetBytesLength()), stdout);
    else if (const char* text = barcode.GetText())
        std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

// Prints the intermediate results of the image stages, one line each; the
// stages may publish from several workers at once.
class PrintingIntermediateReceiver : public CIntermediateResultReceiver {
public:
    void OnPredetectedRegionsReceived(CPredetectedRegionsUnit* unit, const IntermediateResultExtraInfo*) override
    {
        Print("PredetectedRegions", unit);
    }
    void OnGrayscaleImageUnitReceived(CGrayscaleImageUnit* unit, const IntermediateResultExtraInfo*) override
    {
        Print("GrayscaleImage", unit);
    }
    void OnTransformedGrayscaleImageUnitReceived(CTransformedGrayscaleImageUnit* unit,
                                                 const IntermediateResultExtraInfo*) override
    {
        Print("TransformedGrayscaleImage", unit);
    }
    void OnEnhancedGrayscaleImageUnitReceived(CEnhancedGrayscaleImageUnit* unit,
                                              const IntermediateResultExtraInfo*) override
    {
        Print("EnhancedGrayscaleImage", unit);
    }
    void OnBinaryImageUnitReceived(CBinaryImageUnit* unit, const IntermediateResultExtraInfo*) override
    {
        Print("BinaryImage", unit);
    }
    void OnContoursUnitReceived(CContoursUnit* unit, const IntermediateResultExtraInfo*) override
    {
        Print("Contours", unit);
    }
    void OnLineSegmentsUnitReceived(CLineSegmentsUnit* unit, const IntermediateResultExtraInfo*) override
    {
        Print("LineSegments", unit);
    }
    void OnTextZonesUnitReceived(CTextZonesUnit* unit, const IntermediateResultExtraInfo*) override
    {
        Print("TextZones", unit);
    }

private:
    void Print(const char* unitName, const CIntermediateResultUnit* unit)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::printf("{\"kind\":\"Intermediate\",\"unit\":%s,\"originalImageHashId\":%s}\n", JsonText(unitName).c_str(),
                    JsonText(unit ? unit->GetOriginalImageHashId() : "").c_str());
    }

    std::mutex m_lock;
};

// The simplified record holds only the tasks whose product library made
// their settings, and writing it back drops the others from the template: a
// template whose product is missing would then capture nothing as a success
// instead of failing.
bool RecordKeepsEveryTask(zkr::CLumivexRouterEx& router, const char* templateName,
                          const tagSimplifiedLumivexSettings& settings)
{
    bool barcode = false, textLine = false, document = false, codeParser = false;
    if (router.ContainsTask(templateName, barcode, textLine, document, codeParser) != 0)
        return false;
    const int kinds = settings.capturedResultItemTypes;
    return (!barcode || (kinds & CRIT_DECODED_BARCODES)) && (!textLine || (kinds & CRIT_RECOGNIZED_TEXT_LINES)) &&
           (!document || (kinds & (CRIT_DETECTED_QUADS | CRIT_NORMALIZED_IMAGES)));
}

// The template also delivers the original image, so that an image without
// any recognised item still shows up.
void AskForTheOriginalImage(zkr::CLumivexRouterEx& router, const char* templateName)
{
    tagSimplifiedLumivexSettings settings{};
    if (router.GetSimplifiedSettings(templateName, &settings) != 0)
        return;
    if (!RecordKeepsEveryTask(router, templateName, settings))
        return;
    settings.capturedResultItemTypes |= CRIT_ORIGINAL_IMAGE_RESULT;
    router.UpdateSettings(templateName, &settings);
}

}  // namespace

int main(int argc, char** argv)
{
    // The router runs the tasks on its own workers; OpenCV's pool beside them
    // only starts threads that spin between the small images of a read.
    cv::setNumThreads(0);
    int first = 1;
    const bool intermediate = argc > 1 && std::strcmp(argv[1], "--intermediate") == 0;
    const bool raw = argc > 1 && std::strcmp(argv[1], "--raw") == 0;
    if (intermediate || raw)
        ++first;
    const char* image = argc > first ? argv[first] : KIT_SAMPLE_IMAGE;
    const char* templateName = argc > first + 1 ? argv[first + 1] : "default";
    if (!raw)
        ReportVersions();

    zkr::CLumivexRouterEx router;
    if (!raw)
        AskForTheOriginalImage(router, templateName);
    PrintingIntermediateReceiver printer;
    if (intermediate)
        router.GetIntermediateResultManager()->AddResultReceiver(&printer);
    CCapturedResult* result = router.Capture(image, templateName);
    const int code = result->GetErrorCode();
    if (code != 0) {
        std::fprintf(stderr, "error %d: %s\n", code, result->GetErrorString());
    } else {
        for (int i = 0; i < result->GetItemsCount(); ++i) {
            if (const CCapturedResultItem* item = result->GetItem(i))
                raw ? PrintRaw(*item) : PrintItem(*item);
        }
    }
    router.GetIntermediateResultManager()->RemoveResultReceiver(&printer);
    dynamic_cast<VTObjectBase*>(result)->release();
    return code == 0 ? 0 : 1;
}
