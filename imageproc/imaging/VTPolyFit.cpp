#include "falvex/VTPolyFit.h"

#include <opencv2/core.hpp>

#include "VTOpenCvGuard.h"

namespace veltrosan {

bool VTPolyFit::PolyFit(const std::vector<VTPoint_<int>>& points, int degree, std::vector<double>& coefficients)
{
    coefficients.clear();
    if (points.size() <= 1 || degree < 1)
        return false;
    const int terms = degree + 1;
    cv::Mat A(terms, terms, CV_64FC1, cv::Scalar(0));
    cv::Mat B(terms, 1, CV_64FC1, cv::Scalar(0));
    std::vector<double> powers(static_cast<size_t>(2 * degree + 1));
    for (const auto& p : points) {
        powers[0] = 1.0;
        for (size_t k = 1; k < powers.size(); ++k)
            powers[k] = powers[k - 1] * p.x;
        for (int j = 0; j < terms; ++j) {
            for (int k = 0; k < terms; ++k)
                A.at<double>(j, k) += powers[static_cast<size_t>(j + k)];
            B.at<double>(j, 0) += p.y * powers[static_cast<size_t>(j)];
        }
    }
    cv::Mat k(terms, 1, CV_64FC1, cv::Scalar(0));
    bool solved = false;
    RunOpenCvGuarded("PolyFit", [&] { solved = cv::solve(A, B, k, cv::DECOMP_LU); });
    if (!solved)
        k.setTo(cv::Scalar(0));
    for (int i = 0; i < terms; ++i)
        coefficients.push_back(k.at<double>(i, 0));
    return true;
}

}  // namespace veltrosan
