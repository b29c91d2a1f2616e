// The vd~ class of the host: the tampura drone object.
#pragma once

// Registers the class, its messages and its signal method; posts the banner.
int vd_setup();
