// The pwu_tr class of the host: one interface text in four languages.
#pragma once

// Registers the class and its messages; writes the banner to standard output.
int pwu_tr_setup();
