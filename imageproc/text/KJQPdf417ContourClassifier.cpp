/*
 * Creates PDF417 contour classifiers through a process-wide factory pointer held atomically; while
 * none is set, Create returns an empty reference.
 */
#include "falvex/KJQPdf417ContourClassifier.h"

#include <atomic>

namespace veltrosan {

namespace {

std::atomic<KJQPdf417ContourClassifier::Factory> g_factory{nullptr};

}  // namespace

VTRef<KJQPdf417ContourClassifier> KJQPdf417ContourClassifier::Create(VTContourImgBase* contours)
{
    // Loaded once, so test and call use the same pointer.
    const Factory factory = g_factory.load();
    return factory ? factory(contours) : VTRef<KJQPdf417ContourClassifier>();
}

void KJQPdf417ContourClassifier::SetFactory(Factory factory)
{
    g_factory.store(factory);
}

}  // namespace veltrosan
