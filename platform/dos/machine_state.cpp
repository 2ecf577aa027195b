// The DOS program's one record of the machine state and the end path's guards.
#include "platform/dos/machine_state.h"

MachineState machineState;
