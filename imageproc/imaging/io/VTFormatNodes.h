#pragma once
// The decoder nodes of the five file formats.
#include "imaging/io/de_Bmp.h"
#include "imaging/io/de_Gif.h"
#include "imaging/io/de_Jpeg.h"
#include "imaging/io/de_Png.h"
#include "imaging/io/de_Tiff.h"
