// The kit's sample program: reports which of the kit's libraries load.
#include <cstdio>

#include "ostrune/ErrorCode.h"

int main(int, char**)
{
    std::printf("Ostrune: %s\n", OQ_GetErrorString(0));
    return 0;
}
