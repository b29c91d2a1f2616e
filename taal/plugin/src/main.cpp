#include "rk_tilde.h"

__attribute__((visibility("default"))) int main()
{
    return rk_setup();
}
