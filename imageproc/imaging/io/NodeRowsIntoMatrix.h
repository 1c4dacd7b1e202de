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

// Converts a decoded picture into matrix from its own rows: a packed DIB
// copy of it would be read once and thrown away. errorCode 0, -10012 when
// the picture has no bitmap the DIB reader takes, else as GetMatrixByDIB.
void ReadDecodedPictureIntoMatrix(const VTImage* picture, int colourMode, VTMatrix& matrix, int& errorCode);

}  // namespace veltrosan
