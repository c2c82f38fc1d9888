// The desktop side of the one running copy: a later start shows this copy's window and ends.
#pragma once

#include <gtk/gtk.h>

#include "app/app_services.h"
#include "platform/single_instance.h"

namespace tessary {

// Claims the data folder. False when another copy is running: it has been asked to show its
// window and this start should end. A folder that cannot be locked is reported and the start
// goes on (better two copies than none).
bool claim_running_copy(const AppServices& app, InstanceClaim& claim);

// Brings `window` to the front each time a later start asks. The window must outlive the loop.
void show_window_on_later_starts(GtkWindow* window, const InstanceClaim& claim);

}  // namespace tessary
