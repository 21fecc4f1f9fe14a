#include "core/nodeconfig/pdo_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace busmason::nodeconfig {
namespace {

TEST(PdoCobId, OffsetsOfAllSixteenPdos) {
    const int transmit[] = {0x180, 0x280, 0x380, 0x480, 0x1A0, 0x1C0, 0x1E0, 0x2A0,
                            0x2C0, 0x2E0, 0x3A0, 0x3C0, 0x3E0, 0x4A0, 0x4C0, 0x4E0};
    const int receive[] = {0x200, 0x300, 0x400, 0x500, 0x220, 0x240, 0x260, 0x320,
                           0x340, 0x360, 0x420, 0x440, 0x460, 0x520, 0x540, 0x560};
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(pdoCobId(n, PdoDirection::Transmit, 0), transmit[n]);
        EXPECT_EQ(pdoCobId(n, PdoDirection::Receive, 0), receive[n]);
    }
    EXPECT_EQ(pdoCobId(4, PdoDirection::Receive, 3), 0x223);
    EXPECT_EQ(pdoCobId(10, PdoDirection::Transmit, 10), 0x3AA);
}

TEST(PdoLayout, RowsFollowTheStandardLayout) {
    const PdoLayout& in = inputLayout();
    const PdoLayout& out = outputLayout();
    // PDO 1: eight digital groups.
    EXPECT_EQ(in[0].pdo, 1);
    EXPECT_EQ(in[7].digitalSub, 8);
    EXPECT_EQ(in[7].analogBits, 0);
    // PDOs 2 to 4: four analogue channels each.
    EXPECT_EQ(in[8].pdo, 2);
    EXPECT_EQ(in[12].pdo, 3);
    EXPECT_EQ(in[12].analogSub, 5);
    EXPECT_EQ(in[12].analogIndex, 0x6401u);
    EXPECT_EQ(in[19].pdo, 4);
    EXPECT_EQ(in[19].digitalBits, 0);
    // PDO 5: analogue 13 to 16 or digital 9 to 12 in its first four slots, digital 13 to 16 after.
    EXPECT_EQ(out[20].pdo, 5);
    EXPECT_EQ(out[20].analogSub, 13);
    EXPECT_EQ(out[20].digitalSub, 9);
    EXPECT_EQ(out[20].digitalIndex, 0x6200u);
    EXPECT_EQ(out[27].digitalSub, 16);
    EXPECT_EQ(out[27].analogBits, 0);
    EXPECT_EQ(positionInPdo(out, 27), 8);
    // PDO 16: the output layout carries 74, 75, 76; the input layout follows the rule.
    EXPECT_EQ(out[108].analogSub, 57);
    EXPECT_EQ(out[109].analogSub, 74);
    EXPECT_EQ(out[111].analogSub, 76);
    EXPECT_EQ(in[109].analogSub, 58);
    EXPECT_EQ(in[115].pdo, 16);
    EXPECT_EQ(in[115].digitalSub, 104);
    EXPECT_EQ(firstRowOfPdo(in, 16), 108);
    EXPECT_EQ(positionInPdo(in, 109), 2);
}

TEST(PdoObjects, CommunicationAndMappingObjectsOfEachPdo) {
    struct Case {
        unsigned index;
        bool communication;
        std::optional<PdoId> pdo;
    };
    const Case cases[] = {
        {0x1400, true, PdoId{PdoDirection::Receive, 1}},
        {0x140F, true, PdoId{PdoDirection::Receive, 16}},
        {0x15FF, true, PdoId{PdoDirection::Receive, 512}},
        {0x1600, true, std::nullopt},
        {0x1800, true, PdoId{PdoDirection::Transmit, 1}},
        {0x19FF, true, PdoId{PdoDirection::Transmit, 512}},
        {0x13FF, true, std::nullopt},
        {0x1600, false, PdoId{PdoDirection::Receive, 1}},
        {0x160A, false, PdoId{PdoDirection::Receive, 11}},
        {0x17FF, false, PdoId{PdoDirection::Receive, 512}},
        {0x1A00, false, PdoId{PdoDirection::Transmit, 1}},
        {0x1BFF, false, PdoId{PdoDirection::Transmit, 512}},
        {0x1C00, false, std::nullopt},
        {0x1800, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto pdo =
            c.communication ? pdoOfCommunicationIndex(c.index) : pdoOfMappingIndex(c.index);
        EXPECT_EQ(pdo, c.pdo);
        if (c.pdo) {
            // And back.
            EXPECT_EQ(c.communication ? communicationIndex(c.pdo->direction, c.pdo->pdo)
                                      : mappingIndex(c.pdo->direction, c.pdo->pdo),
                      c.index);
        }
    }
}

TEST(PdoObjects, CobIdWriteTextsOfOnePdo) {
    EXPECT_EQ(cobIdDigits(3, {PdoDirection::Receive, 5}), "0223");
    EXPECT_EQ(cobIdWriteData(3, {PdoDirection::Receive, 5}), "0x0223");
    EXPECT_EQ(cobIdWriteData(10, {PdoDirection::Transmit, 11}), "0x03AA");
    EXPECT_EQ(cobIdWriteData(127, {PdoDirection::Receive, 16}), "0x05DF");
}

TEST(PdoObjects, ExchangeOfVariablesFromPdoKind) {
    struct Case {
        const char* index;
        const char* sub;
        bool isMappingEntry;
        bool pdoMapped;
        int pdoKind;
        VariableExchange exchange;
    };
    using enum VariableExchange;
    const Case cases[] = {
        {"6200", "1", false, true, 2, ReceivePdo},
        {"6000", "1", false, true, 1, TransmitPdo},
        {"6000", "1", false, true, 3, TransmitPdo}, // any kind above 0 reads as transmit
        {"6000", "1", false, false, 1, Sdo},
        {"2000", "-1", false, false, 0, Sdo},
        {"2000", "-1", false, true, 0, Sdo},
        // A mapping entry's pdoKind is the PDO number of its mapping object.
        {"1A00", "1", true, false, 1, Sdo},
        {"1601", "3", true, false, 2, Sdo},
        {"1601", "3", true, true, 2, Sdo},
        {"1700", "20", false, true, 1, Sdo},
        {"1BFF", "0", false, true, 2, Sdo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + "sub" + c.sub + " kind " + std::to_string(c.pdoKind));
        model::object_dict e;
        e.index = c.index;
        e.subindex = c.sub;
        e.isMappingEntry = c.isMappingEntry;
        e.pdoMapped = c.pdoMapped;
        e.pdoKind = c.pdoKind;
        EXPECT_EQ(variableExchange(e), c.exchange);
    }
}

TEST(PdoObjects, StoringAnExchangeKeepsTheMappingPdoNumber) {
    model::object_dict mapping;
    mapping.index = "1A02";
    mapping.subindex = "1";
    mapping.isMappingEntry = true;
    setMappingPdoNumber(mapping);
    EXPECT_EQ(mappingPdoNumber(mapping), 3);
    for (const VariableExchange x :
         {VariableExchange::TransmitPdo, VariableExchange::ReceivePdo, VariableExchange::Sdo}) {
        setVariableExchange(mapping, x);
        EXPECT_EQ(variableExchange(mapping), VariableExchange::Sdo);
        EXPECT_EQ(mappingPdoNumber(mapping), 3);
    }

    model::object_dict input;
    input.index = "6000";
    input.subindex = "1";
    setPdoPlacement(input, PdoDirection::Transmit, 7);
    EXPECT_EQ(variableExchange(input), VariableExchange::TransmitPdo);
    EXPECT_EQ(input.pdoNumber, 7);
    EXPECT_EQ(mappingPdoNumber(input), 0);
    setVariableExchange(input, VariableExchange::Sdo);
    EXPECT_EQ(input.pdoKind, 0);
    EXPECT_FALSE(input.pdoMapped);
}

} // namespace
} // namespace busmason::nodeconfig
