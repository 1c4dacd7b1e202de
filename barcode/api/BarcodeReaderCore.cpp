#include "api/BarcodeReaderCore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <uuid/uuid.h>

#include "api/KJQModuleLoader.h"
#include "api/PageRecords.h"
#include "falvex/KJQImgIOModuleLoader.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/EventOutputStruct.h"
#include "ostrune/TaskOutputDispatch.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTSemaphore.h"
#include "ostrune/VTTargetTaskUnit.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kNoTimeout = 2147483647;
constexpr int kAutomaticColour = 2;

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

std::string BarcodeReaderCore::NewGUID()
{
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_upper(id, text);
    return std::string("{") + text + "}";
}

}  // namespace kjq
}  // namespace veltrosan
