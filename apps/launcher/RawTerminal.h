#pragma once
// Holds the terminal for the run and gives it back on every way out: its input in raw mode (keys
// arrive one by one, unechoed; Ctrl-C and Ctrl-Z still signal) and, on the output, the cursor
// hidden by the screen drawing. Given back by the destructor, at exit, before the process dies of
// a fatal signal, and while it is stopped (Ctrl-Z; taken again when it continues). One at a time.
//
//     auto terminal = RawTerminal::Take(STDIN_FILENO, STDOUT_FILENO);
#include <memory>

namespace launcher {

class RawTerminal {
public:
    // `inputFd` is put in raw mode when it is a terminal, `outputFd` (-1 for none) gets its
    // cursor back at the end. Null when there is nothing to hold, or another one holds it.
    static std::unique_ptr<RawTerminal> Take(int inputFd, int outputFd);
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
    ~RawTerminal();

    bool RawInput() const { return rawInput_; }
    // Gives the terminal back at once; safe in a signal handler. Later calls do nothing.
    static void RestoreNow();
    // The process was stopped and continued since the last call: the screen needs redrawing.
    static bool TakeResumed();

private:
    RawTerminal(bool rawInput) : rawInput_(rawInput) { }
    bool rawInput_;
};

} // namespace launcher
