#pragma once

#include <utility>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "twod/pdf417/ModulusPoly.h"

namespace zxing {
namespace pdf417 {

class ModulusGF;

// Reed-Solomon decoding over GF(929) (PDF417, errors and erasures) or
// GF(113) (DotCode, errors only).
class ErrorCorrection : public veltrosan::VTObjectBase {
public:
    explicit ErrorCorrection(bool isPDF417);

    // Corrects received (value, tag) pairs in place; corrected positions get
    // tag 0. errorsCorrected is only meaningful when true is returned.
    bool decode(std::vector<std::pair<int, int>>& received, int numECCodewords, const std::vector<int>& erasures,
                int& errorsCorrected);

    veltrosan::VTArrayRef<ModulusPoly::Ref> runEuclideanAlgorithm(ModulusPoly::Ref a, ModulusPoly::Ref b, int R);
    bool findErrorLocations(std::vector<int>& locations, const ModulusPoly::Ref& errorLocator);
    bool findErrorMagnitudes(std::vector<int>& magnitudes, const ModulusPoly::Ref& errorEvaluator,
                             const ModulusPoly::Ref& errorLocator, const std::vector<int>& locations);

private:
    ModulusGF* m_field;
};

}  // namespace pdf417
}  // namespace zxing
