// The sysprobe class of the host: answers about the machine it runs on.
#pragma once

// Registers the class and its messages.
int sysprobe_setup();
