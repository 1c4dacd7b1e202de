/*
 * Keeps one process-wide table of locator functions, filled on first use with the 1D/PDF417 and
 * DataMatrix entries while the postal slots stay null. The setter overwrites the table in place,
 * so references handed out earlier see the new entries.
 */
#include "localization/LineGroupLocators.h"

#include "scanlocators/KJQ1DLineLocator.h"
#include "scanlocators/KJQDMLineLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

LineGroupLocators builtIn()
{
    LineGroupLocators locators;
    locators.isOneDOrPdf417 = &IsOneDOrPdf417LineGroup;
    locators.isDataMatrix = &IsDataMatrixLineGroup;
    return locators;
}

LineGroupLocators& installed()
{
    static LineGroupLocators locators = builtIn();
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
