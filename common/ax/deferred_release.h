#pragma once
// Dropping a COM reference from a clean stack. An object that must not be destroyed
// inside the call that is running (a port delivering its notification) hands its last
// reference here; it is released from the next pass of the thread's message loop.
#include <unknwn.h>

namespace ax {

// Takes over one reference of `object` and releases it once the thread dispatches its
// messages again. If no timer can be made the reference is kept (a leak, never a crash).
void ReleaseLater(IUnknown* object);

}  // namespace ax
