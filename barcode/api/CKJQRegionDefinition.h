#pragma once

#include "ostrune/VTObjectBase.h"

// A region the direct reader's PDF line reading names; it carries nothing of
// its own yet.
class CKJQRegionDefinition : public veltrosan::VTObjectBase {
};
