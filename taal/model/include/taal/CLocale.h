// The "C" locale, so that numbers in texts read the same whatever the process's locale.
#pragma once

#include <locale.h>

// Made on first use and kept; null when it cannot be made.
locale_t cLocale();
