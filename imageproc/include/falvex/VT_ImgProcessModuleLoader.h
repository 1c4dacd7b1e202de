#pragma once

#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTModuleLoaderBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Signatures a user extension library exports (plain-C names
// "KJQ_BinarizeImg", "KJQ_PreProcessGrayImg", "KJQ_ScaleUpImg").
using KJQ_BinarizeImgFunc = bool (*)(const VTLX_BinarizationModeStruct&, VTRef<VTMatrix>&, VTRef<VTMatrix>&);
using KJQ_PreProcessGrayImgFunc = bool (*)(const VTLX_GrayscaleEnhancementModeStruct&, VTRef<VTMatrix>&,
                                           VTRef<VTMatrix>&);
using KJQ_ScaleUpImgFunc = void (*)(const VTLX_ScaleUpModeStruct&, const VTRef<VTMatrix>&, VTRef<VTMatrix>&, double,
                                    double, int);

// Hands single image steps to the library a mode names in "LibraryFileName".
// The name goes through the core loader, which takes bare module names from
// the kit's own directories only. A library or function that cannot be found
// makes the step fail (-10065 is logged) and leaves the output untouched.
class VT_API VTImgProModuleLoader : public VTModuleLoaderBase {
public:
    static VTImgProModuleLoader& GetInstance();

    bool BinarizeImg(const VTLX_BinarizationModeStruct& mode, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& binary);
    bool PreprocessGrayImg(const VTLX_GrayscaleEnhancementModeStruct& mode, VTRef<VTMatrix>& gray,
                           VTRef<VTMatrix>& enhanced);
    // False when the library or its function is missing.
    bool ScaleUpImg(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& image, VTRef<VTMatrix>& scaled,
                    double scaleX, double scaleY, int interpolation);

private:
    VTImgProModuleLoader() = default;
    ~VTImgProModuleLoader() override = default;

    template <typename F>
    F FindFunction(const std::string& libraryName, const char* functionName);
};

}  // namespace veltrosan
