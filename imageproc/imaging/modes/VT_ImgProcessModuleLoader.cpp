/*
 * Hands binarisation, gray enhancement and scaling to functions looked up by name in an extension
 * library. Each step reads the library name from its mode, asks FindFunction for the entry point
 * and calls it with the caller's images. A failed lookup is logged there and comes back as false
 * from the step.
 */
#include "falvex/VT_ImgProcessModuleLoader.h"

#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

VTImgProModuleLoader& VTImgProModuleLoader::GetInstance()
{
    // Built on the first call; the language makes that initialisation safe when several threads
    // arrive together.
    static VTImgProModuleLoader instance;
    return instance;
}

// The base resolves under its own lock, which also guards the name-to-handle
// map, so steps on several worker threads may call this at once.
template <typename F>
F VTImgProModuleLoader::FindFunction(const std::string& libraryName, const char* functionName)
{
    F function = GetExtendModeTargetFunc<F>(libraryName, functionName);
    if (!function)
        VTLog::m_instance.WriteTextLog(1, "Extension module %s function %s: %d %s", libraryName.c_str(),
                                       functionName, EC_MODULE_NOT_FOUND, OQ_GetErrorString(EC_MODULE_NOT_FOUND));
    // May be null, so callers test it before the call.
    return function;
}

bool VTImgProModuleLoader::BinarizeImg(const VTLX_BinarizationModeStruct& mode, VTRef<VTMatrix>& gray,
                                       VTRef<VTMatrix>& binary)
{
    const std::string name = mode.GetLibFileName();
    // No library named counts as success and leaves the output reference as it was, so true does
    // not prove that an image was made.
    if (name.empty())
        return true;
    auto function = FindFunction<KJQ_BinarizeImgFunc>(name, "KJQ_BinarizeImg");
    return function ? function(mode, gray, binary) : false;
}

bool VTImgProModuleLoader::PreprocessGrayImg(const VTLX_GrayscaleEnhancementModeStruct& mode, VTRef<VTMatrix>& gray,
                                             VTRef<VTMatrix>& enhanced)
{
    const std::string name = mode.GetLibFileName();
    if (name.empty())
        return true;
    auto function = FindFunction<KJQ_PreProcessGrayImgFunc>(name, "KJQ_PreProcessGrayImg");
    return function ? function(mode, gray, enhanced) : false;
}

bool VTImgProModuleLoader::ScaleUpImg(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& image,
                                      VTRef<VTMatrix>& scaled, double scaleX, double scaleY, int interpolation)
{
    const std::string name = mode.GetLibFileName();
    if (name.empty())
        return true;
    auto function = FindFunction<KJQ_ScaleUpImgFunc>(name, "KJQ_ScaleUpImg");
    if (!function)
        return false;
    // Unlike the other two steps, true here says only that the function was found and called, not
    // how it fared.
    function(mode, image, scaled, scaleX, scaleY, interpolation);
    return true;
}

}  // namespace veltrosan
