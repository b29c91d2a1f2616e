// The zb~ class of the host: the metronome.
#pragma once

// Registers the class, its messages and its signal method; posts the banner.
int zb_setup();
