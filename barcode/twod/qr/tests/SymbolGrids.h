#pragma once

#include <string>
#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

// Module grids of symbols made by the Debian qrencode and zint tools.
namespace symbolgrids {

// A fresh directory for one test's files, and its removal.
std::string makeTempDir();
void removeTempDir(const std::string& dir);

// Runs a shell command and returns its standard output ("" on failure).
std::string runCommand(const std::string& command);

// Writes bytes to a file in dir and returns its path.
std::string writeFile(const std::string& dir, const std::string& name, const std::string& bytes);

// Parses "qrencode -t ASCII -m 0" output ("##" dark, "  " light).
veltrosan::VTRef<zxing::BitMatrix> parseQrencodeAscii(const std::string& text);

// Parses "zint --dump" output: one row of hexadecimal digits per line, most
// significant bit first; the grid is square with one row per line.
veltrosan::VTRef<zxing::BitMatrix> parseZintDump(const std::string& text);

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
