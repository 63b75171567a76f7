/*
 * Saves a record by comparing it with what is stored, staging the new bytes under the ".tmp" name,
 * refreshing the ".bak" copy from the current file and only then renaming the staged file into
 * place. A failed write, file sync or rename throws, whereas the reading helper turns failures
 * into nullopt so that a load can fall through to the previous copy. No state is kept between
 * calls. The temporary name depends on the record's name alone, so writes to one record must not
 * overlap.
 */
#include "engine/storage/RecordFile.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace Engine {
namespace {

// Call this straight after the failing system call, before anything else can change errno.
[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// Sole owner of a descriptor: it is closed on scope exit, including when an exception passes
// through. A negative value means there is nothing to close. Copying is deleted because two owners
// would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return _fd; }
    int Release() {
        int fd = _fd;
        _fd = -1;
        return fd;
    }

private:
    int _fd;
};

// write may accept fewer bytes than asked, so the loop resumes at the offset reached: if 4096 of
// 10000 bytes are taken, the next call starts at 4096 with 5904 left. An empty span writes
// nothing.
void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("write", path);
        }
        done += static_cast<std::size_t>(n);
    }
}

// Writes and syncs a whole file under a fresh name.
void WriteSynced(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0) ThrowErrno("open", path);
    WriteAll(fd.Get(), bytes, path);
    // The data must reach the disk before the caller renames the file; otherwise a crash could
    // leave the final name on incomplete content.
    if (::fsync(fd.Get()) != 0) ThrowErrno("fsync", path);
    // Released first, so that a failing close is reported without the destructor closing the same
    // number again.
    if (::close(fd.Release()) != 0) ThrowErrno("close", path);
}

// Makes the renames in a folder durable, on a best-effort basis: failures are ignored. An empty
// path stands for the working directory.
void SyncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) ::fsync(fd.Get());
}

// An empty file gives an empty vector, while a missing or unreadable one, or a folder, gives
// nullopt. A 40000-byte file can arrive as chunks of 16384, 16384 and 7232 bytes before read
// returns 0.
std::optional<RecordFile::Bytes> ReadWhole(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return std::nullopt;
    RecordFile::Bytes bytes;
    std::uint8_t buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

bool Passes(const std::optional<RecordFile::Bytes>& bytes, const RecordFile::Validator& isGood) {
    return bytes && (!isGood || isGood(*bytes));
}

// The current file becomes the previous copy. A hard link keeps the current name in place the
// whole time; where links are not allowed the content is copied instead.
void KeepPrevious(const std::filesystem::path& file, const RecordFile::Validator& isGood) {
    auto current = ReadWhole(file);
    if (!current) return;
    // A damaged current file must not displace a previous copy that may still be good.
    if (isGood && !isGood(*current)) return;
    const auto previous = RecordFile::PreviousPath(file);
    // link refuses an existing target, so the old copy has to go first. ENOENT is normal when
    // there has been no previous copy yet.
    if (::unlink(previous.c_str()) != 0 && errno != ENOENT) ThrowErrno("unlink", previous);
    if (::link(file.c_str(), previous.c_str()) == 0) return;
    // Ends in ".bak.tmp", so it cannot overwrite the record's own ".tmp", which already holds the
    // new content at this point.
    const auto staging = previous.string() + ".tmp";
    WriteSynced(staging, *current);
    if (::rename(staging.c_str(), previous.c_str()) != 0) ThrowErrno("rename", previous);
}

// Something else under a record's name (a folder, say) would make every save fail: it is moved
// aside as "<name>.bad", once logged, and the record is written in its place.
void MoveAsideIfNotFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return;
    const std::filesystem::path aside = path.string() + ".bad";
    // A rename cannot replace a folder that has content, so an earlier ".bad" is cleared first.
    std::filesystem::remove_all(aside, ec);
    if (::rename(path.c_str(), aside.c_str()) != 0) ThrowErrno("rename", path);
    Log::WarningOnce("RecordFile.aside:" + path.string(), "[RecordFile] {} was not a file; moved it aside as {}", path.string(),
                     aside.string());
}

} // namespace

std::filesystem::path RecordFile::PreviousPath(const std::filesystem::path& file) { return file.string() + ".bak"; }

std::filesystem::path RecordFile::TemporaryPath(const std::filesystem::path& file) { return file.string() + ".tmp"; }

void RecordFile::Write(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, const Validator& isGood) {
    // When the file and its previous copy both hold this content already, writing it again
    // would leave the very same files, after two syncs.
    const auto holds = [&](const std::filesystem::path& path) {
        const auto stored = ReadWhole(path);
        return stored && std::equal(stored->begin(), stored->end(), bytes.begin(), bytes.end());
    };
    // Both must match. Saving the same valid content a second time still runs, to bring the
    // previous copy up to it; the third save is skipped.
    if (holds(file) && holds(PreviousPath(file))) return;
    const auto folder = file.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    MoveAsideIfNotFile(file);
    MoveAsideIfNotFile(PreviousPath(file));
    const auto temporary = TemporaryPath(file);
    // Staged before either existing copy is touched, so a full disk throws here with both intact.
    WriteSynced(temporary, bytes);
    KeepPrevious(file, isGood);
    // The current and previous names may be links to one file by now. The rename repoints only the
    // current name, leaving the old content under ".bak".
    if (::rename(temporary.c_str(), file.c_str()) != 0) ThrowErrno("rename", file);
    SyncFolder(folder);
}

std::optional<RecordFile::ReadResult> RecordFile::Read(const std::filesystem::path& file, const Validator& isGood) {
    auto current = ReadWhole(file);
    if (Passes(current, isGood)) return ReadResult{std::move(*current), Source::Current};
    auto previous = ReadWhole(PreviousPath(file));
    if (Passes(previous, isGood)) {
        Log::WarningOnce("RecordFile.previous:" + file.string(),
                         "[RecordFile] {} is missing or unreadable; loaded the previous copy", file.string());
        return ReadResult{std::move(*previous), Source::Previous};
    }
    // When neither file could be read at all, as on a first run, nothing is logged.
    if (current || previous)
        Log::WarningOnce("RecordFile.defaults:" + file.string(),
                         "[RecordFile] {} and its previous copy are unreadable; starting from defaults", file.string());
    return std::nullopt;
}

bool RecordFile::Exists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec) || std::filesystem::exists(PreviousPath(file), ec);
}

void RecordFile::Remove(const std::filesystem::path& file) {
    std::error_code ec;
    // The previous copy goes first, so an interrupted removal cannot bring old content back.
    std::filesystem::remove(PreviousPath(file), ec);
    std::filesystem::remove(TemporaryPath(file), ec);
    std::filesystem::remove(file, ec);
    SyncFolder(file.parent_path());
}

} // namespace Engine
