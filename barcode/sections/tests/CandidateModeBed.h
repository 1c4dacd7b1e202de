/*
 * Runs one candidate-zones node over a page and hands back its zones, or the regions found in the
 * phase cache. ModeRun builds the stage tree, hangs the node below the line stage, and fills a
 * decoder with the caller's setting, decode section and section output. Run() computes the unit
 * and Zones() goes through Run(), while Regions() just reads the cache, so a test calls one of the
 * first two before it. ScriptedDecodeSection takes the place of real decoding and is steered
 * through its public members.
 */
#pragma once

// One candidate-zones node of a given localization mode below the image
// graph's stage chain, run over a whole page, with a scripted decode section.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "StageTreeFixture.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "sections/PN_CandidateBarcodeZones.h"

namespace candidatebed {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct ResultUnit : SectionResultUnitBase {
    const veltrosan::intermediate_results::CIntermediateResultUnit* ConvertToCIntermediateResultUnit() const override
    {
        return nullptr;
    }
};

// Records what it is handed; "decodes" every element the predicate accepts,
// and reports the task complete once complete() says so.
class ScriptedDecodeSection : public BarcodeDecodeSectionProcesser {
public:
    ScriptedDecodeSection() : BarcodeDecodeSectionProcesser(nullptr, nullptr, nullptr, nullptr) {}
    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>& result, SectionOutputStruct*,
                       bool) override
    {
        auto* element = dynamic_cast<LocalizedBarcodeObject*>(region.get());
        if (!element)
            return -1;
        handed.push_back(VTRef<LocalizedBarcodeObject>(element));
        if (decodes && decodes(*element)) {
            // The result unit is created with the first accepted element, so it stays null when
            // the predicate accepts nothing.
            if (!result)
                result = MakeRef<ResultUnit>();
            result->AddElement(region);
            // An empty object is enough here: a non-null decode result marks the element as
            // decoded.
            element->SetDecodeResult(MakeRef<VTObjectBase>());
            ++decoded;
        }
        return 0;
    }
    void CleanExeCacheData(VTRef<VTRegionObject>, std::vector<VTRef<VTRegionObject>>&) override {}
    bool CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct*) override { return decoded >= completeAfter; }
    bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VTRef<SourceImagePhaseCache>, VT_Quad*) override
    {
        return true;
    }

    std::vector<VTRef<LocalizedBarcodeObject>> handed;
    std::function<bool(const LocalizedBarcodeObject&)> decodes;
    int decoded = 0;
    // The default of 1073741824 keeps the completeness check false; with 2 it turns true at the
    // second accepted element.
    int completeAfter = 1 << 30;
};

// The node of mode over page, its unit computed with decoder.
class ModeRun {
public:
    ModeRun(const cv::Mat& page, int mode, std::uint64_t formats, KJQ_BarcodeReaderTaskSetting* setting,
            BarcodeDecodeSectionProcesser* section = nullptr, SectionOutputStruct* output = nullptr)
        : stages(ContourExtractModeStruct(), LEM_GENERAL, 1, formats), region(Colour(page), stages.tree.get())
    {
        node = new PN_CandidateBarcodeZones(stages.tree.get(), stages.lines, LocalizationModeStruct(static_cast<LocalizationMode>(mode)), formats,
                                            setting);
        // The tree takes the reference, and node stays a plain pointer that is usable as long as
        // stages lives.
        EXPECT_TRUE(stages.tree->PushBackNode(VTRef<ParameterNodeBase>(node)));
        decoder = MakeRef<KJQ_CodeAreaDecoder>();
        decoder->sourceImage = region.source;
        decoder->setting = setting;
        decoder->decodeProcessor = section;
        decoder->sectionOutput = output;
    }

    // Computes the unit once; the processor, null when none was made.
    DP_CandidateBarcodeZones* Run()
    {
        // A null unit is not remembered, so a later call asks the node again.
        if (!unit)
            unit = node->GetData(region.get(), decoder.get(), true);
        return unit ? unit->GetData(false) : nullptr;
    }
    std::vector<VTRef<KJQ_CodeArea>> Zones()
    {
        DP_CandidateBarcodeZones* process = Run();
        VTRef<CandidateZoneList> zones = process ? process->Zones() : nullptr;
        // A missing processor and a missing list both come out as an empty vector.
        return zones ? zones->values() : std::vector<VTRef<KJQ_CodeArea>>();
    }
    std::vector<VTRef<VTRegionObject>> Regions(RegionObjectElementType type)
    {
        return region.cache->GetRegionManager().GetCertainTypeRegions(type);
    }

    // Has to stay above region, whose initialiser reads stages.tree: members are built in
    // declaration order.
    StageTree stages;
    RegionWithSectionCache region;
    PN_CandidateBarcodeZones* node = nullptr;
    VTRef<KJQ_CodeAreaDecoder> decoder;
    VTRef<DW_CandidateBarcodeZones> unit;

private:
    static cv::Mat Colour(const cv::Mat& page)
    {
        // A three-channel page is passed on without copying its pixels; GRAY2BGR needs a single
        // channel for the rest.
        if (page.channels() == 3)
            return page;
        cv::Mat colour;
        cv::cvtColor(page, colour, cv::COLOR_GRAY2BGR);
        return colour;
    }
};

}  // namespace candidatebed
