#pragma once
// Runs a function in a child process and kills it with SIGKILL just before its `killAt`-th
// file-system change (a file opened for writing, a write, a rename, a delete), counted by tracing
// its system calls. Nothing in the code under test knows it is watched, so every point between
// two changes on disk is a point where the process can die.
//
// Linux on x86-64 or AArch64 only; the child must not start threads.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <linux/elf.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gctest {

enum class StepOutcome { Killed, Finished, Failed };

namespace detail {

struct Syscall {
    long number;
    std::uint64_t args[3];
};

inline bool ReadSyscall(pid_t child, Syscall& out)
{
#if defined(__x86_64__)
    user_regs_struct regs {};
    iovec io {&regs, sizeof regs};
    if (::ptrace(PTRACE_GETREGSET, child, NT_PRSTATUS, &io) != 0) {
        return false;
    }
    out = {static_cast<long>(regs.orig_rax), {regs.rdi, regs.rsi, regs.rdx}};
    return true;
#elif defined(__aarch64__)
    user_regs_struct regs {};
    iovec io {&regs, sizeof regs};
    if (::ptrace(PTRACE_GETREGSET, child, NT_PRSTATUS, &io) != 0) {
        return false;
    }
    out = {static_cast<long>(regs.regs[8]), {regs.regs[0], regs.regs[1], regs.regs[2]}};
    return true;
#else
    (void)child;
    (void)out;
    return false;
#endif
}

inline bool ChangesFiles(const Syscall& call)
{
    constexpr std::uint64_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;
    switch (call.number) {
    case SYS_openat:
        return (call.args[2] & kWriting) != 0;
#ifdef SYS_open
    case SYS_open:
        return (call.args[1] & kWriting) != 0;
#endif
    case SYS_write:
        return call.args[0] > 2; // not the standard streams
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlinkat:
    case SYS_ftruncate:
#ifdef SYS_rename
    case SYS_rename:
#endif
#ifdef SYS_unlink
    case SYS_unlink:
#endif
        return true;
    default:
        return false;
    }
}

} // namespace detail

// `body` runs in the child and should end with _exit(0); any other exit counts as Failed.
inline StepOutcome RunKilledAt(int killAt, const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child < 0) {
        return StepOutcome::Failed;
    }
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        body();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        return StepOutcome::Failed;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int changes = 0;
    bool entering = true;
    int signal = 0;
    while (true) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
        signal = 0;
        if (::waitpid(child, &status, 0) != child) {
            return StepOutcome::Failed;
        }
        if (WIFEXITED(status)) {
            return WEXITSTATUS(status) == 0 ? StepOutcome::Finished : StepOutcome::Failed;
        }
        if (WIFSIGNALED(status)) {
            return WTERMSIG(status) == SIGKILL ? StepOutcome::Killed : StepOutcome::Failed;
        }
        if (!WIFSTOPPED(status)) {
            continue;
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status); // a signal of the child's own: pass it on
            continue;
        }
        if (entering) {
            detail::Syscall call {};
            if (detail::ReadSyscall(child, call) && detail::ChangesFiles(call) && ++changes == killAt) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return StepOutcome::Killed;
            }
        }
        entering = !entering;
    }
}

} // namespace gctest
