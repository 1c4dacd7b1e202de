#pragma once

#include "ostrune/VTExport.h"

// JSON keys of all mode arguments and the morphology operation names, shared
// with the product libraries so their own mode structures use the same keys.
VT_EXTERN_C VT_API const char* const PARAEXPORT_sVTModesArgumentsKeys[];
VT_EXTERN_C VT_API const int PARAEXPORT_iVTModesArgumentsKeys[];
VT_EXTERN_C VT_API const int PARAEXPORT_MODESARGUMENTSKEYS_COUNT;

VT_EXTERN_C VT_API const char* const PARAEXPORT_sVTMorphOperations[];
VT_EXTERN_C VT_API const int PARAEXPORT_iVTMorphOperations[];
VT_EXTERN_C VT_API const int PARAEXPORT_MORPH_OPERATION_COUNT;
