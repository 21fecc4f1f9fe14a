#pragma once

#include "core/model/errors.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace busmason::cli {

/// A command's arguments after its name ("busmason-cli eds dump X" gives {"dump", "X"} to "eds").
using Args = std::vector<std::string>;

struct Command {
    std::string name;
    /// One line per form, shown by "busmason-cli help".
    std::string usage;
    std::function<int(const Args&)> run;
};

/// Makes a command known to the dispatcher; used by each command file at static initialisation.
bool registerCommand(Command command);

/// The bundled sample installation (EDS library, translation table, terminal descriptions):
/// BUSMASON_INSTALL when set, else the installation beside the program, else the source tree's.
std::filesystem::path installFolder();

/// The option value after name ("--eds-folder DIR"), removed from args together with name;
/// empty when absent. Throws UsageError when the value is missing.
std::string takeOption(Args& args, const std::string& name);
/// True when the flag is present; it is removed from args.
bool takeFlag(Args& args, const std::string& name);

/// The name the program's own errors carry where a file would stand.
inline constexpr const char* kProgramName = "busmason-cli";

/// Prints d on standard error as one compiler-style line ("file[:line]: error: message"); every
/// problem the program reports goes through here.
void printDiagnostic(const model::Diagnostic& d);
/// "file: error: message" on standard error.
void printError(const std::string& file, const std::string& message);
/// An exception that ended a command, as one error line: a file error names its file and its
/// reason; anything else is the program's own error.
void printException(const std::exception& e);

/// Bad command-line arguments; main prints the message and the usage and exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace busmason::cli
