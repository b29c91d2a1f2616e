// The rk~ class of the host: the taal rhythm generator object.
#pragma once

// Registers the class, its messages and its signal method; posts the banner.
int rk_setup();
