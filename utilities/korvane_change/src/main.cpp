/*
 * Exported entry point of the module: registers the class and returns its result.
 */
#include "korvane_change.h"

__attribute__((visibility("default"))) int main()
{
    return korvane_change_setup();
}
