#include "falvex/ImageProcessingModule.h"

#include "falvex/FKW_Functions.h"
#include "parameters/api/ImageProcessingVersion.h"

namespace veltrosan {
namespace fkw {

const char* CImageProcessingModule::GetVersion()
{
    return kImageProcessingVersion;
}

}  // namespace fkw
}  // namespace veltrosan

// Every library of the kit exports its version under this one name; a
// lookup in this library's handle finds this definition first.
const char* VT_GetLibVersion()
{
    return veltrosan::fkw::CImageProcessingModule::GetVersion();
}
