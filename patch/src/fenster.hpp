// The control window: start-up and message loop.
#pragma once

namespace fenster {

// Registers the window class, sizes and creates the window, decodes the
// preview pictures and runs the message loop until the window closes; the
// process's exit code.
int lauf();

}  // namespace fenster
