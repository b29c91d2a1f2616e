/*
 * Exported entry point of the module: registers the class and returns its result.
 */
#include "pwu_tr.h"

__attribute__((visibility("default"))) int main()
{
    return pwu_tr_setup();
}
