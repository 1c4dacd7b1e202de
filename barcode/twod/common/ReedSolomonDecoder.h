#pragma once

#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/GenericGF.h"
#include "twod/common/GenericGFPoly.h"

namespace zxing {

// Corrects a Reed-Solomon block in place (errors only, no erasures).
class ReedSolomonDecoder {
public:
    explicit ReedSolomonDecoder(const GenericGF* field) : m_field(field) {}

    // received: data codewords first, twoS check codewords last. On failure
    // corrections made before the fault may remain in the array.
    bool decode(veltrosan::VTArrayRef<int> received, int twoS, int* correctedCount = nullptr) const;

private:
    // False when a received value lies outside the field.
    bool computeSyndromes(const veltrosan::VTArrayRef<int>& received, veltrosan::VTArrayRef<int>& syndromes,
                          bool& noError) const;
    bool runEuclideanAlgorithm(veltrosan::VTRef<GenericGFPoly> a, veltrosan::VTRef<GenericGFPoly> b, int R,
                               veltrosan::VTRef<GenericGFPoly>& sigma, veltrosan::VTRef<GenericGFPoly>& omega) const;
    // The error locators of the positions 0 .. length - 1 of the word.
    bool findErrorLocations(const GenericGFPoly& sigma, int length, std::vector<int>& locations) const;
    bool findErrorMagnitudes(const GenericGFPoly& omega, const std::vector<int>& locations,
                             std::vector<int>& magnitudes) const;

    const GenericGF* m_field;
};

}  // namespace zxing
