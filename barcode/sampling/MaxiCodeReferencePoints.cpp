#include "sampling/MaxiCodeReferencePoints.h"

namespace veltrosan {
namespace kjq {

const VTPoint_<int> circlecenter(14, 16);

const VTPoint_<int> InnerLocPts[6] = {{11, 10}, {17, 10}, {20, 16}, {17, 22}, {11, 22}, {8, 16}};

const VTPoint_<int> locationpoints[24] = {
    {11, 10}, {10, 9},  {11, 9},  {11, 11},  // top left
    {17, 10}, {17, 9},  {18, 10}, {16, 9},   // top right
    {20, 16}, {21, 16}, {20, 17}, {19, 16},  // right
    {17, 22}, {17, 23}, {16, 23}, {16, 21},  // bottom right
    {11, 22}, {10, 23}, {10, 22}, {11, 21},  // bottom left
    {8, 16},  {7, 16},  {7, 15},  {9, 16},   // left
};

}  // namespace kjq
}  // namespace veltrosan
