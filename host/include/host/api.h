// Export marker of the host library.
#pragma once

#define HOST_API __attribute__((visibility("default")))
