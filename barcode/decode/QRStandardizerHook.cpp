#include "decode/QRStandardizerHook.h"

#include <atomic>

namespace veltrosan {
namespace kjq {

namespace {
std::atomic<QRStandardizeFunc> g_standardizer{nullptr};
}  // namespace

void SetQRStandardizer(QRStandardizeFunc func)
{
    g_standardizer.store(func);
}

QRStandardizeFunc GetQRStandardizer()
{
    return g_standardizer.load();
}

}  // namespace kjq
}  // namespace veltrosan
