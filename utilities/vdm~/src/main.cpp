#include "vdm_tilde.h"

__attribute__((visibility("default"))) int main()
{
    return vdm_setup();
}
