// Everything a plug-in uses of the host.
#pragma once

#include "host/atoms.h"
#include "host/buffers.h"
#include "host/console.h"
#include "host/objects.h"
#include "host/outlets.h"
#include "host/patcher.h"
#include "host/scheduler.h"
#include "host/signals.h"
#include "host/symbols.h"
