// The korvane_change class of the host: passes a number on only when it changes.
#pragma once

// Registers the class and its int and float methods.
int korvane_change_setup();
