// The tolvexbox class of the host: rebuilds a stored patch in the patcher that holds
// it, once, when it is made.
#pragma once

// Registers the class in the "box" name space and posts the banner.
int tolvexbox_setup();
