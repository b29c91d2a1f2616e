#include "zb_tilde.h"

__attribute__((visibility("default"))) int main()
{
    return zb_setup();
}
