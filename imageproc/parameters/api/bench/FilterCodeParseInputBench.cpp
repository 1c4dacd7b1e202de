#include <string>

#include <benchmark/benchmark.h>

#include "falvex/FKW_Functions.h"
#include "falvex/VT_QVLParameter.h"

namespace {

using namespace veltrosan;

// One recognised line checked against a template's line pattern, as the
// router does for every text line of every image.
void BM_FilterCodeParseInput(benchmark::State& state)
{
    int code = 0;
    VTRef<VT_QVLParameter> set(FKW_CreateQVLParameter(&code, R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["lines"]}],
        "TargetROIDefOptions": [{"Name": "lines", "TaskSettingNameArray": ["lt"]}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
        "SemanticProcessingOptions": [{"Name": "mrz", "ReferenceObjectFilter": {
            "ReferenceTargetROIDefNameArray": ["lines"], "TextLineFilteringCondition":
            {"LineStringRegExPattern": "P<[A-Z]{3}[A-Z<]{39}"}}}]})", nullptr, 0));
    if (code != 0) {
        state.SkipWithError("template refused");
        return;
    }
    VT_SemanticSetting* setting = set->GetParameter<VT_SemanticSetting>("mrz").get();
    const std::string line = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, "lines", 1, line.c_str(), setting));
}
BENCHMARK(BM_FilterCodeParseInput);

// A nested repetition that a backtracking engine takes exponential time
// for, on a text of growing length that fails only at its last character.
void BM_FilterCodeParseInputNestedRepetition(benchmark::State& state)
{
    int code = 0;
    VTRef<VT_QVLParameter> set(FKW_CreateQVLParameter(&code, R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["lines"]}],
        "TargetROIDefOptions": [{"Name": "lines", "TaskSettingNameArray": ["lt"]}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
        "SemanticProcessingOptions": [{"Name": "ids", "ReferenceObjectFilter": {
            "ReferenceTargetROIDefNameArray": ["lines"], "TextLineFilteringCondition":
            {"LineStringRegExPattern": "([A-Z0-9]+-?)+"}}}]})", nullptr, 0));
    if (code != 0) {
        state.SkipWithError("template refused");
        return;
    }
    VT_SemanticSetting* setting = set->GetParameter<VT_SemanticSetting>("ids").get();
    const std::string line = std::string(static_cast<std::size_t>(state.range(0)), 'A') + "!";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, "lines", 1, line.c_str(), setting));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilterCodeParseInputNestedRepetition)->RangeMultiplier(4)->Range(28, 7168)->Complexity();

}  // namespace
