// The hwn~ class of the host: the stereo and four-speaker panner.
#pragma once

// Registers the class, its messages and its signal method; posts the banner.
int hwn_setup();
