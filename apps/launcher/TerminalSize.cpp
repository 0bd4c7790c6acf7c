/*
 * Asks the terminal driver first, then takes each dimension from the environment or its default.
 */
#include "apps/launcher/TerminalSize.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include <sys/ioctl.h>

namespace launcher {

namespace {

int FromEnvironment(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    int parsed = 0;
    // from_chars stops at the first non-digit, so "120x" gives 120; unset, empty, overflowing or
    // non-positive values give the fallback.
    if (value && std::from_chars(value, value + std::strlen(value), parsed).ec == std::errc() && parsed > 0) {
        return parsed;
    }
    return fallback;
}

} // namespace

ScreenComposer::Size TerminalSize(int fd)
{
    winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        return {size.ws_col, size.ws_row};
    }
    return {FromEnvironment("COLUMNS", 80), FromEnvironment("LINES", 24)};
}

} // namespace launcher
