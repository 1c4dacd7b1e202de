#pragma once
#include "falvex/VTImageNode.h"
#include "falvex/VTMatrix.h"

namespace veltrosan {

// Decodes the node's first page straight into matrix when its decoder
// delivers the rows the matrix keeps (8-bit grey or colour PNG, 24-bit BMP,
// grey or colour JPEG): true with errorCode set when it failed. False, with
// the node as it was, when the file needs the picture path.
// JPEGs are taken only when withJpeg: their rows carry no orientation.
bool ReadNodeRowsIntoMatrix(VTImageNode& node, int colourMode, bool withJpeg, VTMatrix& matrix, int& errorCode);

}  // namespace veltrosan
