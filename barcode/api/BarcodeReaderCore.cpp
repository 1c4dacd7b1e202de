#include "api/BarcodeReaderCore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <uuid/uuid.h>

#include "SolvaneReaderApi.h"
#include "api/BarcodeFormatNames.h"
#include "api/ClampConfidence.h"
#include "api/KJQModuleLoader.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTTransform.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/EventOutputStruct.h"
#include "ostrune/FileContent.h"
#include "ostrune/PlatformShims.h"
#include "ostrune/TaskOutputDispatch.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTSemaphore.h"
#include "ostrune/VTTargetTaskUnit.h"
#include "sections/BarcodeResultClarity.h"
#include "sections/BarcodeResultCommonInfo.h"
#include "strigon/DecodedBarcodeElement.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kNoTimeout = 2147483647;
constexpr int kAutomaticColour = 2;
constexpr int kDibHeaderSize = 40;

char* NewText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

ALGBarcodeFormat CollapseOneD(ALGBarcodeFormat format)
{
    return (format & BF_ONED) ? static_cast<ALGBarcodeFormat>(BF_ONED) : format;
}

int ReadInt32(const unsigned char* bytes)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

constexpr std::array<double, 9> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

tagTextResult* RecordOfElement(const intermediate_results::CDecodedBarcodeElement& element,
                               const std::string& regionName, const std::string& documentName)
{
    const ALGBarcodeFormat format = element.GetFormat();
    const unsigned char* elementBytes = element.GetBytes();
    const int byteCount = elementBytes ? std::max(0, element.GetBytesLength()) : 0;

    auto* localization = new tagLocalizationResult();
    localization->format = CollapseOneD(format);
    localization->formatName = GetBarcodeFormatString(localization->format);
    const basic_structures::CQuadrilateral quad = element.GetLocation();
    int* corners[8] = {&localization->x1, &localization->y1, &localization->x2, &localization->y2,
                       &localization->x3, &localization->y3, &localization->x4, &localization->y4};
    for (int k = 0; k < 4; ++k) {
        *corners[2 * k] = quad.points[k].x;
        *corners[2 * k + 1] = quad.points[k].y;
    }
    localization->angle = element.GetAngle();
    localization->moduleSize = element.GetModuleSize();
    localization->regionName = NewText(regionName);
    localization->documentName = NewText(documentName);
    localization->coordinateType = 1;
    localization->confidence = ClampConfidence(element.GetConfidence());
    std::memcpy(localization->transform, kIdentity.data(), sizeof kIdentity);

    auto* extended = new tagExtendedResult();
    extended->format = format;
    extended->formatName = GetBarcodeFormatString(format);
    extended->confidence = localization->confidence;
    if (byteCount > 0) {
        extended->bytes = new unsigned char[static_cast<std::size_t>(byteCount) + 1];
        std::memcpy(extended->bytes, elementBytes, static_cast<std::size_t>(byteCount));
        extended->bytes[byteCount] = 0;
        extended->bytesLength = byteCount;
    }
    extended->details = CreateRecordDetails(format, element.GetDetails());
    extended->clarity = -1;

    auto* record = new tagTextResult();
    record->format = format;
    record->formatName = extended->formatName;
    std::string text = element.GetText() ? element.GetText() : "";
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    record->text = NewText(text);
    if (byteCount > 0) {
        record->bytes = new unsigned char[static_cast<std::size_t>(byteCount) + 1];
        std::memcpy(record->bytes, extended->bytes, static_cast<std::size_t>(byteCount) + 1);
        record->bytesLength = byteCount;
    }
    record->localization = localization;
    record->details = CreateRecordDetails(format, element.GetDetails());
    record->extendedCount = 1;
    record->extended = new tagExtendedResult*[1]{extended};
    record->isDpm = element.IsDPM() ? 1 : 0;
    record->isMirrored = element.IsMirrored() ? 1 : 0;
    return record;
}

// The details record of the result's own format, by the records' rule.
CBarcodeDetails* DetailsOfResult(zxing::Result& result, ALGBarcodeFormat format)
{
    COneDCodeDetails oneD;
    const CBarcodeDetails* source = nullptr;
    if (format & BF_ONED) {
        CopyOneDResultDetails(result, oneD);
        source = &oneD;
    } else if (format == BF_QR_CODE) {
        source = &result.getQRCodeDetails();
    } else if (format == BF_PDF417) {
        source = &result.getPDF417Details();
    } else if (format == BF_DATAMATRIX) {
        source = &result.getDataMatrixDetails();
    } else if (format == BF_AZTEC) {
        source = &result.getAztecDetails();
    }
    return CreateRecordDetails(format, source);
}

char* NewBytesText(const std::string& text, int& length)
{
    length = static_cast<int>(text.size());
    if (text.empty())
        return nullptr;
    return NewText(text);
}

tagExtendedResult* ExtendedOfResult(zxing::Result& result, int kind, int confidence, zxing::Result::Bytes bytes,
                                    const std::string& accompanying)
{
    auto* extended = new tagExtendedResult();
    extended->kind = kind;
    extended->format = result.getBarcodeFormat();
    extended->formatName = GetBarcodeFormatString(extended->format);
    extended->confidence = confidence;
    if (bytes && bytes->size() > 0) {
        const std::size_t size = static_cast<std::size_t>(bytes->size());
        extended->bytesLength = bytes->size();
        extended->bytes = new unsigned char[size + 1];
        std::memcpy(extended->bytes, bytes->data(), size);
        extended->bytes[size] = 0;
    }
    extended->accompanyingText = NewBytesText(accompanying, extended->accompanyingTextLength);
    extended->details = DetailsOfResult(result, extended->format);
    extended->clarity = -1;
    return extended;
}

// Handle of each PDF reader module by name; handles are never closed, as
// with every module of the kit.
struct PdfLibraries {
    std::mutex lock;
    std::map<std::string, void*> handles;
};

PdfLibraries& PdfLibrariesOfProcess()
{
    static PdfLibraries* libraries = new PdfLibraries();
    return *libraries;
}

int MapPdfResult(int result)
{
    if (result == 0 || result == EC_TIMEOUT)
        return result;
    return EC_PDF_READ_FAILED;
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes)
{
    std::string content;
    if (!ReadFileContent(path, content))
        return false;
    bytes.assign(content.begin(), content.end());
    return true;
}

// Records made on one page or image, then handed on.
void SetPage(TextResultList& records, int pageIndex)
{
    for (tagTextResult* record : records)
        if (record->localization)
            record->localization->pageNumber = pageIndex;
}

void Append(TextResultList& from, TextResultList& to)
{
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

}  // namespace

BarcodeReaderCore::BarcodeReaderCore()
{
    KJQModuleLoader::m_Instance.Init();
    KJQImgIOModuleLoader::m_Instance.Init();
}

BarcodeReaderCore::~BarcodeReaderCore() = default;

bool BarcodeReaderCore::IsPDFBytes(const unsigned char* bytes, int length)
{
    return bytes && length >= 4 && std::memcmp(bytes, "%PDF", 4) == 0;
}

bool BarcodeReaderCore::IsPDFFile(const char* path, int& code)
{
    code = EC_OK;
    std::ifstream file(path ? path : "", std::ios::binary);
    if (!path || !file) {
        code = EC_FILE_NOT_FOUND;
        return false;
    }
    unsigned char head[4] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    return file.gcount() == 4 && IsPDFBytes(head, 4);
}

int BarcodeReaderCore::DecodeFile(const char* path, int index)
{
    int code = EC_OK;
    const bool isPdf = IsPDFFile(path, code);
    if (code != EC_OK)
        return code;
    VTLog& log = VTLog::m_instance;
    if (log.AllowLogging(1, kLogModeText))
        log.WriteTextLog(1, "File: %s", path);
    const bool dirLayer = log.AllowLogging(1, kLogModeImage);
    if (dirLayer) {
        const char* slash = std::strrchr(path, '/');
        log.AddDirLayer(slash ? slash + 1 : path);
    }
    m_documentName = path;
    if (isPdf)
        code = DecodePDFFile(path, 0.0f, 0, index);
    else
        code = KJQImgIOModuleLoader::m_Instance.KJQ_DecodeFile(path, this, &BeforeDecodeImage, &DecodingImage,
                                                               &AfterDecodeImage, &m_pageCount, &PreCheckPage, index);
    if (dirLayer)
        log.PopDirLayer();
    return code;
}

int BarcodeReaderCore::DecodeFileInMemory(const unsigned char* bytes, int length, int index)
{
    m_documentName = NewGUID();
    if (IsPDFBytes(bytes, length))
        return DecodePDFStream(bytes, length, 0.0f, 0, index);
    if (!bytes || length <= 0)
        return EC_UNKNOWN;
    return KJQImgIOModuleLoader::m_Instance.KJQ_DecodeStream(bytes, static_cast<unsigned int>(length), this,
                                                             &BeforeDecodeImage, &DecodingImage, &AfterDecodeImage,
                                                             &m_pageCount, &PreCheckPage, index);
}

int BarcodeReaderCore::DecodePDFFile(const char* path, float dpi, int option, int value)
{
    std::vector<unsigned char> bytes;
    if (!path || !ReadWholeFile(path, bytes))
        return EC_FILE_NOT_FOUND;
    m_documentName = path;
    return DecodePDFStream(bytes.data(), static_cast<int>(bytes.size()), dpi, option, value);
}

int BarcodeReaderCore::BeforeDecodeImage(void* context, int pageCount)
{
    static_cast<BarcodeReaderCore*>(context)->m_pageCount = pageCount;
    return 0;
}

int BarcodeReaderCore::PreCheckPage(void*, unsigned int) { return 1; }

int BarcodeReaderCore::DecodingImage(void* context, const unsigned char* dib, unsigned int dibLength,
                                     unsigned int pageIndex, int* code, int, int orientation)
{
    auto* core = static_cast<BarcodeReaderCore*>(context);
    TextResultList page;
    const int length = static_cast<int>(std::min<unsigned int>(dibLength, 0x7FFFFFFF));
    const int result = core->DecodeDIBBuffer(core->m_documentName, dib, length, page);
    if (result == EC_OK || result == EC_TIMEOUT) {
        const std::array<double, 9> transform = CalTransformMatrix(orientation, dib, length);
        for (tagTextResult* record : page) {
            record->localization->pageNumber = static_cast<int>(pageIndex);
            std::memcpy(record->localization->transform, transform.data(), sizeof transform);
        }
        Append(page, core->m_results);
    }
    if (code)
        *code = result;
    return result;
}

int BarcodeReaderCore::AfterDecodeImage(void*) { return 0; }

int BarcodeReaderCore::DecodeDIBBuffer(const std::string& documentName, const unsigned char* dib, int dibLength,
                                       TextResultList& out)
{
    if (!dib || dibLength <= 0)
        return EC_UNKNOWN;
    VTRef<VTMatrix> image = MakeRef<VTMatrix>();
    int code = EC_OK;
    VTMatrix::GetMatrixByDIB(dib, dibLength, code, kAutomaticColour, image.get());
    if (code != EC_OK)
        return code;
    const std::string previous = m_documentName;
    m_documentName = documentName;
    DecodeDUZImg(image.get(), out);
    m_documentName = previous;
    return EC_OK;
}

int BarcodeReaderCore::DecodeBuffer(const unsigned char* buffer, int width, int height, int stride,
                                    ImagePixelFormat format, TextResultList& out)
{
    const auto start = std::chrono::steady_clock::now();
    VTLog::m_instance.WriteFuncStartLog(1, "BarcodeReaderCore::DecodeBuffer");
    VTRef<VTMatrix> image = MakeRef<VTMatrix>();
    int code = EC_OK;
    VTMatrix::GetMatrixByBuffer(buffer, width, height, stride, format, code, kAutomaticColour, image.get(),
                                CCUT_UNSET);
    if (code == EC_OK)
        DecodeDUZImg(image.get(), out);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    VTLog::m_instance.WriteFuncEndLog(1, "BarcodeReaderCore::DecodeBuffer", static_cast<int>(elapsed.count()));
    return code;
}

void BarcodeReaderCore::DecodeDUZImg(VTMatrix* image, TextResultList& out)
{
    out.clear();
    VTRef<VTDependencyGraph> graph = m_graph;
    if (!graph || !image || image->empty())
        return;
    std::deque<VTRef<VTTaskOutput>> outputs;
    VTRef<VTTaskOutput> first;
    if (!graph->LoadSourceImageToQueue(image, first, kNoTimeout) || !first)
        return;
    outputs.push_back(first);
    std::deque<VTRef<VTTargetTaskUnit>> units;
    VTSemaphore semaphore(0);
    EventOutputStruct events;
    events.taskOutputs = &outputs;
    events.taskUnits = &units;
    events.semaphore = &semaphore;

    // Each walk hands every output's next result to its definition; units
    // made ready run before the next walk, until nothing is left to hand on.
    for (bool dispatched = true; dispatched;) {
        dispatched = false;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            VTTaskOutput* output = outputs[i].get();
            const VTRef<VTRegionObject>& target = output->GetTargetRegion();
            VTTargetROIDef* def = target ? graph->GetTargetROIDefNode(target->GetTargetROIDefName()) : nullptr;
            dispatched = HandleNextTaskResult(*output, def, &events) || dispatched;
        }
        if (!units.empty()) {
            while (!units.empty()) {
                VTRef<VTTargetTaskUnit> unit = units.front();
                units.pop_front();
                unit->Process();
                unit->FinishTask();
            }
            graph->CheckPriorityOverflow();
            dispatched = true;
        }
    }
    ConvertDecodedBarcodeElement(outputs, out);
    VTLog::m_instance.WriteTextLog(9, "DecodeDUZImg vecResults %d", static_cast<int>(out.size()));
    VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(graph.get());
}

void BarcodeReaderCore::ConvertDecodedBarcodeElement(const std::deque<VTRef<VTTaskOutput>>& outputs,
                                                     TextResultList& out) const
{
    for (const VTRef<VTTaskOutput>& output : outputs) {
        if (!output)
            continue;
        const VTRef<VTRegionObject>& target = output->GetTargetRegion();
        for (int j = 0; j < output->GetResultCount(); ++j) {
            VTRef<VTTaskOutputAtomResult> atom = output->GetTaskResult(j);
            const VTRegionObject* region = atom ? atom->GetRegion().get() : nullptr;
            if (!region || region->GetRegionType() != ROET_DECODED_BARCODE)
                continue;
            const auto* element = dynamic_cast<const intermediate_results::CDecodedBarcodeElement*>(region);
            if (!element)
                continue;
            const std::string& regionName = !region->GetTargetROIDefName().empty() || !target
                                                ? region->GetTargetROIDefName()
                                                : target->GetTargetROIDefName();
            out.push_back(RecordOfElement(*element, regionName, m_documentName));
        }
    }
}

bool BarcodeReaderCore::GetResultRawBytes(const zxing::Result& result, unsigned char*& bytes, int& length)
{
    const zxing::Result::Bytes raw = result.getRawBytes();
    bytes = nullptr;
    length = 0;
    if (!raw || raw->size() == 0)
        return false;
    const std::size_t size = static_cast<std::size_t>(raw->size());
    length = raw->size();
    bytes = new unsigned char[size + 1];
    std::memcpy(bytes, raw->data(), size);
    bytes[size] = 0;
    return true;
}

void BarcodeReaderCore::ConvertBarcodeResult(const std::vector<VTRef<zxing::Result>>& results, TextResultList& out,
                                             int width, int height) const
{
    out.clear();
    const bool percent = m_options && m_options->getResultCoordinateType() == 2;
    for (const VTRef<zxing::Result>& held : results) {
        if (!held || held->getIsUnrecognized())
            continue;
        zxing::Result& result = *held;
        const ALGBarcodeFormat format = result.getBarcodeFormat();
        const int confidence = ClampConfidence(result.getConfScore());

        auto* localization = new tagLocalizationResult();
        localization->stage = 32;
        localization->format = CollapseOneD(format);
        localization->formatName = GetBarcodeFormatString(localization->format);
        localization->angle = result.getAngle();
        localization->moduleSize = result.getModuleSize();
        // A decoder result names neither its region nor its document.
        localization->regionName = NewText("");
        localization->documentName = NewText(m_documentName);
        localization->coordinateType = percent ? 2 : 1;
        localization->confidence = confidence;
        int* corners[8] = {&localization->x1, &localization->y1, &localization->x2, &localization->y2,
                           &localization->x3, &localization->y3, &localization->x4, &localization->y4};
        const zxing::Result::Points& points = result.getResultPoints();
        for (std::size_t k = 0; k < 4 && k < points.size(); ++k) {
            if (!points[k])
                continue;
            float x = points[k]->getX(), y = points[k]->getY();
            if (percent && width > 0 && height > 0) {
                x = x / static_cast<float>(width) * 100.0f;
                y = y / static_cast<float>(height) * 100.0f;
            }
            *corners[2 * k] = static_cast<int>(x);
            *corners[2 * k + 1] = static_cast<int>(y);
        }
        localization->accompanyingText =
            NewBytesText(result.getAccompanyText(), localization->accompanyingTextLength);
        std::memcpy(localization->transform, kIdentity.data(), sizeof kIdentity);

        std::vector<tagExtendedResult*> extended;
        tagExtendedResult* standard =
            ExtendedOfResult(result, 0, confidence, result.getRawBytes(), result.getAccompanyText());
        if (VTRef<zxing::BitMatrix> grid = result.getSamplingResult()) {
            const int w = static_cast<int>(grid->getWidth()), h = static_cast<int>(grid->getHeight());
            if (w > 0 && h > 0) {
                standard->samplingImage = new unsigned char[static_cast<std::size_t>(w) * h];
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        standard->samplingImage[static_cast<std::size_t>(y) * w + x] = grid->get(x, y) ? 0 : 1;
                standard->samplingWidth = w;
                standard->samplingHeight = h;
                if (m_options && m_options->getReturnBarcodeZoneClarity() != 0)
                    standard->clarity = CalcBarcodeResultClarity(result);
            }
        }
        extended.push_back(standard);
        if (result.getFullBytes() && result.getFullBytes()->size() > 0)
            extended.push_back(ExtendedOfResult(result, 1, result.getConfScore(), result.getFullBytes(),
                                                result.getAccompanyText()));
        for (const VTRef<zxing::Result>& candidate : result.getCandidateResults()) {
            if (!candidate)
                continue;
            tagExtendedResult* reading = ExtendedOfResult(*candidate, 2, result.getConfScore(),
                                                          candidate->getRawBytes(), result.getAccompanyText());
            extended.push_back(reading);
        }

        auto* record = new tagTextResult();
        record->format = standard->format;
        record->formatName = standard->formatName;
        std::string text = result.getText();
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
        record->text = NewText(text);
        if (standard->bytes) {
            record->bytesLength = standard->bytesLength;
            record->bytes = new unsigned char[static_cast<std::size_t>(standard->bytesLength) + 1];
            std::memcpy(record->bytes, standard->bytes, static_cast<std::size_t>(standard->bytesLength) + 1);
        }
        record->localization = localization;
        record->details = DetailsOfResult(result, format);
        record->extendedCount = static_cast<int>(extended.size());
        record->extended = new tagExtendedResult*[extended.size()];
        std::copy(extended.begin(), extended.end(), record->extended);
        record->isDpm = result.getIsDPM() ? 1 : 0;
        record->isMirrored = result.getIsMirrored() ? 1 : 0;
        out.push_back(record);
    }
}

std::array<double, 9> BarcodeReaderCore::CalTransformMatrix(int orientation, const unsigned char* dib, int dibLength)
{
    std::array<double, 9> transform = kIdentity;
    if (orientation < 2 || orientation > 8 || !dib || dibLength < kDibHeaderSize)
        return transform;
    const int w = std::abs(ReadInt32(dib + 4));
    const int h = std::abs(ReadInt32(dib + 8));
    using P = VTPoint_<int>;
    const P sources[7][4] = {
        {P(w, 0), P(0, 0), P(0, h), P(w, h)}, {P(w, h), P(0, h), P(0, 0), P(w, 0)},
        {P(0, h), P(w, h), P(w, 0), P(0, 0)}, {P(0, 0), P(0, h), P(w, h), P(w, 0)},
        {P(0, h), P(0, 0), P(w, 0), P(w, h)}, {P(w, h), P(w, 0), P(0, 0), P(0, h)},
        {P(w, 0), P(w, h), P(0, h), P(0, 0)}};
    const P upright[4] = {P(0, 0), P(w, 0), P(w, h), P(0, h)};
    const P turned[4] = {P(0, 0), P(h, 0), P(h, w), P(0, w)};
    VTRef<VTMatrix> m =
        VTTransform::GetPerspectiveTransform(sources[orientation - 2], orientation <= 4 ? upright : turned, 4);
    if (!m || m->GetMat().rows < 3 || m->GetMat().cols < 3)
        return transform;
    cv::Mat values;
    m->GetMat().convertTo(values, CV_64F);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transform[static_cast<std::size_t>(r * 3 + c)] = values.at<double>(r, c);
    return transform;
}

std::string BarcodeReaderCore::NewGUID()
{
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_upper(id, text);
    return std::string("{") + text + "}";
}

void* BarcodeReaderCore::LoadPdfLibrary()
{
    PdfLibraries& libraries = PdfLibrariesOfProcess();
    std::lock_guard<std::mutex> hold(libraries.lock);
    void*& handle = libraries.handles[m_pdfModuleName];
    if (!handle)
        m_moduleLoader.LoadModule(m_pdfModuleName, handle, 0, false, nullptr);
    m_pdfLibrary = handle;
    return handle;
}

void* BarcodeReaderCore::PdfFunction(const char* name)
{
    void* library = LoadPdfLibrary();
    return library ? GetProcAddress(library, name) : nullptr;
}

int BarcodeReaderCore::DecodePDFStream(const unsigned char* bytes, int length, float dpi, int option, int value)
{
    auto convert = reinterpret_cast<SolvaneConvertPdfStreamToImageExFn>(PdfFunction("ConvertPdfStreamToImageEx"));
    if (!convert)
        return EC_PDF_DLL_MISSING;
    if (!bytes || length <= 0)
        return EC_UNKNOWN;
    PdfContext context{this, value};
    const int result = convert(bytes, static_cast<unsigned int>(length), option, "", &context, nullptr,
                               dpi > 0 ? dpi : 300.0f, &BeforeDecodePDF, &DecodingPDF, &AfterDecodePDF,
                               &PreCheckPDFPage);
    return MapPdfResult(result);
}

int BarcodeReaderCore::DecodePDFStreamByExtractImages(const unsigned char* bytes, int length, int value)
{
    auto extract = reinterpret_cast<SolvaneExtractAllImagesFn>(PdfFunction("ExtractAllImages"));
    if (!extract)
        return EC_PDF_DLL_MISSING;
    if (!bytes || length <= 0)
        return EC_UNKNOWN;
    PdfContext context{this, value};
    return MapPdfResult(
        extract(bytes, static_cast<unsigned int>(length), "", &context, &DecodingPDFFromExtractImg));
}

int BarcodeReaderCore::BeforeDecodePDF(void* context, int pageCount)
{
    static_cast<PdfContext*>(context)->core->m_pageCount = pageCount;
    return 0;
}

int BarcodeReaderCore::PreCheckPDFPage(void* context, int pageIndex)
{
    const BarcodeReaderCore* core = static_cast<PdfContext*>(context)->core;
    if (!core->m_options)
        return 1;
    const std::vector<int> pages = core->m_options->getPages();
    return pages.empty() || std::find(pages.begin(), pages.end(), pageIndex) != pages.end() ? 1 : 0;
}

int BarcodeReaderCore::DecodingPDF(int failed, void* context, const unsigned char* dib, unsigned int dibLength, int,
                                   int, int pageIndex, int, int)
{
    if (failed)
        return EC_PDF_READ_FAILED;
    BarcodeReaderCore* core = static_cast<PdfContext*>(context)->core;
    TextResultList page;
    const int code = core->DecodeDIBBuffer(core->m_documentName, dib, static_cast<int>(dibLength), page);
    if (code != EC_OK)
        return code;
    SetPage(page, pageIndex);
    Append(page, core->m_results);
    return 0;
}

int BarcodeReaderCore::AfterDecodePDF(void*) { return 0; }

int BarcodeReaderCore::DecodingPDFFromExtractImg(int, void* context, const unsigned char* dib, unsigned int dibLength,
                                                 int angle, int pageIndex, float scaleX, float scaleY, int, int,
                                                 const int* placement)
{
    BarcodeReaderCore* core = static_cast<PdfContext*>(context)->core;
    TextResultList image;
    const int code = core->DecodeDIBBuffer(core->m_documentName, dib, static_cast<int>(dibLength), image);
    if (code != EC_OK)
        return code;
    const int x = placement ? placement[0] : 0, y = placement ? placement[1] : 0;
    const int width = placement ? placement[2] : 0, height = placement ? placement[3] : 0;
    VTRef<VTMatrix> rotation = VTTransform::GetRotationMatrix(VTPoint_<float>(width * 0.5f, height * 0.5f), angle, 1.0);
    VTRef<VTMatrix> inverse = rotation ? VTTransform::GetRotateInvertedMatrix(rotation.get()) : VTRef<VTMatrix>();
    for (tagTextResult* record : image) {
        tagLocalizationResult& l = *record->localization;
        int* corners[8] = {&l.x1, &l.y1, &l.x2, &l.y2, &l.x3, &l.y3, &l.x4, &l.y4};
        VTPoint_<int> points[4];
        for (int k = 0; k < 4; ++k)
            points[k] = VTPoint_<int>(static_cast<int>(*corners[2 * k] * scaleX),
                                      static_cast<int>(*corners[2 * k + 1] * scaleY));
        VTPoint_<int> placed[4] = {points[0], points[1], points[2], points[3]};
        if (inverse)
            VTTransform::CalRotatePts(points, placed, 4, inverse.get());
        for (int k = 0; k < 4; ++k) {
            *corners[2 * k] = placed[k].x + x;
            *corners[2 * k + 1] = placed[k].y + y;
        }
        l.pageNumber = pageIndex;
    }
    Append(image, core->m_results);
    return 0;
}

}  // namespace kjq
}  // namespace veltrosan
