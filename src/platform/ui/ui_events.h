#pragma once
// The UI's share of pointer input: called by the world before world objects see the pointer.

namespace platform {

class World;

// Delivers this frame's pointer events to UI elements. True when the pointer is over (or pressed on) a UI
// element that takes pointer input: world objects then receive nothing this frame.
bool ui_dispatch_pointer(World& world);
// Nothing of the UI's is entered or pressed: a pointer at rest and not down has nothing to tell it.
bool ui_pointer_idle(World& world);

}  // namespace platform
