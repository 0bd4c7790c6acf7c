/*
 * Switches the terminal to raw input and keeps what is needed to undo that in process-wide state,
 * because signal handlers take no object. Take fills that state and installs the handlers; the
 * destructor, the exit handler and the fatal-signal handler all end in RestoreNow, which acts only
 * while g_held is set. A stop signal lends the terminal back for as long as the process is
 * stopped.
 */
#include "apps/launcher/RawTerminal.h"

#include <array>
#include <csignal>
#include <cstdlib>

#include <termios.h>
#include <unistd.h>

namespace launcher {

namespace {

// Process-wide, since signal handlers and the exit handler reach them.
volatile std::sig_atomic_t g_held = 0;
// Set by OnStop after the process continues and cleared by TakeResumed, so several stops between
// two calls count as one.
volatile std::sig_atomic_t g_resumed = 0;
int g_inputFd = -1;
int g_outputFd = -1;
bool g_rawInput = false;
termios g_saved {};
termios g_raw {};

constexpr std::array kFatalSignals {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGHUP};
std::array<struct sigaction, kFatalSignals.size()> g_previousFatal {};
struct sigaction g_previousStop { };

constexpr char kShowCursor[] = "\033[?25h";

void WriteShowCursor()
{
    if (g_outputFd >= 0) {
        [[maybe_unused]] const auto written = ::write(g_outputFd, kShowCursor, sizeof kShowCursor - 1);
    }
}

void OnFatalSignal(int signal)
{
    RawTerminal::RestoreNow();
    // Installed to run once: the default action ends the process now.
    ::raise(signal);
}

void OnStop(int)
{
    if (!g_held) {
        return;
    }
    if (g_rawInput) {
        ::tcsetattr(g_inputFd, TCSANOW, &g_saved);
    }
    WriteShowCursor();
    // Stop for real, with the default action, then take the terminal again.
    struct sigaction defaults { };
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    struct sigaction mine { };
    ::sigaction(SIGTSTP, &defaults, &mine);
    // SIGTSTP is blocked while its own handler runs. Without unblocking it, the raise would stay
    // pending until this handler returned, and would then reach OnStop again instead of stopping
    // the process.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &mine, nullptr);
    if (g_held && g_rawInput) {
        ::tcsetattr(g_inputFd, TCSANOW, &g_raw);
    }
    g_resumed = 1;
}

void RestoreAtExit() { RawTerminal::RestoreNow(); }

} // namespace

std::unique_ptr<RawTerminal> RawTerminal::Take(int inputFd, int outputFd)
{
    if (g_held) {
        return nullptr;
    }
    const bool rawInput = inputFd >= 0 && ::isatty(inputFd) == 1 && ::tcgetattr(inputFd, &g_saved) == 0;
    if (!rawInput && outputFd < 0) {
        return nullptr;
    }
    g_inputFd = inputFd;
    g_outputFd = outputFd;
    g_rawInput = rawInput;
    if (rawInput) {
        g_raw = g_saved;
        // Keys one by one and unechoed; the keyboard's signals stay.
        g_raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        // Ctrl-S and Ctrl-Q now arrive as keys instead of pausing output, and Enter arrives as a
        // carriage return, not a newline.
        g_raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
        // With both at zero a read returns at once with whatever has been typed, even nothing, so
        // polling does not block.
        g_raw.c_cc[VMIN] = 0;
        g_raw.c_cc[VTIME] = 0;
        if (::tcsetattr(inputFd, TCSANOW, &g_raw) != 0) {
            g_rawInput = false;
        }
    }
    g_held = 1;
    // The static registers the exit handler once, however often the terminal is taken.
    static const bool atExit = (std::atexit(RestoreAtExit), true);
    (void)atExit;
    struct sigaction fatal { };
    fatal.sa_handler = OnFatalSignal;
    sigemptyset(&fatal.sa_mask);
    // SA_RESETHAND puts the default action back before the handler runs, and SA_NODEFER leaves the
    // signal unblocked, so the raise in OnFatalSignal takes effect immediately.
    fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        ::sigaction(kFatalSignals[i], nullptr, &g_previousFatal[i]);
        // A handler someone else installed (a sanitizer's) stays.
        if (g_previousFatal[i].sa_handler == SIG_DFL && !(g_previousFatal[i].sa_flags & SA_SIGINFO)) {
            ::sigaction(kFatalSignals[i], &fatal, nullptr);
        }
    }
    struct sigaction stop { };
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, &g_previousStop);
    return std::unique_ptr<RawTerminal>(new RawTerminal(g_rawInput));
}

RawTerminal::~RawTerminal()
{
    RestoreNow();
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        struct sigaction current { };
        ::sigaction(kFatalSignals[i], nullptr, &current);
        // A handler that someone else installed since Take is left in place.
        if (current.sa_handler == OnFatalSignal) {
            ::sigaction(kFatalSignals[i], &g_previousFatal[i], nullptr);
        }
    }
    ::sigaction(SIGTSTP, &g_previousStop, nullptr);
}

void RawTerminal::RestoreNow()
{
    if (!g_held) {
        return;
    }
    g_held = 0;
    if (g_rawInput) {
        ::tcsetattr(g_inputFd, TCSANOW, &g_saved);
    }
    WriteShowCursor();
}

bool RawTerminal::TakeResumed()
{
    const bool resumed = g_resumed != 0;
    g_resumed = 0;
    return resumed;
}

} // namespace launcher
