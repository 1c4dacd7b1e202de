#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace veltrosan {
namespace kjq {

// The dark (255) pixels of rows [y0, y1) of m (fewer than 65536): per
// column in counts (m.cols of them), left of each column in left (m.cols + 1
// sums, left[0] being 0).
void darkLeftOfColumns(const cv::Mat& m, int y0, int y1, std::vector<std::uint16_t>& counts, std::vector<int>& left);

// darkLeftOfColumns' sums left of each column in 16 bits, for rows rows
// (at most 255) of n columns (at least thirty-two) from first, step bytes
// apart, rows * n under 65536: n + 1 sums into left. Built for AVX2, where
// the compiler can: call it only where Avx2Usable().
void darkLeft16Avx2(const unsigned char* first, std::size_t step, int rows, int n, std::uint16_t* left);

}  // namespace kjq
}  // namespace veltrosan
