#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace busmason::nodeconfig {

/// Longest variable name: the I/O map's 35-byte name field keeps its terminating zero.
inline constexpr std::size_t kMaxVariableNameLength = 34;

/// True when word is a keyword of IEC 61131-3, ignoring letter case: the language's keywords
/// (VAR, END_VAR, AT, IF, ...), the names of the elementary and generic data types (INT, BYTE,
/// ANY_NUM, ...) and the names of the standard functions and function blocks (ADD, MOVE,
/// INT_TO_REAL, TON, ...), which no declaration may use as its name.
bool isIecKeyword(std::string_view word);

/// Why a declaration cannot be named identifier, or none: it must be an IEC 61131-3 identifier
/// (an ASCII letter or "_" first, then letters, digits and single "_", not ending with "_") and
/// no keyword.
std::optional<std::string> declarationProblem(std::string_view identifier);
/// The same for the identifier prefix + name, without building it.
std::optional<std::string> declarationProblem(std::string_view prefix, std::string_view name);

/// Why prefix cannot stand in front of the variable names in the global variable list, or none.
/// The prefix is empty or begins an IEC 61131-3 identifier: an ASCII letter or "_" first, then
/// letters, digits and "_", never "__"; it may end with "_".
std::optional<std::string> prefixProblem(std::string_view prefix);

/// Why a variable name cannot be declared, or none. The global variable list declares it as
/// prefix + name and the export file as "ch0_" or "ch1_" + name, and each must be an IEC
/// 61131-3 identifier that is not a keyword: so the name is ASCII letters, digits and single
/// "_", begins with a letter (a "_" would follow the export file's "_") and does not end with
/// "_", the prefix is valid (prefixProblem), and prefix + name is no keyword (isIecKeyword).
std::optional<std::string> declaredNameProblem(std::string_view prefix, std::string_view name);

/// True exactly when declaredNameProblem has nothing to say, without building any text: the
/// check of every stored name at load time.
bool isDeclarableName(std::string_view prefix, std::string_view name);

/// Why a name typed for a variable is refused, or none: the empty name, a name longer than
/// kMaxVariableNameLength, and any declaredNameProblem.
std::optional<std::string> variableNameProblem(std::string_view prefix, std::string_view name);

/// Throws RefusedError with kValueNotAllowed when prefixProblem finds one.
void requireValidPrefix(std::string_view prefix);

/// Throws RefusedError with kValueNotAllowed when variableNameProblem finds one.
void requireValidVariableName(std::string_view prefix, std::string_view name);

} // namespace busmason::nodeconfig
