#include "core/nodeconfig/administration.h"

#include "core/model/numbers.h"
#include "core/nodeconfig/pdo_layout.h"
#include "core/nodeconfig/pdo_mapping.h"
#include "core/nodeconfig/refusal.h"
#include "core/nodeconfig/variable_name.h"

#include <optional>

namespace busmason::nodeconfig {

using model::node;

namespace {

node& nodeAt(model::Network& network, int address) {
    node* n = network.at(address);
    if (!n) {
        throw RefusedError({}, "there is no node at address " + std::to_string(address));
    }
    return *n;
}

void requireAddressRange(std::int64_t address) {
    if (address < 1 || address > model::kMaxNodes) {
        throw RefusedError(kValueNotAllowed, "node address " + std::to_string(address) +
                                                 " is outside 1 to " +
                                                 std::to_string(model::kMaxNodes));
    }
}

/// Rewrites the COB-ID writes made for the node's present address with the COB-IDs of the new one.
void moveCobIdWrites(node& n, int newAddress) {
    std::vector<std::pair<std::size_t, std::string>> rewrites;
    for (const PdoDirection direction : {PdoDirection::Receive, PdoDirection::Transmit}) {
        for (int pdo = kFirstConfiguredPdo; pdo <= kLastPdo; ++pdo) {
            const std::string text = cobIdWriteData(newAddress, {direction, pdo});
            for (const std::size_t i : pdoUsage(n, direction, pdo).cobIdWrites) {
                rewrites.emplace_back(i, text);
            }
        }
    }
    for (auto& [i, text] : rewrites) {
        n.sdoRecords[i].data = std::move(text);
    }
}

} // namespace

void requirePrefixFor(const model::Network& network, std::string_view prefix) {
    requireValidPrefix(prefix);
    std::optional<std::string> problem;
    network.forEachNode([&](const node& n) {
        for (const model::object_dict& e : n.objects) {
            if (e.varCount == 0 || variableExchange(e) == VariableExchange::Sdo) {
                continue;
            }
            for (int i = 0; i < e.varCount && !problem; ++i) {
                const std::string& name = e.varName(static_cast<std::size_t>(i));
                if (!declaredNameProblem(network.prefix, name)) {
                    problem = declaredNameProblem(prefix, name);
                }
            }
        }
    });
    if (problem) {
        throw RefusedError(kValueNotAllowed, "variable prefix '" + std::string(prefix) +
                                                 "' cannot be used: " + *problem);
    }
}

std::vector<NameFinding> checkNames(const model::Network& network) {
    std::vector<NameFinding> out;
    if (auto problem = prefixProblem(network.prefix)) {
        out.push_back({true,
                       0,
                       {},
                       *problem + "; kept as written, the global variable list declares no "
                                  "variable until it is mended"});
    }
    std::size_t more = 0;
    network.forEachNode([&](const node& n) {
        for (const model::object_dict& e : n.objects) {
            // Variables exchanged by SDO are in the I/O map only, which takes any name.
            if (e.varCount == 0 || variableExchange(e) == VariableExchange::Sdo) {
                continue;
            }
            for (int i = 0; i < e.varCount; ++i) {
                const std::string& name = e.varName(static_cast<std::size_t>(i));
                if (isDeclarableName(network.prefix, name)) {
                    continue;
                }
                auto problem = declaredNameProblem(network.prefix, name);
                if (!problem) {
                    continue;
                }
                if (out.size() >= kMaxNameFindings) {
                    ++more;
                    continue;
                }
                out.push_back({false, n.address, model::describeEntry(e),
                               "node " + std::to_string(n.address) + " (" + n.fileInfo.FileName +
                                   "), " + model::describeEntry(e) + ": " + *problem +
                                   "; kept as written, the build leaves its declarations out"});
            }
        }
    });
    if (more > 0) {
        out.push_back({false,
                       0,
                       {},
                       std::to_string(more) + " more variable names cannot be declared; kept as "
                                              "written, the build leaves their declarations out"});
    }
    return out;
}

void changeNodeAddress(model::Network& network, int address, int newAddress) {
    node& n = nodeAt(network, address);
    requireAddressRange(newAddress);
    if (newAddress == address) {
        return;
    }
    if (network.at(newAddress)) {
        throw RefusedError(kAddressPresent, "node address " + std::to_string(newAddress) +
                                                " is taken by another node");
    }
    moveCobIdWrites(n, newAddress);
    network.put(newAddress, network.take(address));
}

AdministrationOutcome storeAdministration(model::Network& network, int address,
                                          std::string_view addressText, bool isVirtual,
                                          bool ngDisabled) {
    node& n = nodeAt(network, address);
    const std::int64_t wanted = model::readInteger(addressText);
    requireAddressRange(wanted);
    n.virtual_ = isVirtual;
    n.ngDisabled = ngDisabled;
    AdministrationOutcome outcome{address, {}};
    try {
        changeNodeAddress(network, address, static_cast<int>(wanted));
        outcome.address = static_cast<int>(wanted);
    } catch (const RefusedError& refused) {
        outcome.refusal = refused.key();
    }
    return outcome;
}

} // namespace busmason::nodeconfig
