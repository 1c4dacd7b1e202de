/*
 * Gathers barcode bytes and text-line text from regions and hands them to the code-parser library,
 * whose output becomes result items linked to their sources. SemanticProcessFilter adds one region
 * at a time to an input it creates for the first usable one, so an input that is still null means
 * nothing was collected. SemanticProcessParse then runs each of the processor's tasks over that
 * same input through CodeParsing, which appends to a shared list.
 */
#include "SemanticProcessing.h"

#include <cstring>

#include "binding/QVL_ProductModuleManager.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/RegionObjectElement.h"
#include "quillet/RecognizedTextLineElement.h"
#include "strigon/DecodedBarcodeElement.h"

namespace veltrosan {
namespace zkr {

using basic_structures::QVLItemBase;
using intermediate_results::CRegionObjectElement;

namespace {

struct ParseData {
    const unsigned char* bytes = nullptr;
    int length = 0;
};

// The bytes a parser reads from a decoded barcode or a recognised text line.
// The element is checked against the region's type: a product that put
// another element there gives nothing rather than a misread.
ParseData DataOf(RegionObjectElementType type, const CRegionObjectElement* element)
{
    ParseData data;
    if (type == ROET_RECOGNIZED_TEXT_LINE) {
        auto* line = dynamic_cast<const lvz::intermediate_results::CRecognizedTextLineElement*>(element);
        const char* text = line ? line->GetText() : nullptr;
        if (text) {
            data.bytes = reinterpret_cast<const unsigned char*>(text);
            data.length = static_cast<int>(std::strlen(text));
        }
    } else if (auto* barcode = dynamic_cast<const kjq::intermediate_results::CDecodedBarcodeElement*>(element)) {
        data.bytes = barcode->GetBytes();
        data.length = data.bytes ? barcode->GetBytesLength() : 0;
    }
    return data;
}

}  // namespace

void SemanticProcessFilter(VTRegionObject* region, SemanticProcessor* processor, const VTRef<QVLItemBase>& item,
                           VTRef<SJKDataInput>& input)
{
    if (!processor || !region)
        return;
    const RegionObjectElementType type = region->GetRegionType();
    if (type != ROET_DECODED_BARCODE && type != ROET_RECOGNIZED_TEXT_LINE)
        return;
    VTReferenceFilterBase* filter = processor->GetReferenceFilter();
    if (filter && !filter->FilterReference(region))
        return;
    auto* element = static_cast<const CRegionObjectElement*>(region->GetCRegionObjectElementPtr());
    if (!element)
        return;
    const ParseData data = DataOf(type, element);
    // The pointer is tested, not the length: a text line whose text is "" still adds an entry of
    // length 0.
    if (!data.bytes)
        return;
    if (!input)
        input = VTRef<SJKDataInput>(new SJKDataInput());
    input->Append(data.bytes, data.length, element->GetLocation(), item);
}

void SemanticProcessParse(VTSourceImageObject* sourceImage, SemanticProcessor* processor, SJKDataInput* input,
                          ParsedItemList& parsed)
{
    if (!sourceImage || !processor || !input)
        return;
    for (VTRef<SJKTaskObject>& task : processor->GetTaskObjects()) {
        // A failing task does not end the loop, so later tasks still parse the same input and
        // append their items.
        const int code = CodeParsing(task.get(), input, parsed);
        if (code != EC_OK)
            sourceImage->AddErrorCodeInfo(static_cast<ErrorCode>(code), nullptr, nullptr, nullptr, nullptr);
    }
}

int CodeParsing(SJKTaskObject* taskObject, SJKDataInput* input, ParsedItemList& parsed)
{
    if (!taskObject || !input)
        return EC_NULL_POINTER;
    const int count = input->Count();
    // Slot p belongs to input entry p, and a slot the parser leaves null is skipped below. When
    // three lines are joined into one item in slot 0, that item refers to the source of entry 0
    // and slots 1 and 2 add nothing.
    std::vector<QVLItemBase*> items(static_cast<size_t>(count), nullptr);
    int code = EC_OK;
    QVL_ProductModuleManager::m_Instance.GetCodeParserLoader().ParseDataArray(
        taskObject->GetUserData(), count, input->Data(), input->Lengths(), input->Locations(), items.data(),
        taskObject->GetTaskName().c_str(), &code);
    for (int p = 0; p < count; ++p) {
        if (!items[static_cast<size_t>(p)])
            continue;
        VTRef<QVLItemBase> item(items[static_cast<size_t>(p)]);
        VTRef<QVLItemBase> source = input->Item(p);
        item->SetReferenceItem(source);
        parsed.push_back(std::move(item));
    }
    // Items are appended whatever the code is, so a parser that reports an error keeps the items
    // it did make.
    return code;
}

}  // namespace zkr
}  // namespace veltrosan
