#pragma once

// Data of the DataBar symbols the classification tests render with zint.
namespace classificationtest {

constexpr char kOmniData[] = "0950110153000";
constexpr char kExpandedData[] = "[01]98898765432106[3202]012345[15]991231";

}  // namespace classificationtest
