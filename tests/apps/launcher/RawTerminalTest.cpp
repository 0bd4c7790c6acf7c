// The terminal is given back on every way out; a pseudo-terminal stands in for the player's.
#include "apps/launcher/RawTerminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using launcher::RawTerminal;

// Each test gets a new terminal pair. The parent keeps both ends open, so it can still read the
// mode after a child process has died.
class RawTerminalTest : public ::testing::Test {
protected:
    RawTerminalTest()
    {
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty");
        }
    }
    ~RawTerminalTest() override
    {
        ::close(master);
        ::close(slave);
    }
    bool Canonical() const
    {
        // Zeroed first, so a failed query reads as not canonical.
        termios mode {};
        ::tcgetattr(slave, &mode);
        return (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
    }

    int master = -1;
    int slave = -1;
};

TEST_F(RawTerminalTest, RawWhileHeldAndGivenBackAfter)
{
    ASSERT_TRUE(Canonical());
    {
        // The inner block ends the object's life, and its destructor is what gives the mode back.
        auto terminal = RawTerminal::Take(slave, -1);
        ASSERT_TRUE(terminal);
        EXPECT_TRUE(terminal->RawInput());
        EXPECT_FALSE(Canonical());
        EXPECT_FALSE(RawTerminal::Take(slave, -1)) << "one at a time";
    }
    EXPECT_TRUE(Canonical());
    // A pipe is no terminal: nothing to hold without an output either.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_FALSE(RawTerminal::Take(fds[0], -1));
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(RawTerminalTest, GivenBackWhenTheProcessDiesOfASignalOrExits)
{
    struct Case {
        const char* name;
        int signal; // 0: exit
    };
    for (const Case c : {Case {"abort", SIGABRT}, Case {"hang-up", SIGHUP}, Case {"quit", SIGQUIT}, Case {"exit", 0}}) {
        // Empties the buffers before the fork; otherwise the child's exit could write out its copy
        // of pending test output a second time.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto terminal = RawTerminal::Take(slave, -1);
            // Codes 10 (nothing taken) and 11 (signal survived) match no expected result, so
            // either one fails the parent's checks.
            if (!terminal) {
                ::_exit(10);
            }
            if (c.signal != 0) {
                ::raise(c.signal);
                ::_exit(11);
            }
            // Left to the exit handler; still referenced, so no leak checker complains.
            static RawTerminal* kept = terminal.release();
            (void)kept;
            // Unlike _exit, this runs the registered exit handlers, the only way left to restore
            // the mode once the object has been released.
            std::exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << c.name;
        if (c.signal != 0) {
            // The child has to die of the very signal it raised: restoring the terminal must not
            // swallow it or turn it into a normal exit.
            ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " status " << status;
            EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << c.name;
            EXPECT_EQ(WEXITSTATUS(status), 3) << c.name;
        }
        // The mode belongs to the terminal and not to the process, so the parent sees what the
        // child left behind.
        EXPECT_TRUE(Canonical()) << c.name;
    }
}

TEST_F(RawTerminalTest, GivenBackWhileStoppedAndTakenAgainOnContinue)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own, whose parent is outside it: a stop signal is not discarded.
        ::setpgid(0, 0);
        auto terminal = RawTerminal::Take(slave, -1);
        ::raise(SIGTSTP);
        // Reached only after the parent's SIGCONT; the child exits with 0 only if the mode is raw
        // again and the resume was noted.
        termios mode {};
        ::tcgetattr(slave, &mode);
        const bool rawAgain = !(mode.c_lflag & ICANON);
        ::_exit(rawAgain && RawTerminal::TakeResumed() ? 0 : 1);
    }
    int status = 0;
    // WUNTRACED makes the wait return for a stopped child. Without it the parent would wait for an
    // exit that needs its own SIGCONT, and both would hang.
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(Canonical());
    ::kill(child, SIGCONT);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
