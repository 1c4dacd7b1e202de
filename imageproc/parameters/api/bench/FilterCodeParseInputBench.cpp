#include <string>

#include <benchmark/benchmark.h>

#include "falvex/FKW_Functions.h"
#include "falvex/VT_QVLParameter.h"

namespace {

using namespace veltrosan;

// A template whose semantic setting "s" takes the lines of region "lines"
// that match pattern as a whole; null when the template is refused.
VTRef<VT_QVLParameter> TemplateWithLinePattern(const std::string& pattern)
{
    const std::string json = R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["lines"]}],
        "TargetROIDefOptions": [{"Name": "lines", "TaskSettingNameArray": ["lt"]}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
        "SemanticProcessingOptions": [{"Name": "s", "ReferenceObjectFilter": {
            "ReferenceTargetROIDefNameArray": ["lines"], "TextLineFilteringCondition":
            {"LineStringRegExPattern": ")" + pattern + R"("}}}]})";
    int code = 0;
    VTRef<VT_QVLParameter> set(FKW_CreateQVLParameter(&code, json.c_str(), nullptr, 0));
    return code == 0 ? set : VTRef<VT_QVLParameter>();
}

void MatchLines(benchmark::State& state, const std::string& pattern, const std::string& line)
{
    VTRef<VT_QVLParameter> set = TemplateWithLinePattern(pattern);
    if (!set) {
        state.SkipWithError("template refused");
        return;
    }
    VT_SemanticSetting* setting = set->GetParameter<VT_SemanticSetting>("s").get();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, "lines", 1, line.c_str(), setting));
}

// One recognised line checked against a template's line pattern, as the
// router does for every text line of every image.
void BM_FilterCodeParseInput(benchmark::State& state)
{
    MatchLines(state, "P<[A-Z]{3}[A-Z<]{39}", "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<");
}
BENCHMARK(BM_FilterCodeParseInput);

// A nested repetition that a backtracking engine takes exponential time
// for, on a text of growing length that fails only at its last character.
void BM_FilterCodeParseInputNestedRepetition(benchmark::State& state)
{
    MatchLines(state, "([A-Z0-9]+-?)+", std::string(static_cast<std::size_t>(state.range(0)), 'A') + "!");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilterCodeParseInputNestedRepetition)->RangeMultiplier(4)->Range(28, 7168)->Complexity();

}  // namespace
