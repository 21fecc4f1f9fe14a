#include "core/util/file_io.h"

#include "core/model/errors.h"
#include "core/util/text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace busmason::util {

std::string displayPath(const std::filesystem::path& path) {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

namespace detail {
namespace {
std::atomic<FileStepHook> g_fileStepHook{nullptr};
} // namespace

FileStepHook setFileStepHook(FileStepHook hook) {
    return g_fileStepHook.exchange(hook);
}

} // namespace detail

namespace {

using detail::FileStep;

/// True (with errno set) when a test makes this step fail.
bool injectedFailure(FileStep step, const std::filesystem::path& path) {
    const detail::FileStepHook hook = detail::g_fileStepHook.load();
    if (hook == nullptr) {
        return false;
    }
    const int err = hook(step, path);
    if (err == 0) {
        return false;
    }
    errno = err;
    return true;
}

std::string reasonOf(int err) {
    return std::strerror(err);
}

/// Removes path; false (with errno set) when it stays.
bool removeFile(const std::filesystem::path& path) {
    if (injectedFailure(FileStep::Remove, path)) {
        return false;
    }
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (injectedFailure(FileStep::Rename, to)) {
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

/// "; left behind: a, b" for the files that could not be removed or put back, or "".
std::string leftBehindNote(const std::vector<std::string>& left) {
    std::string note;
    for (const std::string& name : left) {
        note += (note.empty() ? "; left behind: " : ", ") + name;
    }
    return note;
}

/// The folder a file of path is in.
std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

/// A free name beside path for a temporary file ("." + name + "." + random + suffix).
std::filesystem::path besidePath(const std::filesystem::path& path, std::string_view suffix) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = ".";
    name += path.filename().string();
    name += '.';
    name += hexUpper(random(), 16);
    name += suffix;
    return folderOf(path) / name;
}

/// Flushes folder (its names) to disk; 0 or the errno value of the failure. A file system that
/// cannot flush folders at all (EINVAL) counts as flushed.
int syncFolder(const std::filesystem::path& folder) {
    if (injectedFailure(FileStep::SyncFolder, folder)) {
        return errno;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) {
        err = errno;
    }
    ::close(fd);
    return err;
}

/// Writes bytes to the new file temp (with mode, when given) and flushes it to disk. On failure
/// temp is removed and model::FileError naming path is thrown.
void writeNewFile(const std::filesystem::path& path, const std::filesystem::path& temp,
                  std::string_view bytes, std::optional<mode_t> mode) {
    if (injectedFailure(FileStep::Open, temp)) {
        const int err = errno;
        throw model::FileError(displayPath(path), reasonOf(err));
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        throw model::FileError(displayPath(path), reasonOf(err));
    }
    auto fail = [&](int err, bool isOpen) {
        if (isOpen) {
            ::close(fd);
        }
        std::vector<std::string> left;
        if (!removeFile(temp)) {
            left.push_back(displayPath(temp));
        }
        throw model::FileError(displayPath(path), reasonOf(err) + leftBehindNote(left));
    };
    // The mode is set exactly, whatever the process's umask.
    if (mode && (injectedFailure(FileStep::Mode, temp) || ::fchmod(fd, *mode) != 0)) {
        fail(errno, true);
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        if (injectedFailure(FileStep::Write, temp)) {
            fail(errno, true);
        }
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, true);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (injectedFailure(FileStep::Sync, temp) || ::fsync(fd) != 0) {
        fail(errno, true);
    }
    if (injectedFailure(FileStep::Close, temp)) {
        const int err = errno;
        ::close(fd);
        fail(err, false);
    }
    if (::close(fd) != 0) {
        fail(errno, false);
    }
}

/// One file of a set being replaced.
struct Replacement {
    std::filesystem::path path;
    std::filesystem::path temp;   ///< the new contents until renamed over path
    std::filesystem::path backup; ///< the old contents while the set is replaced; empty: none
    bool existed = false;
    mode_t mode = 0;
    bool replaced = false;
};

/// Puts the set back as it was: temporary files not yet renamed are removed, replaced files get
/// their backups back (or are removed when they are new), the remaining backups are removed.
/// Returns the names of the files that stayed behind.
std::vector<std::string> rollBack(std::vector<Replacement>& set) {
    std::vector<std::string> left;
    for (auto it = set.rbegin(); it != set.rend(); ++it) {
        Replacement& r = *it;
        if (!r.temp.empty() && !r.replaced && !removeFile(r.temp)) {
            left.push_back(displayPath(r.temp));
        }
        if (r.replaced) {
            if (r.existed) {
                if (renameFile(r.backup, r.path)) {
                    r.backup.clear();
                } else {
                    left.push_back(displayPath(r.path) +
                                   " (with its new contents; the old ones are in " +
                                   displayPath(r.backup) + ")");
                    r.backup.clear();
                }
            } else if (!removeFile(r.path)) {
                left.push_back(displayPath(r.path) + " (new)");
            }
            r.replaced = false;
        }
        if (!r.backup.empty() && !removeFile(r.backup)) {
            left.push_back(displayPath(r.backup));
        }
    }
    return left;
}

/// Reads all of path, checking each step.
std::string readAll(const std::filesystem::path& path) {
    if (injectedFailure(FileStep::Open, path)) {
        const int err = errno;
        throw model::FileError(displayPath(path), reasonOf(err));
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw model::FileError(displayPath(path), reasonOf(err));
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            throw model::FileError(displayPath(path), reasonOf(err));
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

/// Gives r a backup of its old file: a hard link, or where none can be made a flushed copy.
/// Throws model::FileError naming r.path when neither can be made.
void makeBackup(Replacement& r) {
    const std::filesystem::path backup = besidePath(r.path, ".bak");
    if (!injectedFailure(FileStep::Link, backup) && ::link(r.path.c_str(), backup.c_str()) == 0) {
        r.backup = backup;
        return;
    }
    try {
        writeNewFile(r.path, backup, readAll(r.path), r.mode);
    } catch (const model::FileError& e) {
        throw model::FileError(displayPath(r.path),
                               "no backup of the old file can be made: " + e.reason());
    }
    r.backup = backup;
}

} // namespace

std::string readFile(const std::filesystem::path& path) {
    return readAll(path);
}

void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    writeFilesAtomic({{path, bytes}});
}

void writeFilesAtomic(const std::vector<FileContent>& files) {
    std::vector<Replacement> set(files.size());
    // Any failure before the renames leaves the old files as they are.
    auto abandon = [&](const model::FileError& e) {
        const std::vector<std::string> left = rollBack(set);
        throw model::FileError(e.path(), e.reason() + leftBehindNote(left));
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        Replacement& r = set[i];
        r.path = files[i].path;
        struct stat st {};
        if (::stat(r.path.c_str(), &st) == 0) {
            r.existed = true;
            r.mode = st.st_mode & 07777;
        } else if (errno != ENOENT) {
            const int err = errno;
            abandon(model::FileError(displayPath(r.path), reasonOf(err)));
        }
        const std::filesystem::path temp = besidePath(r.path, ".tmp");
        try {
            writeNewFile(r.path, temp, files[i].bytes,
                         r.existed ? std::optional<mode_t>(r.mode) : std::nullopt);
        } catch (const model::FileError& e) {
            abandon(e);
        }
        r.temp = temp;
    }
    // One rename replaces a single file whole, so it needs no way back; a set needs a backup of
    // every file it replaces before the first rename.
    const bool single = set.size() == 1;
    for (Replacement& r : set) {
        if (!r.existed || single) {
            continue;
        }
        try {
            makeBackup(r);
        } catch (const model::FileError& e) {
            abandon(e);
        }
    }
    for (Replacement& r : set) {
        if (!renameFile(r.temp, r.path)) {
            const int err = errno;
            abandon(model::FileError(displayPath(r.path), reasonOf(err)));
        }
        r.replaced = true;
    }
    std::vector<std::filesystem::path> folders;
    for (const Replacement& r : set) {
        const std::filesystem::path folder = folderOf(r.path);
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) {
            continue;
        }
        folders.push_back(folder);
        if (const int err = syncFolder(folder); err != 0) {
            if (single) {
                throw model::FileError(displayPath(r.path),
                                       "the new contents are in place, but the folder cannot be "
                                       "flushed to disk: " +
                                           reasonOf(err));
            }
            abandon(model::FileError(displayPath(r.path),
                                     "the folder cannot be flushed to disk: " + reasonOf(err)));
        }
    }
    // The set is complete; the backups are no longer needed.
    std::vector<std::string> left;
    for (const Replacement& r : set) {
        if (!r.backup.empty() && !removeFile(r.backup)) {
            left.push_back(displayPath(r.backup));
        }
    }
    if (!left.empty()) {
        throw model::FileError(displayPath(set.front().path),
                               "the new contents are in place, but the backups could not be "
                               "removed" +
                                   leftBehindNote(left));
    }
}

std::vector<model::FileError> writeFilesEach(const std::vector<FileContent>& files) {
    std::vector<model::FileError> failures;
    std::vector<std::filesystem::path> folders;
    for (const FileContent& f : files) {
        std::optional<mode_t> mode;
        struct stat st {};
        if (::stat(f.path.c_str(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else if (errno != ENOENT) {
            failures.emplace_back(displayPath(f.path), reasonOf(errno));
            continue;
        }
        const std::filesystem::path temp = besidePath(f.path, ".tmp");
        try {
            writeNewFile(f.path, temp, f.bytes, mode);
        } catch (model::FileError& e) {
            failures.push_back(std::move(e));
            continue;
        }
        if (!renameFile(temp, f.path)) {
            const int err = errno;
            std::vector<std::string> left;
            if (!removeFile(temp)) {
                left.push_back(displayPath(temp));
            }
            failures.emplace_back(displayPath(f.path), reasonOf(err) + leftBehindNote(left));
            continue;
        }
        const std::filesystem::path folder = folderOf(f.path);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    for (const std::filesystem::path& folder : folders) {
        if (const int err = syncFolder(folder); err != 0) {
            failures.emplace_back(displayPath(folder),
                                  "the new files are in place, but the folder cannot be flushed "
                                  "to disk: " +
                                      reasonOf(err));
        }
    }
    return failures;
}

std::vector<std::string> listFilesWithExtension(const std::filesystem::path& folder,
                                                std::string_view ext) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        return names;
    }
    for (const auto& entry : it) {
        std::error_code typeEc;
        if (!entry.is_regular_file(typeEc)) {
            continue;
        }
        std::string name = entry.path().filename().string();
        if (name.size() > ext.size() && iendsWith(name, ext)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

} // namespace busmason::util
