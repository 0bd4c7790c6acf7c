/*
 * Reads whole files and replaces whole files through POSIX descriptors, turning each reported
 * failure into a FileError built from errno. A write goes through a randomly named temporary
 * beside the target, and a rename is the last step that can fail with an error. Descriptors held
 * by the owning class are closed when an exception leaves the function, while the temporary file
 * is removed by an explicit failure path. A separate check compares paths purely by their
 * components, without touching the disk.
 */
#include "engine/json/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>

namespace engine::json {
namespace {

// Must run straight after the failing call, because any later system call may overwrite errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

std::string ComposeMessage(const std::filesystem::path& path, std::string_view operation, std::error_code code)
{
    std::string message = "cannot ";
    message.append(operation);
    message += " \"" + path.string() + "\": " + code.message();
    return message;
}

// Closes the descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) { }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }

    int Get() const { return _fd; }

    // Closing can report a late write error, so the writer checks it instead of leaving it to the
    // destructor.
    int Close()
    {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd);
    }

private:
    int _fd;
};

// Appends 12 hex digits, the low 48 bits of one random number, lowest digit first: bits ending in
// 0x3A start the suffix with "a3". Uniqueness is not promised here; the caller's exclusive open
// detects a clash.
std::string TemporaryName(const std::string& targetName)
{
    thread_local std::mt19937_64 generator {std::random_device {}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t bits = generator();
    std::string name = targetName + ".tmp-";
    for (int i = 0; i < 12; ++i) {
        name += kDigits[bits & 0xF];
        bits >>= 4;
    }
    return name;
}

// Returns false with errno still set by the failed write, so the caller can report it.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may accept only part of the data: if 4 of 10 bytes go out, the next round sends
        // the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself durable. The new bytes are already on the disk by then, so a failure
// here can at worst bring back the old file after a crash, never a torn one; it is not reported.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    ::fsync(fd);
    ::close(fd);
}

} // namespace

FileError::FileError(const std::filesystem::path& path, std::string_view operation, std::error_code code)
    : std::runtime_error(ComposeMessage(path, operation, code)), _path(path), _code(code)
{
}

bool IsPathInside(const std::filesystem::path& candidate, const std::filesystem::path& root)
{
    std::filesystem::path base = root;
    // A root such as "/a/b/" ends in an empty component that no candidate below it would match, so
    // it is dropped. The root directory "/" also has an empty filename but no relative part, and
    // stays as it is.
    if (base.has_relative_path() && base.filename().empty()) {
        base = base.parent_path();
    }
    auto [baseEnd, candidateEnd] = std::mismatch(base.begin(), base.end(), candidate.begin(), candidate.end());
    (void)candidateEnd;
    // The candidate is inside when the comparison used up the whole base. For base "/a/b" and
    // candidate "/a/bc" it stops at "b", so the result is false.
    return baseEnd == base.end();
}

std::string ReadFile(const std::filesystem::path& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        throw FileError(path, "open", LastError());
    }
    std::string bytes;
    struct stat info { };
    // The size only saves reallocations. The loop below reads until end of file, so a wrong or
    // missing size does not change the result.
    if (::fstat(file.Get(), &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count == 0) {
            return bytes;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(path, "read", LastError());
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    const std::string targetName = path.filename().string();
    if (targetName.empty() || targetName == "." || targetName == "..") {
        throw FileError(path, "write", std::make_error_code(std::errc::is_a_directory));
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";

    std::filesystem::path temporary;
    int fd = -1;
    // O_EXCL refuses a name that already exists, so another file is never overwritten. Only that
    // clash is worth a new name; other errors end the loop at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder / TemporaryName(targetName);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        throw FileError(path, "create a temporary file to write", LastError());
    }
    FileDescriptor file(fd);

    const auto fail = [&](std::string_view operation) {
        // The error is saved first, since closing and unlinking can change errno.
        const std::error_code code = LastError();
        // After a failed Close() the descriptor is already marked as gone, which prevents a second
        // close of a number that may have been reused.
        if (file.Get() >= 0) {
            file.Close();
        }
        ::unlink(temporary.c_str());
        throw FileError(path, operation, code);
    };

    struct stat existing { };
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
        && ::fchmod(file.Get(), existing.st_mode & 07777) != 0) {
        fail("keep the permissions of");
    }
    if (!WriteAll(file.Get(), bytes)) {
        fail("write");
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name pointing at incomplete contents.
    if (::fsync(file.Get()) != 0) {
        fail("flush");
    }
    if (file.Close() != 0) {
        fail("write");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        fail("replace");
    }
    SyncFolder(folder);
}

} // namespace engine::json
