#include "oned/OwnModuleScoreMemo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "api/KJQ_CodeArea.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

OwnModuleScoreMemo::Windows OwnModuleScoreMemo::ZeroedWindows()
{
    void* block = std::calloc(std::size_t{1} << kSlotBits, sizeof(Window));
    if (block == nullptr)
        throw std::bad_alloc();
    return Windows(static_cast<Window*>(block));
}

OwnModuleScoreMemo::Context OwnModuleScoreMemo::Context::Of(const DecodeFragmentInfo& info, const int* reference,
                                                            int count)
{
    const PatternFormatInfo& f = *info.formatInfo;
    Context c;
    c.count = count;
    std::copy(reference, reference + count, c.reference);
    c.moduleSize = f.moduleSize;
    c.onePixelScale = f.allowOneOutlier ? f.pixelScale : 0;
    // The module itself, not the weight the scores take from it: equal
    // modules give equal weights.
    const float area =
        info.decoder != nullptr && info.decoder->mCodeArea != nullptr ? info.decoder->mCodeArea->moduleSize : -1.0f;
    std::memcpy(&c.areaModuleBits, &area, sizeof area);
    c.estimateModule = f.estimateModule;
    c.allowOneOutlier = f.allowOneOutlier;
    return c;
}

bool OwnModuleScoreMemo::Context::operator==(const Context& other) const
{
    // The whole reference array: past count it is zero in every context
    // (Of copies count elements), and a compare of fixed size stays inline.
    return count == other.count && moduleSize == other.moduleSize && onePixelScale == other.onePixelScale &&
           areaModuleBits == other.areaModuleBits && estimateModule == other.estimateModule &&
           allowOneOutlier == other.allowOneOutlier && std::memcmp(reference, other.reference, sizeof reference) == 0;
}

std::uint64_t OwnModuleScoreMemo::SerialOf(const Context& context)
{
    if (contexts_[lastContext_].serial != 0 && contexts_[lastContext_].context == context)
        return contexts_[lastContext_].serial;
    // A row's guard searches and its middle guard's take turns: the other
    // context of the two asked for last comes next. No two known contexts
    // are equal, so the order they are looked at in changes no serial.
    if (contexts_[otherContext_].serial != 0 && contexts_[otherContext_].context == context) {
        std::swap(lastContext_, otherContext_);
        return contexts_[lastContext_].serial;
    }
    for (int k = 0; k < kContexts; ++k) {
        if (contexts_[k].serial != 0 && contexts_[k].context == context) {
            otherContext_ = lastContext_;
            lastContext_ = k;
            return contexts_[k].serial;
        }
    }
    // The oldest context known makes way.
    KnownContext& known = contexts_[nextContext_];
    known.context = context;
    known.serial = nextSerial_++;
    otherContext_ = lastContext_;
    lastContext_ = nextContext_;
    nextContext_ = (nextContext_ + 1) % kContexts;
    return known.serial;
}

}  // namespace kjq
}  // namespace veltrosan
