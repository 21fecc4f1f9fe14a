#include "core/util/file_io.h"

#include "core/model/errors.h"
#include "support/test_support.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <sys/stat.h>

namespace busmason::util {
namespace {

using detail::FileStep;

/// Which steps the hook makes fail, and what it saw.
struct Injection {
    int failCall = 0;                           ///< fail the n-th step of any kind (0: none)
    std::set<std::pair<FileStep, int>> failing; ///< fail the k-th step of a kind
    int calls = 0;
    std::map<FileStep, int> callsOf;
    std::vector<std::pair<FileStep, std::filesystem::path>> log;
};

Injection* g_injection = nullptr;

int injectFailure(FileStep step, const std::filesystem::path& path) {
    Injection& in = *g_injection;
    const int ofStep = ++in.callsOf[step];
    in.log.emplace_back(step, path);
    if (++in.calls == in.failCall || in.failing.count({step, ofStep}) != 0) {
        return EIO;
    }
    return 0;
}

/// Installs the hook for the life of the object.
class InjectedFailures {
public:
    explicit InjectedFailures(Injection& injection) {
        g_injection = &injection;
        detail::setFileStepHook(&injectFailure);
    }
    ~InjectedFailures() {
        detail::setFileStepHook(nullptr);
        g_injection = nullptr;
    }
    InjectedFailures(const InjectedFailures&) = delete;
    InjectedFailures& operator=(const InjectedFailures&) = delete;
};

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        out.insert(e.path().filename().string());
    }
    return out;
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

/// A pair of files with old contents (or absent) and the new contents written over them.
struct PairCase {
    const char* what;
    bool firstExists;
    bool secondExists;
};

const std::string kOld[2] = {"old project\r\n", "<Module>\r\n</Module>\r\n"};
const std::string kNew[2] = {"new project, longer than the old one\r\n", "<Module/>\r\n"};
const char* const kNames[2] = {"plant.bsm", "plant.pco"};

void writeOldPair(const test::TempDir& dir, const PairCase& c) {
    const bool exists[2] = {c.firstExists, c.secondExists};
    for (int i = 0; i < 2; ++i) {
        if (exists[i]) {
            test::writeBytes(dir / kNames[i], kOld[i]);
            ::chmod((dir / kNames[i]).c_str(), i == 0 ? 0640 : 0600);
        }
    }
}

/// True when the pair on disk is exactly the old one.
bool pairIsOld(const test::TempDir& dir, const PairCase& c) {
    const bool exists[2] = {c.firstExists, c.secondExists};
    for (int i = 0; i < 2; ++i) {
        const auto path = dir / kNames[i];
        if (exists[i] != std::filesystem::exists(path)) {
            return false;
        }
        if (exists[i] &&
            (test::readBytes(path) != kOld[i] || modeOf(path) != (i == 0 ? 0640u : 0600u))) {
            return false;
        }
    }
    return true;
}

bool pairIsNew(const test::TempDir& dir) {
    return test::readBytes(dir / kNames[0]) == kNew[0] &&
           test::readBytes(dir / kNames[1]) == kNew[1];
}

void writeNewPair(const test::TempDir& dir) {
    writeFilesAtomic({{dir / kNames[0], kNew[0]}, {dir / kNames[1], kNew[1]}});
}

const PairCase kPairCases[] = {
    {"both files exist", true, true},
    {"the second file is new", true, false},
    {"both files are new", false, false},
};

TEST(WriteFilesAtomic, AFailureAtAnyStepLeavesTheOldPairOrNamesWhatIsLeft) {
    for (const PairCase& c : kPairCases) {
        bool completed = false;
        for (int n = 1; n < 200 && !completed; ++n) {
            SCOPED_TRACE(std::string(c.what) + ", failing step " + std::to_string(n));
            test::TempDir dir;
            writeOldPair(dir, c);
            Injection injection;
            injection.failCall = n;
            std::string message;
            std::string failedPath;
            {
                InjectedFailures hook(injection);
                try {
                    writeNewPair(dir);
                } catch (const model::FileError& e) {
                    message = e.what();
                    failedPath = e.path();
                }
            }
            completed = injection.calls < n;
            if (message.empty()) {
                // Only a failed link may be worked around (by a copy); nothing else is ignored.
                EXPECT_TRUE(completed ||
                            injection.log[static_cast<std::size_t>(n - 1)].first == FileStep::Link);
                EXPECT_TRUE(pairIsNew(dir));
                EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{kNames[0], kNames[1]}));
                continue;
            }
            EXPECT_FALSE(completed);
            EXPECT_TRUE(failedPath == util::displayPath(dir / kNames[0]) ||
                        failedPath == util::displayPath(dir / kNames[1]))
                << failedPath;
            const bool old = pairIsOld(dir, c);
            EXPECT_TRUE(old || (pairIsNew(dir) && message.find("in place") != std::string::npos))
                << message;
            for (const std::string& name : namesIn(dir.path())) {
                if (name != kNames[0] && name != kNames[1]) {
                    EXPECT_NE(message.find(name), std::string::npos)
                        << name << " is left behind unreported: " << message;
                }
            }
        }
        EXPECT_TRUE(completed) << c.what;
    }
}

TEST(WriteFilesAtomic, AFailedRollbackNamesEveryFileLeftBehind) {
    const struct {
        const char* what;
        bool secondExists;
        std::set<std::pair<FileStep, int>> failing;
        std::string newFirst;  // what the first file holds afterwards
        std::string leftNamed; // a name the message must hold
    } cases[] = {
        // Second rename fails, the first file's backup cannot be renamed back.
        {"old contents cannot be put back",
         true,
         {{FileStep::Rename, 2}, {FileStep::Rename, 3}},
         kNew[0],
         "plant.bsm (with its new"},
        // Second rename fails, and its temporary file cannot be removed.
        {"a temporary file cannot be removed",
         false,
         {{FileStep::Rename, 2}, {FileStep::Remove, 1}},
         kOld[0],
         ".tmp"},
        // The folder cannot be flushed, and a new file cannot be removed on the way back.
        {"the folder cannot be flushed",
         false,
         {{FileStep::SyncFolder, 1}, {FileStep::Remove, 1}},
         kOld[0],
         "plant.pco (new)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const PairCase pair{c.what, true, c.secondExists};
        writeOldPair(dir, pair);
        Injection injection;
        injection.failing = c.failing;
        std::string message;
        {
            InjectedFailures hook(injection);
            try {
                writeNewPair(dir);
            } catch (const model::FileError& e) {
                message = e.what();
            }
        }
        ASSERT_FALSE(message.empty());
        EXPECT_NE(message.find(c.leftNamed), std::string::npos) << message;
        EXPECT_EQ(test::readBytes(dir / kNames[0]), c.newFirst);
        for (const std::string& name : namesIn(dir.path())) {
            if (name != kNames[0] && name != kNames[1]) {
                EXPECT_NE(message.find(name), std::string::npos) << name << ": " << message;
                if (name.find(".bak") != std::string::npos) {
                    EXPECT_EQ(test::readBytes(dir / name), kOld[0]);
                }
            }
        }
    }
}

TEST(WriteFilesAtomic, NoFileIsReplacedWithoutABackup) {
    // The hard link fails and so does the copy: the set is left alone.
    test::TempDir dir;
    const PairCase pair{"both exist", true, true};
    writeOldPair(dir, pair);
    Injection injection;
    injection.failing = {{FileStep::Link, 2}, {FileStep::Open, 4}};
    std::string message;
    {
        InjectedFailures hook(injection);
        try {
            writeNewPair(dir);
        } catch (const model::FileError& e) {
            message = e.what();
            EXPECT_EQ(e.path(), util::displayPath(dir / kNames[1]));
        }
    }
    EXPECT_NE(message.find("no backup"), std::string::npos) << message;
    EXPECT_TRUE(pairIsOld(dir, pair));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{kNames[0], kNames[1]}));
    EXPECT_EQ(injection.callsOf[FileStep::Rename], 0);
}

TEST(WriteFilesAtomic, TheFolderIsFlushedAfterTheFilesAreInPlace) {
    test::TempDir dir;
    Injection injection;
    {
        InjectedFailures hook(injection);
        writeNewPair(dir);
    }
    std::size_t lastRename = 0;
    std::size_t folderSync = 0;
    for (std::size_t i = 0; i < injection.log.size(); ++i) {
        if (injection.log[i].first == FileStep::Rename) {
            lastRename = i + 1;
        }
        if (injection.log[i].first == FileStep::SyncFolder &&
            std::filesystem::equivalent(injection.log[i].second, dir.path())) {
            folderSync = i + 1;
        }
    }
    EXPECT_GT(lastRename, 0u);
    EXPECT_GT(folderSync, lastRename);
}

TEST(WriteFileAtomic, KeepsTheModeOfTheFileItReplaces) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
        SCOPED_TRACE(mode);
        test::TempDir dir;
        test::writeBytes(dir / "one.txt", "old");
        test::writeBytes(dir / "a.bsm", "old");
        ::chmod((dir / "one.txt").c_str(), mode);
        ::chmod((dir / "a.bsm").c_str(), mode);
        writeFileAtomic(dir / "one.txt", "new");
        writeFilesAtomic({{dir / "a.bsm", "new"}, {dir / "b.pco", "new"}});
        EXPECT_EQ(modeOf(dir / "one.txt"), mode);
        EXPECT_EQ(modeOf(dir / "a.bsm"), mode);
        EXPECT_EQ(test::readBytes(dir / "one.txt"), "new");
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(modeOf(dir / "b.pco"), 0666u & ~mask);
    }
}

TEST(WriteFileAtomic, AFailedRenameLeavesTheOldFileAlone) {
    test::TempDir dir;
    test::writeBytes(dir / "one.txt", "old");
    Injection injection;
    injection.failing = {{FileStep::Rename, 1}};
    {
        InjectedFailures hook(injection);
        EXPECT_THROW(writeFileAtomic(dir / "one.txt", "new"), model::FileError);
    }
    EXPECT_EQ(test::readBytes(dir / "one.txt"), "old");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"one.txt"}));
}

TEST(WriteFileAtomic, OneFileNeedsNoBackupAndAFailedFolderFlushSaysTheNewFileIsInPlace) {
    test::TempDir dir;
    test::writeBytes(dir / "one.txt", "old");
    Injection injection;
    injection.failing = {{FileStep::SyncFolder, 1}};
    {
        InjectedFailures hook(injection);
        try {
            writeFileAtomic(dir / "one.txt", "new");
            ADD_FAILURE() << "no error";
        } catch (const model::FileError& e) {
            EXPECT_NE(e.reason().find("new contents are in place"), std::string::npos)
                << e.reason();
        }
    }
    for (const auto& [step, path] : injection.log) {
        EXPECT_NE(step, FileStep::Link) << path;
    }
    EXPECT_EQ(test::readBytes(dir / "one.txt"), "new");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"one.txt"}));
}

TEST(WriteFilesEach, AFailedFileKeepsItsOldContentsTheOthersAreReplacedAndTheFolderFlushedOnce) {
    test::TempDir dir;
    for (const char* name : {"a.cmg", "b.cmg", "c.cmg"}) {
        test::writeBytes(dir / name, "old");
    }
    Injection injection;
    injection.failing = {{FileStep::Rename, 2}};
    std::vector<model::FileError> failures;
    {
        InjectedFailures hook(injection);
        failures = writeFilesEach(
            {{dir / "a.cmg", "new"}, {dir / "b.cmg", "new"}, {dir / "c.cmg", "new"}});
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path(), displayPath(dir / "b.cmg"));
    EXPECT_EQ(test::readBytes(dir / "a.cmg"), "new");
    EXPECT_EQ(test::readBytes(dir / "b.cmg"), "old");
    EXPECT_EQ(test::readBytes(dir / "c.cmg"), "new");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"a.cmg", "b.cmg", "c.cmg"}));
    EXPECT_EQ(std::count_if(injection.log.begin(), injection.log.end(),
                            [](const auto& step) { return step.first == FileStep::SyncFolder; }),
              1);
}

} // namespace
} // namespace busmason::util
