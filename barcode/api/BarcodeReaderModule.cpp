#include "strigon/BarcodeReaderModule.h"

namespace veltrosan {
namespace kjq {

namespace {
constexpr const char kBarcodeReaderVersion[] = "10.0.31.5142";
}

const char* CBarcodeReaderModule::GetVersion()
{
    return kBarcodeReaderVersion;
}

}  // namespace kjq
}  // namespace veltrosan

// Every library of the kit exports its version under this one name; a
// lookup in this library's handle finds this definition first.
const char* VT_GetLibVersion()
{
    return veltrosan::kjq::CBarcodeReaderModule::GetVersion();
}
