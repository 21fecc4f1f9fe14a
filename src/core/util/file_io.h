#pragma once

#include "core/model/errors.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace busmason::util {

/// The whole file as bytes; throws model::FileError naming the file when it cannot be read.
std::string readFile(const std::filesystem::path& path);

/// Replaces path with bytes only when they are complete: writes a temporary file in the same
/// folder with the mode of the file it replaces, flushes it to disk, renames it over path and
/// flushes the folder. On a failure up to the rename the old file is left as it was, the
/// temporary file is removed and model::FileError naming path is thrown (naming as well any file
/// that could not be removed); when only the folder cannot be flushed, the error says the new
/// contents are in place.
void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);

/// One file of a set that is replaced together.
struct FileContent {
    std::filesystem::path path;
    std::string_view bytes;
};

/// Replaces several files as one set, all old or all new: every file is first written completely
/// to a temporary file beside it (with the mode of the file it replaces), every existing file
/// gets a backup (a hard link, or a copy where links cannot be made), and only then are the
/// temporary files renamed over their targets, in order, and the folders flushed. When a step
/// fails before the set is complete, the files already replaced get their old contents back (or
/// are removed when they did not exist). No file is replaced without its backup in place.
/// Throws model::FileError naming the file that failed; its reason names every file that could
/// not be put back or removed, so that nothing is left behind unreported.
void writeFilesAtomic(const std::vector<FileContent>& files);

/// Replaces each file on its own, as writeFileAtomic does, flushing each folder once after all
/// the renames. A file that cannot be replaced keeps its old contents and does not stop the
/// others. Returns one model::FileError per failure, in file order, then one per folder that
/// could not be flushed (its files are in place).
std::vector<model::FileError> writeFilesEach(const std::vector<FileContent>& files);

/// Names (without folder) of the regular files in folder whose extension equals ext ignoring
/// case (ext with its dot: ".eds"), in the order the file system lists them. An absent folder
/// gives no names.
std::vector<std::string> listFilesWithExtension(const std::filesystem::path& folder,
                                                std::string_view ext);

/// A UTF-8 path for messages.
std::string displayPath(const std::filesystem::path& path);

namespace detail {

/// The steps of a file replacement that can fail.
enum class FileStep {
    Open,       ///< creating a temporary file or opening a file for reading
    Write,      ///< writing bytes to a temporary file
    Mode,       ///< giving a temporary file the mode of the file it replaces
    Sync,       ///< flushing a file to disk
    Close,      ///< closing a written file
    Link,       ///< making a hard link as a backup
    Rename,     ///< putting a file in place, forward or back
    Remove,     ///< removing a temporary file, a backup or a new file
    SyncFolder, ///< flushing a folder after a rename
};

/// Called before each step with the file it works on; a nonzero result makes the step fail with
/// that errno value. For tests that check what a failure at each step leaves on disk.
using FileStepHook = int (*)(FileStep step, const std::filesystem::path& path);

/// Installs hook (nullptr: none) and returns the previous one.
FileStepHook setFileStepHook(FileStepHook hook);

} // namespace detail

} // namespace busmason::util
