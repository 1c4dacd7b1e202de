#pragma once

// The decoders fill the public detail records; the format bits are Falvex's
// VTBarcodeFormat.
#include "falvex/BarcodeFormats.h"
#include "strigon/BarcodeDetails.h"
