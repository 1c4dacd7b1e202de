/*
 * Answers questions about a parameter set for the capture flow: which kinds of task a template
 * uses, which semantic processors it needs, and whether a recognised text belongs to the input of
 * code parsing. The entry points at the end test their pointers and run the helpers under
 * CallGuarded. The helpers look settings up by name and mostly skip a name that has no setting, so
 * a dangling reference does not end a walk. The parameter set itself is only read.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApiBoundary.h"
#include "falvex/FKW_Functions.h"
#include "falvex/SemanticProcessorGroup.h"
#include "falvex/VTReferenceFilter.h"
#include "falvex/VTRegexPattern.h"
#include "falvex/VT_QVLParameter.h"

using namespace veltrosan;
using veltrosan::fkw::AsParameterSet;
using veltrosan::fkw::CallGuarded;

namespace {

// Points at the caller's own flags, which must be non-null and cleared beforehand. Add only turns
// flags on, so the order of regions does not matter and a walk can stop once all three are set.
struct TaskFlags {
    bool* barcode;
    bool* text;
    bool* document;

    bool AllRegionKinds() const { return *barcode && *text && *document; }
    void Add(const VT_TargetROIDef& region) const
    {
        *barcode = *barcode || region.HasTaskType(TT_BARCODE);
        *text = *text || region.HasTaskType(TT_TEXT);
        *document = *document || region.HasTaskType(TT_TABLE);
    }
};

void checkTaskType(const VT_QVLParameter& set, const char* templateName, const TaskFlags& flags,
                   bool* hasCodeParserTask)
{
    // "*" looks at the regions of the whole set instead of one template. It returns before the
    // semantic settings are read, so hasCodeParserTask keeps the false it was given.
    if (std::string(templateName) == "*") {
        for (const VTRef<VT_TargetROIDef>& region : set.GetTargetROIDefArray()) {
            if (!region)
                continue;
            if (flags.AllRegionKinds())
                return;
            flags.Add(*region);
        }
        return;
    }
    VTRef<VT_LumivexSetting> captureTemplate = set.GetParameter<VT_LumivexSetting>(templateName);
    if (!captureTemplate)
        return;
    std::vector<std::string> names = captureTemplate->GetImageROIProcessingNameArray();
    // Starts with the names already in the list and goes along with it into each addNames call.
    // Regions may refer to each other, so the walk below ends only if a name is not appended again
    // and again.
    std::set<std::string> listed(names.begin(), names.end());
    for (const std::string& semanticName : captureTemplate->GetSemanticProcessingNameArray()) {
        VTRef<VT_SemanticSetting> semantic = set.GetParameter<VT_SemanticSetting>(semanticName);
        if (!semantic)
            continue;
        if (!semantic->GetTaskSettingNameArray().empty())
            *hasCodeParserTask = true;
        if (VTRef<VT_ReferenceObjectFilter> filter = semantic->GetReferenceObjectFilter())
            addNames(names, listed, filter->GetReferenceTargetROIDefNameArray());
    }
    // Names appended here are walked too: every region reached through a
    // chain of reference filters counts.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Read by index because addNames may grow the vector and move its storage, which would
        // break an iterator. If A refers to B and B to C, the list grows from A to A, B, C and the
        // loop visits all three.
        VTRef<VT_TargetROIDef> region = set.GetParameter<VT_TargetROIDef>(names[i]);
        if (!region)
            continue;
        if (const VTRef<VT_ReferenceObjectFilter>& filter = region->GetLocation().GetReferenceObjectFilter())
            addNames(names, listed, filter->GetReferenceTargetROIDefNameArray());
    }
    // Flags are collected in a second pass, so the early return on a full set of kinds cannot cut
    // the reference walk short.
    for (const std::string& name : names) {
        VTRef<VT_TargetROIDef> region = set.GetParameter<VT_TargetROIDef>(name);
        if (!region)
            continue;
        if (flags.AllRegionKinds())
            return;
        flags.Add(*region);
    }
}

// A new group with no reference held: the caller takes the first one.
SemanticProcessorGroup* createSemanticProcessors(const VT_QVLParameter& set, const VT_LumivexSetting& captureTemplate)
{
    // Owned here until release, so an exception while the processors are built frees the
    // half-filled group.
    std::unique_ptr<SemanticProcessorGroup> group(new SemanticProcessorGroup());
    const std::string& parserSettings = set.GetCodeParserSetting();
    for (const std::string& name : captureTemplate.GetSemanticProcessingNameArray()) {
        VTRef<VT_SemanticSetting> setting = set.GetParameter<VT_SemanticSetting>(name);
        if (!setting)
            continue;
        VTRef<SemanticProcessor> processor = MakeRef<SemanticProcessor>(name, setting.get());
        // The setting owns the filter settings and outlives the group.
        if (VTRef<VT_ReferenceObjectFilter> filter = setting->GetReferenceObjectFilter())
            processor->SetReferenceFilter(MakeRef<VTReferenceFilter>(filter.get()));
        // Without parser settings a processor is still added, with its filter but with no task
        // objects.
        if (!parserSettings.empty()) {
            for (const std::string& task : setting->GetTaskSettingNameArray())
                processor->GetTaskObjects().push_back(MakeRef<SJKTaskObject>(task, parserSettings));
        }
        group->GetProcessors().push_back(processor);
    }
    return group.release();
}

// Accepts a text only if it passes each test in turn: region name, element type, line number and
// pattern. A semantic setting with no filter, or a filter with no text line condition, accepts
// nothing.
bool filterCodeParseInput(RegionObjectElementType elementType, const char* targetROIDefName, int lineNumber,
                          const char* text, const VT_SemanticSetting& semanticSetting)
{
    VTRef<VT_ReferenceObjectFilter> filter = semanticSetting.GetReferenceObjectFilter();
    if (!filter)
        return false;
    const std::vector<std::string>& names = filter->GetReferenceTargetROIDefNameArray();
    if (std::find(names.begin(), names.end(), targetROIDefName) == names.end())
        return false;
    if (!VTReferenceFilter::MatchAtomicTypes(elementType, filter->GetAtomicResultTypeArray()))
        return false;
    VTRef<VTLX_TextLineFilteringConditionStruct> condition = filter->GetTextLineFilteringCondition();
    if (!condition)
        return false;
    const std::vector<int>& lines = condition->lineNumbers;
    if (!lines.empty() && std::find(lines.begin(), lines.end(), lineNumber) == lines.end())
        return false;
    // An empty pattern puts no limit on the text; otherwise a null text is matched as an empty
    // one.
    const std::string& pattern = condition->lineStringRegExPattern;
    // Compiled per call; RE2 compiles a line pattern in microseconds.
    if (!pattern.empty() && !VTRegexPattern(pattern).MatchesWholeText(text ? text : ""))
        return false;
    return true;
}

}  // namespace

void FKW_CheckTaskType(QVLParameterBase* base, const char* templateName, bool* hasBarcodeTask, bool* hasTextLineTask,
                       bool* hasDocumentTask, bool* hasCodeParserTask)
{
    // One null output is enough to return with the others left as they were. Past this test the
    // flags are cleared outside the guarded call, so a null base or templateName reports false for
    // all four.
    if (!hasBarcodeTask || !hasTextLineTask || !hasDocumentTask || !hasCodeParserTask)
        return;
    *hasBarcodeTask = *hasTextLineTask = *hasDocumentTask = *hasCodeParserTask = false;
    CallGuarded("FKW_CheckTaskType", [&] {
        VT_QVLParameter* set = AsParameterSet(base);
        if (!set || !templateName)
            return;
        checkTaskType(*set, templateName, TaskFlags{hasBarcodeTask, hasTextLineTask, hasDocumentTask},
                      hasCodeParserTask);
    });
}

SemanticProcessorGroup* FKW_CreateSemanticProcessors(QVLParameterBase* base, VT_LumivexSetting* captureTemplate)
{
    return CallGuarded<SemanticProcessorGroup*>("FKW_CreateSemanticProcessors", nullptr, [&] {
        VT_QVLParameter* set = AsParameterSet(base);
        // Null stands for an unusable argument as well as for an exception caught by the guard; a
        // template with no usable semantic setting gives an empty group instead.
        return set && captureTemplate ? createSemanticProcessors(*set, *captureTemplate) : nullptr;
    });
}

bool FKW_FilterCodeParseInput(RegionObjectElementType elementType, const char* targetROIDefName, int lineNumber,
                              const char* text, VT_SemanticSetting* semanticSetting)
{
    // A failure counts as a refusal, so a text whose check throws is kept out of code parsing.
    return CallGuarded<bool>("FKW_FilterCodeParseInput", false, [&] {
        if (!semanticSetting || !targetROIDefName)
            return false;
        return filterCodeParseInput(elementType, targetROIDefName, lineNumber, text, *semanticSetting);
    });
}
