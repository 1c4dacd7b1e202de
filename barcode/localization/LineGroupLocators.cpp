#include "localization/LineGroupLocators.h"

namespace veltrosan {
namespace kjq {

namespace {

LineGroupLocators& installed()
{
    static LineGroupLocators locators;
    return locators;
}

}  // namespace

const LineGroupLocators& GetLineGroupLocators()
{
    return installed();
}

void SetLineGroupLocators(const LineGroupLocators& locators)
{
    installed() = locators;
}

}  // namespace kjq
}  // namespace veltrosan
