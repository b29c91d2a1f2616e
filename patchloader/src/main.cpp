#include "tolvexbox.h"

__attribute__((visibility("default"))) int main()
{
    return tolvexbox_setup();
}
