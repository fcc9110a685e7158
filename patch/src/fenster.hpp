// The control window.
#pragma once

namespace fenster {

// Registers the window class, creates the window and runs the message loop
// until the window closes.
int lauf();

}  // namespace fenster
