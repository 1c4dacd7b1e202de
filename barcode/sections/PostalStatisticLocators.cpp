/*
 * Keeps one shared record, built on first use, that the setter overwrites whole, so a reference
 * got earlier sees the new makers.
 */
#include "sections/PostalStatisticLocators.h"

namespace veltrosan {
namespace kjq {

namespace {

PostalStatisticLocators& installed()
{
    static PostalStatisticLocators locators;
    return locators;
}

}  // namespace

const PostalStatisticLocators& GetPostalStatisticLocators()
{
    return installed();
}

void SetPostalStatisticLocators(const PostalStatisticLocators& locators)
{
    installed() = locators;
}

}  // namespace kjq
}  // namespace veltrosan
