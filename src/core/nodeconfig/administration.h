#pragma once

#include "core/model/network.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace busmason::nodeconfig {

/// Moves the node at address to newAddress (1 to 127). The COB-ID writes of its PDOs numbered
/// 5 or more follow the new address. Refused with kAddressPresent when another node has
/// newAddress, and with kValueNotAllowed for an address outside 1 to 127; then nothing changes.
void changeNodeAddress(model::Network& network, int address, int newAddress);

/// Refused with kValueNotAllowed unless prefix can stand in front of the network's variable
/// names: a valid prefix (prefixProblem) that leaves every declared name (of a variable
/// exchanged by PDO) that the present prefix declares declarable (declaredNameProblem). Names
/// a stored project brought in that cannot be declared already do not stop a change.
void requirePrefixFor(const model::Network& network, std::string_view prefix);

/// A variable prefix or variable name of the network that the declaration files cannot use.
struct NameFinding {
    /// The finding is about the prefix rather than variable names.
    bool isPrefix = false;
    /// The node of the variable, or 0 for the prefix.
    int node = 0;
    /// The variable's entry ("0x6000:01"), or empty for the prefix.
    std::string object;
    std::string message;
};

/// At most this many names are reported one by one; one more finding counts the rest.
inline constexpr std::size_t kMaxNameFindings = 50;

/// The prefix when prefixProblem finds one, and each name of a variable exchanged by PDO (the
/// declared ones) that declaredNameProblem finds one for, in the order of the controller files;
/// a project file may hold them from an older version or an edit by hand. Such names are kept,
/// and the build leaves their declarations out.
std::vector<NameFinding> checkNames(const model::Network& network);

/// What storing the administration page did.
struct AdministrationOutcome {
    /// The node's address afterwards.
    int address = 0;
    /// The translation key of the refused address change (kAddressPresent), or empty.
    std::string refusal;
};

/// Stores the administration page of the node at address: the address box text (read as an
/// integer) and the "Virtual" and "Disable NG" flags. A text that is not an integer throws
/// ConversionError and an address outside 1 to 127 is refused; in both cases nothing is stored.
/// When the new address is taken the flags are stored all the same and the outcome carries the
/// refusal.
AdministrationOutcome storeAdministration(model::Network& network, int address,
                                          std::string_view addressText, bool isVirtual,
                                          bool ngDisabled);

} // namespace busmason::nodeconfig
