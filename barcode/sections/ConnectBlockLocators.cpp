/*
 * Keeps a single table of locator pointers: the setter overwrites it whole, and readers get a
 * reference that shows later changes too.
 */
#include "sections/ConnectBlockLocators.h"

namespace veltrosan {
namespace kjq {

namespace {

ConnectBlockLocators& installed()
{
    static ConnectBlockLocators locators;
    return locators;
}

}  // namespace

const ConnectBlockLocators& GetConnectBlockLocators()
{
    return installed();
}

void SetConnectBlockLocators(const ConnectBlockLocators& locators)
{
    installed() = locators;
}

}  // namespace kjq
}  // namespace veltrosan
