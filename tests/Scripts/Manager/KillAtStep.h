#pragma once
// Runs a function in a child process and kills it with SIGKILL just before its `killAt`-th
// file-system change (a file opened for writing, a write, a rename, a delete), counted by tracing
// its system calls. Nothing in the code under test knows it is watched, so every point between
// two changes on disk is a point where the process can die. A filter on the changed path keeps
// the count to the files a test is about.
//
// Linux on x86-64 or AArch64 only. Only the child's main thread is traced: changes other threads
// make are not counted (they may go on until the kill).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <linux/elf.h>
#include <string>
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

// The NUL-terminated text at `address` in the child.
inline std::string ReadText(pid_t child, std::uint64_t address)
{
    std::string out;
    for (int word = 0; word < 512; ++word) {
        errno = 0;
        const long data
            = ::ptrace(PTRACE_PEEKDATA, child, reinterpret_cast<void*>(address + word * sizeof(long)), nullptr);
        if (errno != 0) {
            break;
        }
        const char* bytes = reinterpret_cast<const char*>(&data);
        for (std::size_t i = 0; i < sizeof(long); ++i) {
            if (bytes[i] == '\0') {
                return out;
            }
            out += bytes[i];
        }
    }
    return out;
}

inline std::string FdPath(pid_t child, std::uint64_t fd)
{
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// The path a file-changing call touches (the new name's folder side is enough for a filter).
inline std::string ChangedPath(pid_t child, const Syscall& call)
{
    switch (call.number) {
    case SYS_write:
    case SYS_ftruncate:
        return FdPath(child, call.args[0]);
    case SYS_openat:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlinkat:
        return ReadText(child, call.args[1]);
    default:
        return ReadText(child, call.args[0]);
    }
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

// `body` runs in the child; its return ends the child with exit code 0, any other exit counts as
// Failed. `counts` picks the changed paths that count (all when empty).
inline StepOutcome RunKilledAt(
    int killAt, const std::function<void()>& body, const std::function<bool(const std::string&)>& counts = {})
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
            if (detail::ReadSyscall(child, call) && detail::ChangesFiles(call)
                && (!counts || counts(detail::ChangedPath(child, call))) && ++changes == killAt) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return StepOutcome::Killed;
            }
        }
        entering = !entering;
    }
}

} // namespace gctest
