#include "localization/KJQ1DContourLocator.h"

#include <atomic>

namespace veltrosan {
namespace kjq {

namespace {

std::atomic<KJQ1DContourLocator::Factory> g_factory{nullptr};

}  // namespace

VTRef<KJQ1DContourLocator> KJQ1DContourLocator::Create(VTContourImg* contours, int maxThreads)
{
    const Factory factory = g_factory.load();
    return factory ? factory(contours, maxThreads) : VTRef<KJQ1DContourLocator>();
}

void KJQ1DContourLocator::SetFactory(Factory factory)
{
    g_factory.store(factory);
}

}  // namespace kjq
}  // namespace veltrosan
