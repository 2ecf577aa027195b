// The host DOS layer's service hook: what the rest of the host program must do now and then while
// the check only issues DOS services (the console follows a resized window), set from outside the
// layer so that the layer names none of it. Apart from the layer's own file, so that setting the hook
// links none of the DOS services.
#pragma once

using DosServiceHook = void (*)();

// Makes `hook` run at the start of every later DOS service call, before the service is answered.
// None until one is set; the console sets its own at start (StartTerminalConsole).
void SetDosServiceHook(DosServiceHook hook);

// Runs the hook set last, if any: HostDosServices, first thing at every call.
void RunDosServiceHook();
