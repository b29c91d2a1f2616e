#include "vds_tilde.h"

__attribute__((visibility("default"))) int main()
{
    return vds_setup();
}
