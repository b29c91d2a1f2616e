#include "hwn_tilde.h"

__attribute__((visibility("default"))) int main()
{
    return hwn_setup();
}
