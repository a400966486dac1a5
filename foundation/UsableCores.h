#pragma once

// The cores this process may run on: those of its affinity mask, which a container's CPU set
// limits, or every core the machine has when the mask cannot be read. At least 1.
int usableCores();
