// The engine's last step for an image: the product results made once and
// shared, handed to the filters and then to the receivers.
#include <set>

#include "QVLReader.h"
#include "binding/QVL_ProductModuleManager.h"
#include "results/QVLCapturedResultManager.h"

namespace veltrosan {
namespace zkr {

using basic_structures::CCapturedResultFilter;
using basic_structures::CCapturedResultReceiver;
using basic_structures::ResultImpBase;

namespace {

// A position in this table also indexes m_made and m_results, so a new kind needs both arrays
// enlarged and a case in Offer and Get; without one it would fall into the default and be treated
// as a parsed result.
constexpr CapturedResultItemType kProductKinds[] = {CRIT_DECODED_BARCODES, CRIT_RECOGNIZED_TEXT_LINES,
                                                    CRIT_DETECTED_QUADS, CRIT_NORMALIZED_IMAGES,
                                                    CRIT_PARSED_RESULTS};

// The per-kind results of one delivery, each made on first need.
class ProductResults {
public:
    // Keeps references to the captured result and the set of kinds, so both have to outlive this
    // object.
    ProductResults(QVLCapturedResultImp& captured, const std::set<CapturedResultItemType>& kinds, bool parsing,
                   int code)
        : m_captured(captured), m_kinds(kinds), m_parsing(parsing), m_code(code)
    {
    }

    // Each kind the mask asks for, the template outputs and a product made.
    template <typename Sink>
    void Offer(unsigned int mask, Sink& sink)
    {
        for (size_t k = 0; k < sizeof(kProductKinds) / sizeof(kProductKinds[0]); ++k) {
            const CapturedResultItemType kind = kProductKinds[k];
            if (!(mask & kind))
                continue;
            // Parsed results come from semantic processors and not from the graph's output kinds,
            // so they have their own flag. With outputs {CRIT_DECODED_BARCODES} and no parsing, a
            // mask asking for barcodes and quads yields barcodes alone.
            const bool output = kind == CRIT_PARSED_RESULTS ? m_parsing : m_kinds.count(kind) > 0;
            if (!output)
                continue;
            ResultImpBase* result = Get(k);
            // The pointer arrives as void, so the casts below adjust nothing: it must already
            // point to the interface that belongs to the kind.
            void* face = result ? result->GetCProductResultPtr() : nullptr;
            if (!face)
                continue;
            switch (kind) {
            case CRIT_DECODED_BARCODES:
                sink.OnDecodedBarcodesReceived(static_cast<kjq::CDecodedBarcodesResult*>(face));
                break;
            case CRIT_RECOGNIZED_TEXT_LINES:
                sink.OnRecognizedTextLinesReceived(static_cast<lvz::CRecognizedTextLinesResult*>(face));
                break;
            case CRIT_DETECTED_QUADS:
                sink.OnDetectedQuadsReceived(static_cast<pgz::CDetectedQuadsResult*>(face));
                break;
            case CRIT_NORMALIZED_IMAGES:
                sink.OnNormalizedImagesReceived(static_cast<pgz::CNormalizedImagesResult*>(face));
                break;
            default:
                sink.OnParsedResultsReceived(static_cast<sjk::CParsedResult*>(face));
                break;
            }
        }
    }

private:
    ResultImpBase* Get(size_t k)
    {
        // The flag, not the pointer, tells whether the making was tried. A module that gave null
        // is thus not asked again for each further filter or receiver.
        if (m_made[k])
            return m_results[k].get();
        m_made[k] = true;
        const CapturedResultItemType kind = kProductKinds[k];
        ResultItemList items = m_captured.GetItems(kind);
        QVL_ProductModuleManager& modules = QVL_ProductModuleManager::m_Instance;
        ResultImpBase* made = nullptr;
        switch (kind) {
        case CRIT_DECODED_BARCODES:
            made = modules.GetBarcodeLoader().CreateResult("KJQ_CreateDecodedBarcodesResult", items, &m_captured, kind);
            break;
        case CRIT_RECOGNIZED_TEXT_LINES:
            made = modules.GetTextLineLoader().CreateResult("LVZ_CreateRecognizedTextLinesResult", items, &m_captured,
                                                            kind);
            break;
        // Both document kinds share one entry point, and the kind passed along tells them apart.
        case CRIT_DETECTED_QUADS:
        case CRIT_NORMALIZED_IMAGES:
            made = modules.GetDocumentLoader().CreateResult("PGZ_CreatePGZResult", items, &m_captured, kind);
            break;
        default:
            made = modules.GetCodeParserLoader().CreateResult(items, &m_captured);
            break;
        }
        // Holding the result here gives the filters and the receivers the same object, so a change
        // a filter makes to it is what the receivers see.
        m_results[k] = VTRef<ResultImpBase>(made);
        // A zero code is not written, which leaves whatever code the module set itself.
        if (made && m_code != 0)
            made->SetErrorCode(m_code);
        return made;
    }

    QVLCapturedResultImp& m_captured;
    const std::set<CapturedResultItemType>& m_kinds;
    bool m_parsing;
    int m_code;
    bool m_made[5] = {false, false, false, false, false};
    VTRef<ResultImpBase> m_results[5];
};

}  // namespace

// Takes the finished image's result by its hash, completes it, shows it to the filters and then
// the receivers, and drops it from the manager. Without an image, a manager or a stored result it
// does nothing.
void QVLReader::DealCapturedResult(VTSourceImageObject* sourceImage)
{
    if (!sourceImage || !m_resultManager)
        return;
    const std::string hash = sourceImage->GetHashID();
    VTRef<QVLCapturedResultImp> captured = m_resultManager->GetCapturedResult(hash);
    if (!captured)
        return;
    // Comes before the product results are made, so that those are built from items already
    // connected.
    captured->ConnectReferenceItems();
    // A timeout takes precedence over an error code that the image itself carries.
    const int code = sourceImage->IsTimeOut() ? static_cast<int>(EC_TIMEOUT) : sourceImage->GetErrorCode();
    captured->ResultImpBase::SetErrorCode(code);

    std::set<CapturedResultItemType> none;
    // Without a graph the set is empty, so no kind but parsed results can be offered.
    ProductResults products(*captured, m_graph ? m_graph->GetOutputResultTypes() : none,
                            m_resultManager->ExistSemanticProcessors(), code);
    // Loaded once into a local, so the pointer tested is the pointer walked even if the member
    // changes meanwhile.
    if (ResultFilters* filters = m_filters.load()) {
        filters->Walk([&products](CCapturedResultFilter* filter) {
            products.Offer(filter->GetFilteredResultItemTypes(), *filter);
        });
    }
    if (ResultReceivers* receivers = m_receivers.load()) {
        basic_structures::CCapturedResult* face = captured.get();
        receivers->Walk([&products, face](CCapturedResultReceiver* receiver) {
            // A receiver gets the whole result first and the per-kind results after it, whatever
            // its mask says.
            receiver->OnCapturedResultReceived(face);
            products.Offer(receiver->GetObservedResultItemTypes(), *receiver);
        });
    }
    // Done last, after both walks; the local reference keeps the object alive until the function
    // returns.
    m_resultManager->RemoveCapturedResult(hash);
}

}  // namespace zkr
}  // namespace veltrosan
