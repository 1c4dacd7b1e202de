#include "sections/DecodeChainDriver.h"

#include <atomic>

namespace veltrosan {
namespace kjq {

namespace {

std::atomic<DecodeChainDriver*> g_driver{nullptr};

}  // namespace

DecodeChainDriver* DecodeChainDriver::Get()
{
    return g_driver.load(std::memory_order_acquire);
}

void DecodeChainDriver::Install(DecodeChainDriver* driver)
{
    g_driver.store(driver, std::memory_order_release);
}

}  // namespace kjq
}  // namespace veltrosan
