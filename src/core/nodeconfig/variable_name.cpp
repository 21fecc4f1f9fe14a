#include "core/nodeconfig/variable_name.h"

#include "core/nodeconfig/refusal.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace busmason::nodeconfig {

namespace {

constexpr bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The elementary data types, which also form the names of the conversion functions.
constexpr std::array<std::string_view, 31> kElementaryTypes{
    "BOOL",  "BYTE",         "CHAR",   "DATE",           "DATE_AND_TIME", "DINT",  "DT",
    "DWORD", "INT",          "LDATE",  "LDATE_AND_TIME", "LDT",           "LINT",  "LREAL",
    "LTIME", "LTIME_OF_DAY", "LTOD",   "LWORD",          "REAL",          "SINT",  "STRING",
    "TIME",  "TIME_OF_DAY",  "TOD",    "UDINT",          "UINT",          "ULINT", "USINT",
    "WCHAR", "WORD",         "WSTRING"};

/// Keywords, generic types and the standard functions and function blocks other than the
/// conversions.
constexpr std::string_view kWords[] = {
    // The language's keywords.
    "ABSTRACT", "ACTION", "AND", "ARRAY", "AT", "BY", "CASE", "CLASS", "CONFIGURATION", "CONSTANT",
    "CONTINUE", "DO", "ELSE", "ELSIF", "EN", "END_ACTION", "END_CASE", "END_CLASS",
    "END_CONFIGURATION", "END_FOR", "END_FUNCTION", "END_FUNCTION_BLOCK", "END_IF", "END_INTERFACE",
    "END_METHOD", "END_NAMESPACE", "END_PROGRAM", "END_REPEAT", "END_RESOURCE", "END_STEP",
    "END_STRUCT", "END_TRANSITION", "END_TYPE", "END_VAR", "END_WHILE", "ENO", "EXIT", "EXTENDS",
    "F_EDGE", "FALSE", "FINAL", "FOR", "FROM", "FUNCTION", "FUNCTION_BLOCK", "IF", "IMPLEMENTS",
    "INITIAL_STEP", "INTERFACE", "INTERNAL", "INTERVAL", "METHOD", "MOD", "NAMESPACE", "NON_RETAIN",
    "NOT", "NULL", "OF", "ON", "OR", "OVERLAP", "OVERRIDE", "PRIORITY", "PRIVATE", "PROGRAM",
    "PROTECTED", "PUBLIC", "R_EDGE", "READ_ONLY", "READ_WRITE", "REF", "REF_TO", "REPEAT",
    "RESOURCE", "RETAIN", "RETURN", "SINGLE", "STEP", "STRUCT", "SUPER", "TASK", "THEN", "THIS",
    "TO", "TRANSITION", "TRUE", "TYPE", "UNTIL", "USING", "VAR", "VAR_ACCESS", "VAR_CONFIG",
    "VAR_EXTERNAL", "VAR_GLOBAL", "VAR_IN_OUT", "VAR_INPUT", "VAR_OUTPUT", "VAR_TEMP", "WHILE",
    "WITH", "XOR",
    // Generic data types.
    "ANY", "ANY_BIT", "ANY_CHAR", "ANY_CHARS", "ANY_DATE", "ANY_DERIVED", "ANY_DURATION",
    "ANY_ELEMENTARY", "ANY_INT", "ANY_MAGNITUDE", "ANY_NUM", "ANY_REAL", "ANY_SIGNED", "ANY_STRING",
    "ANY_UNSIGNED",
    // Standard functions.
    "ABS", "ACOS", "ADD", "ADD_DT_TIME", "ADD_TIME", "ADD_TOD_TIME", "ASIN", "ATAN", "ATAN2",
    "CONCAT", "CONCAT_DATE", "CONCAT_DATE_TOD", "CONCAT_DT", "CONCAT_LDATE_LTOD", "CONCAT_LDT",
    "CONCAT_LTOD", "CONCAT_TOD", "COS", "DAY_OF_WEEK", "DELETE", "DIV", "DIV_LTIME", "DIV_TIME",
    "DIVTIME", "EQ", "EXP", "EXPT", "FIND", "GE", "GT", "INSERT", "LE", "LEFT", "LEN", "LIMIT",
    "LN", "LOG", "LT", "MAX", "MID", "MIN", "MOVE", "MUL", "MUL_LTIME", "MUL_TIME", "MULTIME",
    "MUX", "NE", "REPLACE", "RIGHT", "ROL", "ROR", "SEL", "SHL", "SHR", "SIN", "SPLIT_DATE",
    "SPLIT_DT", "SPLIT_LDATE", "SPLIT_LDT", "SPLIT_LTOD", "SPLIT_TOD", "SQRT", "SUB",
    "SUB_DATE_DATE", "SUB_DT_DT", "SUB_DT_TIME", "SUB_TIME", "SUB_TOD_TIME", "SUB_TOD_TOD", "TAN",
    "TRUNC",
    // Standard function blocks.
    "CTD", "CTU", "CTUD", "F_TRIG", "R_TRIG", "RS", "RTC", "SEMA", "SR", "TOF", "TOF_LTIME", "TON",
    "TON_LTIME", "TP", "TP_LTIME"};

constexpr bool holdsDigit(std::string_view word) {
    return std::any_of(word.begin(), word.end(), isDigit);
}

const std::vector<std::string_view>& sortedWords() {
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> w(std::begin(kWords), std::end(kWords));
        w.insert(w.end(), kElementaryTypes.begin(), kElementaryTypes.end());
        std::sort(w.begin(), w.end());
        return w;
    }();
    return words;
}

/// The few words that hold a digit (ATAN2): names with digits need no other comparison, since
/// neither the type names nor the conversions hold one.
const std::vector<std::string_view>& wordsWithDigits() {
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> w;
        std::copy_if(std::begin(kWords), std::end(kWords), std::back_inserter(w), holdsDigit);
        return w;
    }();
    return words;
}

bool isElementaryType(std::string_view word) {
    return std::find(kElementaryTypes.begin(), kElementaryTypes.end(), word) !=
           kElementaryTypes.end();
}

/// A source or target of a conversion: a type, "BCD", or a type with its BCD form on the side
/// of the conversion's "_TO_" ("WORD_BCD" before it, "BCD_WORD" after it).
bool isConversionSide(std::string_view side, bool before) {
    if (side == "BCD" || isElementaryType(side)) {
        return true;
    }
    constexpr std::string_view kBcd = "_BCD";
    constexpr std::string_view kBcdFirst = "BCD_";
    if (before) {
        return side.size() > kBcd.size() && side.ends_with(kBcd) &&
               isElementaryType(side.substr(0, side.size() - kBcd.size()));
    }
    return side.size() > kBcdFirst.size() && side.starts_with(kBcdFirst) &&
           isElementaryType(side.substr(kBcdFirst.size()));
}

/// The conversion functions: TO_INT, TRUNC_INT, REAL_TO_INT, REAL_TRUNC_INT, WORD_BCD_TO_UINT,
/// UINT_TO_BCD_WORD, and the typed counters and timers CTU_INT, TON_LTIME, ...
bool isConversionOrTypedBlock(std::string_view word) {
    for (const std::string_view lead : {"TO_", "TRUNC_", "CTU_", "CTD_", "CTUD_"}) {
        if (word.starts_with(lead) && isElementaryType(word.substr(lead.size()))) {
            return true;
        }
    }
    for (const std::string_view middle : {"_TO_", "_TRUNC_"}) {
        // Every split, since the type names hold "_" themselves (TIME_OF_DAY_TO_DATE_AND_TIME).
        for (std::size_t at = word.find(middle); at != std::string_view::npos;
             at = word.find(middle, at + 1)) {
            if (isConversionSide(word.substr(0, at), true) &&
                isConversionSide(word.substr(at + middle.size()), false)) {
                return true;
            }
        }
    }
    return false;
}

std::string quote(std::string_view text) {
    return "'" + std::string(text) + "'";
}

/// Longer words are no keyword: the longest are conversions such as
/// LDATE_AND_TIME_TO_LTIME_OF_DAY.
constexpr std::size_t kLongestKeyword = 40;

/// The keyword check of an upper-case word; digit tells whether it holds a digit.
bool isUpperKeyword(std::string_view word, bool digit) {
    if (digit) {
        const std::vector<std::string_view>& few = wordsWithDigits();
        return std::find(few.begin(), few.end(), word) != few.end();
    }
    const std::vector<std::string_view>& words = sortedWords();
    return std::binary_search(words.begin(), words.end(), word) || isConversionOrTypedBlock(word);
}

/// prefix + name equals the upper-case word, ignoring the letter case of prefix and name.
bool joinedEquals(std::string_view prefix, std::string_view name, std::string_view word) {
    if (prefix.size() + name.size() != word.size()) {
        return false;
    }
    std::size_t k = 0;
    for (const std::string_view part : {prefix, name}) {
        for (const char c : part) {
            if (upper(c) != word[k++]) {
                return false;
            }
        }
    }
    return true;
}

/// The keyword check of prefix + name, without building the text.
bool isJoinedKeyword(std::string_view prefix, std::string_view name) {
    const std::size_t size = prefix.size() + name.size();
    if (size > kLongestKeyword) {
        return false;
    }
    if (holdsDigit(prefix) || holdsDigit(name)) {
        const std::vector<std::string_view>& few = wordsWithDigits();
        return std::any_of(few.begin(), few.end(),
                           [&](std::string_view w) { return joinedEquals(prefix, name, w); });
    }
    std::array<char, kLongestKeyword> up;
    std::size_t n = 0;
    for (const std::string_view part : {prefix, name}) {
        for (const char c : part) {
            up[n++] = upper(c);
        }
    }
    return isUpperKeyword({up.data(), n}, false);
}

/// True when prefix + name follows the identifier rules (see identifierStartProblem) and does
/// not end with "_".
bool isIdentifier(std::string_view prefix, std::string_view name) {
    char previous = 0;
    bool first = true;
    for (const std::string_view part : {prefix, name}) {
        for (const char c : part) {
            if (c == '_') {
                if (previous == '_') {
                    return false;
                }
            } else if (!isLetter(c) && (first || !isDigit(c))) {
                return false;
            }
            previous = c;
            first = false;
        }
    }
    return !first && previous != '_';
}

/// The identifier rules: an ASCII letter or "_" first, then letters, digits and single "_"; the
/// end of an identifier is checked by the caller, since a prefix may end with "_".
std::optional<std::string> identifierStartProblem(std::string_view text) {
    if (text.empty()) {
        return quote(text) + " is empty";
    }
    if (!isLetter(text.front()) && text.front() != '_') {
        return quote(text) + " does not begin with a letter or \"_\"";
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            if (i + 1 < text.size() && text[i + 1] == '_') {
                return quote(text) + " holds \"__\", which no IEC 61131-3 identifier may hold";
            }
        } else if (!isLetter(c) && !isDigit(c)) {
            return quote(text) + " holds a character other than an ASCII letter, a digit or \"_\"";
        }
    }
    return std::nullopt;
}

} // namespace

bool isIecKeyword(std::string_view word) {
    return isJoinedKeyword({}, word);
}

std::optional<std::string> declarationProblem(std::string_view prefix, std::string_view name) {
    if (!isIdentifier(prefix, name)) {
        const std::string text = std::string(prefix) + std::string(name);
        if (auto problem = identifierStartProblem(text)) {
            return problem;
        }
        return quote(text) + " ends with \"_\", which no IEC 61131-3 identifier may";
    }
    if (isJoinedKeyword(prefix, name)) {
        return quote(std::string(prefix) + std::string(name)) + " is an IEC 61131-3 keyword";
    }
    return std::nullopt;
}

std::optional<std::string> declarationProblem(std::string_view identifier) {
    return declarationProblem({}, identifier);
}

std::optional<std::string> prefixProblem(std::string_view prefix) {
    if (prefix.empty()) {
        return std::nullopt;
    }
    if (auto problem = identifierStartProblem(prefix)) {
        return "variable prefix " + *problem;
    }
    return std::nullopt;
}

bool isDeclarableName(std::string_view prefix, std::string_view name) {
    // A letter first in the name keeps it from beginning with "_" after "ch0_"; the joined
    // identifier check covers the prefix's own rules and "__" across the join.
    return !name.empty() && isLetter(name.front()) && isIdentifier(prefix, name) &&
           !isJoinedKeyword(prefix, name);
}

std::optional<std::string> declaredNameProblem(std::string_view prefix, std::string_view name) {
    if (!name.empty() && name.front() == '_') {
        return "variable name " + quote(name) +
               " begins with \"_\": the export file declares it after \"ch0_\" or \"ch1_\", "
               "which gives \"__\"";
    }
    if (!name.empty() && !isLetter(name.front())) {
        return "variable name " + quote(name) + " does not begin with a letter";
    }
    if (auto problem = identifierStartProblem(name)) {
        return "variable name " + *problem;
    }
    if (name.back() == '_') {
        return "variable name " + quote(name) + " ends with \"_\"";
    }
    if (auto problem = prefixProblem(prefix)) {
        return *problem;
    }
    if (isJoinedKeyword(prefix, name)) {
        return "variable name " + quote(name) + " is declared as " +
               quote(std::string(prefix) + std::string(name)) + ", an IEC 61131-3 keyword";
    }
    return std::nullopt;
}

std::optional<std::string> variableNameProblem(std::string_view prefix, std::string_view name) {
    if (name.empty()) {
        return "the variable name is empty";
    }
    if (name.size() > kMaxVariableNameLength) {
        return "variable name '" + std::string(name) + "' is longer than " +
               std::to_string(kMaxVariableNameLength) + " characters";
    }
    return declaredNameProblem(prefix, name);
}

void requireValidPrefix(std::string_view prefix) {
    if (auto problem = prefixProblem(prefix)) {
        throw RefusedError(kValueNotAllowed,
                           *problem + " (empty, or a letter or \"_\" first, then letters, "
                                      "digits and single \"_\")");
    }
}

void requireValidVariableName(std::string_view prefix, std::string_view name) {
    if (auto problem = variableNameProblem(prefix, name)) {
        throw RefusedError(kValueNotAllowed,
                           *problem +
                               " (a letter first, then letters, digits and single \"_\", "
                               "at most " +
                               std::to_string(kMaxVariableNameLength) + " characters)");
    }
}

} // namespace busmason::nodeconfig
