#pragma once

// The public value types applications and the kit's libraries exchange.
#include "ostrune/ColourChannelUsageType.h"
#include "ostrune/Contour.h"
#include "ostrune/CoreModule.h"
#include "ostrune/FileImageTag.h"
#include "ostrune/ImageData.h"
#include "ostrune/ImagePixelFormat.h"
#include "ostrune/ImageTag.h"
#include "ostrune/LineSegment.h"
#include "ostrune/Quadrilateral.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"
#include "ostrune/Vector4.h"
#include "ostrune/VideoFrameTag.h"
