// The host DOS layer's service hook, kept apart from the services themselves.
#include "platform/host/dos_service_hook.h"

namespace {

DosServiceHook serviceHook;

}  // namespace

void SetDosServiceHook(DosServiceHook hook) { serviceHook = hook; }

void RunDosServiceHook() {
    if (serviceHook != nullptr) {
        serviceHook();
    }
}
