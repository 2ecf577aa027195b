// The program's stack. The linker script places it behind .bss and points the EXE header's SP at its
// top, so the start-up's clearing of .bss runs below it.
#include "platform/configuration.h"

[[gnu::section("authen_stack"), gnu::used]] alignas(16) char programStack[AUTHEN_STACK_BYTES];
