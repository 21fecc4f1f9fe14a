#include "core/model/errors.h"
#include "core/model/network.h"
#include "core/nodeconfig/administration.h"
#include "core/nodeconfig/pdo_layout.h"
#include "core/nodeconfig/pdo_mapping.h"
#include "core/nodeconfig/refusal.h"
#include "nodeconfig_fixture.h"

#include <gtest/gtest.h>

namespace busmason::nodeconfig {
namespace {

using testing::entryOf;
using testing::ioDevice;
using testing::snapshot;

/// Nodes at 3 and 5.
model::Network twoNodes() {
    model::Network net;
    net.put(3, ioDevice(3));
    net.put(5, ioDevice(5));
    return net;
}

std::string networkSnapshot(const model::Network& net) {
    std::string out;
    net.forEachNode([&](const model::node& n) { out += snapshot(n); });
    return out;
}

TEST(StoreAdministration, MovesTheNodeToAFreeAddressAndStoresTheFlags) {
    model::Network net = twoNodes();
    const model::node* node = net.at(3);
    const AdministrationOutcome out = storeAdministration(net, 3, "7", true, true);
    EXPECT_EQ(out.address, 7);
    EXPECT_EQ(out.refusal, "");
    EXPECT_EQ(net.at(3), nullptr);
    EXPECT_EQ(net.at(7), node);
    EXPECT_EQ(node->address, 7);
    EXPECT_TRUE(node->virtual_);
    EXPECT_TRUE(node->ngDisabled);

    storeAdministration(net, 7, "7", false, true); // same address: only the flags
    EXPECT_EQ(net.at(7), node);
    EXPECT_FALSE(node->virtual_);
}

TEST(StoreAdministration, ATakenAddressIsRefusedButTheFlagsAreStored) {
    model::Network net = twoNodes();
    const AdministrationOutcome out = storeAdministration(net, 3, "5", true, false);
    EXPECT_EQ(out.address, 3);
    EXPECT_EQ(out.refusal, kAddressPresent);
    EXPECT_EQ(net.at(3)->address, 3);
    EXPECT_EQ(net.at(5)->address, 5);
    EXPECT_TRUE(net.at(3)->virtual_);
}

TEST(StoreAdministration, AnAddressTextThatIsNoAddressStoresNothing) {
    for (const char* text : {"", "abc", "5x", "0", "128", "-3"}) {
        SCOPED_TRACE(text);
        model::Network net = twoNodes();
        const std::string before = networkSnapshot(net);
        EXPECT_ANY_THROW(storeAdministration(net, 3, text, true, true));
        EXPECT_EQ(networkSnapshot(net), before);
    }
    model::Network net = twoNodes();
    EXPECT_THROW(storeAdministration(net, 3, "abc", true, true), model::ConversionError);
    EXPECT_THROW(storeAdministration(net, 3, "200", true, true), RefusedError);
}

TEST(ChangeNodeAddress, RefusalsChangeNothing) {
    model::Network net = twoNodes();
    const std::string before = networkSnapshot(net);
    try {
        changeNodeAddress(net, 3, 5);
        ADD_FAILURE() << "not refused";
    } catch (const RefusedError& e) {
        EXPECT_EQ(e.key(), kAddressPresent);
    }
    EXPECT_THROW(changeNodeAddress(net, 3, 128), RefusedError);
    EXPECT_THROW(changeNodeAddress(net, 4, 6), RefusedError); // no node at 4
    EXPECT_EQ(networkSnapshot(net), before);
}

TEST(ChangeNodeAddress, CobIdWritesFollowTheAddress) {
    model::Network net = twoNodes();
    model::node& n = *net.at(3);
    PdoRow rx = pdoRowOf(n, entryOf(n, "6200.9"));
    typeRowName(n, rx, "o9", "ch0_");
    PdoRow tx = pdoRowOf(n, entryOf(n, "6401.25"));
    typeRowName(n, tx, "a37", "ch0_");
    n.addRecord("0x0223", entryOf(n, "1017")); // the same text on another object is not one
    ASSERT_EQ(n.sdoCount(), 3);

    changeNodeAddress(net, 3, 10);
    EXPECT_EQ(n.sdoRecords[0].data, "0x022A");
    EXPECT_EQ(n.sdoRecords[1].data, "0x03AA");
    EXPECT_EQ(n.sdoRecords[2].data, "0x0223");
    // Unmapping finds the moved writes again.
    typeRowName(n, rx, "", "ch0_");
    typeRowName(n, tx, "", "ch0_");
    EXPECT_EQ(n.sdoCount(), 1);
}

TEST(VariablePrefix, ThePrefixIsCheckedWithTheDeclaredNames) {
    model::Network net = twoNodes();
    model::node& n = *net.at(3);
    nameOnPdoPage(n, entryOf(n, "6000.1"), "VAR", net.prefix);
    setVariableName(n, entryOf(n, "1017"), "TON", net.prefix); // by SDO: never declared
    struct Case {
        std::string prefix;
        /// Part of the refusal, or empty when the prefix is taken.
        std::string refusal;
    };
    const Case cases[] = {
        {"", "'VAR' is declared as 'VAR', an IEC 61131-3 keyword"},
        {"END_", "variable prefix 'END_' cannot be used: variable name 'VAR' is declared as "
                 "'END_VAR', an IEC 61131-3 keyword"},
        {"ch0__", "holds \"__\""},
        {"9_", "does not begin with a letter"},
        {"plc_", ""},
        {"VAR_", ""},
        {"_", ""},
        {"x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        if (c.refusal.empty()) {
            EXPECT_NO_THROW(requirePrefixFor(net, c.prefix));
            continue;
        }
        try {
            requirePrefixFor(net, c.prefix);
            ADD_FAILURE() << "taken";
        } catch (const RefusedError& e) {
            EXPECT_EQ(e.key(), kValueNotAllowed);
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
}

TEST(VariablePrefix, NamesAStoredProjectBroughtInAreFoundButDoNotStopAChange) {
    model::Network net = twoNodes();
    net.prefix = "";
    model::node& n = *net.at(5);
    // As a project file may hold them: set past the checks.
    const auto name = [&](const char* entry, const char* text, bool pdo) {
        model::object_dict& e = n.entry(entryOf(n, entry));
        e.setVarName(0, text);
        e.varCount = 1;
        if (pdo) {
            setPdoPlacement(e, PdoDirection::Transmit, 1);
        }
    };
    name("6000.1", "_in", true);
    name("6000.2", "Int", true);
    name("6000.3", "good", true);
    name("1017", "_sdo", false);

    const std::vector<NameFinding> found = checkNames(net);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].node, 5);
    EXPECT_EQ(found[0].object, "0x6000:01");
    EXPECT_NE(found[0].message.find("variable name '_in' begins with \"_\""), std::string::npos)
        << found[0].message;
    EXPECT_NE(found[1].message.find("'Int' is declared as 'Int', an IEC 61131-3 keyword"),
              std::string::npos)
        << found[1].message;
    EXPECT_NO_THROW(requirePrefixFor(net, "ch0_"));

    net.prefix = "1_";
    const std::vector<NameFinding> withPrefix = checkNames(net);
    ASSERT_FALSE(withPrefix.empty());
    EXPECT_TRUE(withPrefix[0].isPrefix);
}

TEST(VariablePrefix, ManyUndeclarableNamesAreCounted) {
    auto device = ioDevice(3);
    std::size_t perNode = 0;
    for (model::object_dict& e : device->objects) {
        if (e.index == "6000" && e.isSubEntry() && e.subindex != "0") {
            e.setVarName(0, "_x");
            e.varCount = 1;
            setPdoPlacement(e, PdoDirection::Transmit, 1);
            ++perNode;
        }
    }
    ASSERT_GT(perNode, 0u);
    model::Network net;
    std::size_t named = 0;
    for (int address = 1; named <= kMaxNameFindings; ++address) {
        net.put(address, model::cloneNode(*device));
        named += perNode;
    }
    const std::vector<NameFinding> found = checkNames(net);
    ASSERT_EQ(found.size(), kMaxNameFindings + 1);
    EXPECT_NE(found.back().message.find(std::to_string(named - kMaxNameFindings) +
                                        " more variable names"),
              std::string::npos)
        << found.back().message;
}

} // namespace
} // namespace busmason::nodeconfig
