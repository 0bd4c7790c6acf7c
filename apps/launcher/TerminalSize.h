#pragma once
// The size of the terminal on a file descriptor: what the terminal reports, else the COLUMNS and
// LINES of the environment, else 80 x 24.
#include "apps/launcher/ScreenComposer.h"

namespace launcher {

ScreenComposer::Size TerminalSize(int fd);

} // namespace launcher
