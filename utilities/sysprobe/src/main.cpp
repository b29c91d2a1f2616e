#include "sysprobe.h"

__attribute__((visibility("default"))) int main()
{
    return sysprobe_setup();
}
