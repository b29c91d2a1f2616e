// The vdm~ class of the host: the six-track mixer.
#pragma once

// Registers the class, its messages and its signal method; posts the banner.
int vdm_setup();
