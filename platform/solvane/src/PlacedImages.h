#pragma once
#include <vector>

namespace solvane {

// A one-page PDF that holds page `page` of `pdf` with everything but its
// images taken out: the images keep the transformations that place them,
// also inside nested forms, while paths, text, shadings and annotations go.
// `images` receives the number of image placements kept. Empty on failure.
std::vector<char> KeepPlacedImages(const std::vector<char>& pdf, int page, const char* password, int& images);

}  // namespace solvane
