#pragma once

#include <string>

#include "ostrune/VTRef.h"
#include "testsupport/ScratchDirTest.h"
#include "twod/common/BitMatrix.h"

// Module grids of symbols made by the Debian qrencode and zint tools.
namespace symbolgrids {

// qrencode of the bytes in a file; extraOptions such as "-v 5 -l H -8".
veltrosan::VTRef<zxing::BitMatrix> qrencodeGrid(const std::string& dir, const std::string& data,
                                                const std::string& extraOptions);

// zint of the bytes in a file; options such as "-b 58 --eci=26".
veltrosan::VTRef<zxing::BitMatrix> zintGrid(const std::string& dir, const std::string& data,
                                            const std::string& options);

// The grid reflected about its diagonal (rows and columns exchanged).
veltrosan::VTRef<zxing::BitMatrix> transposed(const zxing::BitMatrix& grid);

bool sameGrid(const zxing::BitMatrix& a, const zxing::BitMatrix& b);

}  // namespace symbolgrids
