#include "vd_tilde.h"

__attribute__((visibility("default"))) int main()
{
    return vd_setup();
}
