// The vds~ class: registers it with the host.
#pragma once

int vds_setup();
