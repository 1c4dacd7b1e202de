#pragma once

namespace zxing {

// Confidence 0..100 of a two-dimensional reading from the primary (sampling)
// score p and the secondary (codeword) score s, p weighted by w; a p above
// the reference level r gains weight. The fourth and sixth values are unused.
int GetFinalScore(float p, float s, float w, float w2, float r, float x);

}  // namespace zxing
