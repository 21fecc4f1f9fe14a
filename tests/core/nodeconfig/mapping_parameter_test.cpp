#include "core/nodeconfig/node_config.h"
#include "core/nodeconfig/pdo_layout.h"
#include "core/output/io_map.h"
#include "core/persistence/project_file.h"
#include "core/persistence/project_io.h"
#include "core/persistence/sample_project.h"

#include <gtest/gtest.h>

namespace busmason::nodeconfig {
namespace {

/// io.eds at address 4 with a variable named on sub-index 1 of the transmit mapping object
/// 0x1A00, which the reader links to 0x6000:01.
editor::NetworkSession sessionWithMappingVariable(const std::filesystem::path& folder) {
    editor::NetworkSession s(folder, "plant");
    auto n = test::fixtureNode("io.eds", 4);
    const model::EntryId mapping = model::findEntryIdByNumber(*n, 0x1A00, 1);
    EXPECT_NE(mapping, model::kNoEntry);
    EXPECT_EQ(mappingPdoNumber(n->entry(mapping)), 1) << "the reader links 0x1A00:01";
    setVariableName(*n, mapping, "map_word", s.network().prefix);
    s.insertNode(std::move(n), 4);
    return s;
}

const model::object_dict& mappingEntry(const editor::NetworkSession& s) {
    const model::node& n = *s.network().at(4);
    return n.entry(model::findEntryIdByNumber(n, 0x1A00, 1));
}

/// The I/O map record of the only variable: exchanged by SDO, naming the object 0x1A00:01.
void expectSdoRecordOfMappingEntry(const model::Network& net) {
    const std::string bytes = output::ioMapFile(net).bytes;
    ASSERT_EQ(bytes.size(), output::kIoMapRecordSize);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    EXPECT_NE(byte(36) & output::kKindSdo, 0) << "kind byte " << int(byte(36));
    EXPECT_EQ(byte(37) | byte(38) << 8, 0x1A00);
    EXPECT_EQ(byte(39), 1);
    const std::string dump = output::ioMapDump(net).bytes;
    EXPECT_NE(dump.find("TIPO DI VARIABILE = SDO"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("NUMERO DI PDO"), std::string::npos) << dump;
}

TEST(MappingParameterVariable, IsAnSdoVariableInTheProjectFileAndTheIoMap) {
    test::TempDir dir;
    editor::NetworkSession s = sessionWithMappingVariable(dir.path());
    EXPECT_EQ(variableExchange(mappingEntry(s)), VariableExchange::Sdo);
    expectSdoRecordOfMappingEntry(s.network());

    const std::string file = persistence::writeProjectFile(s.network());
    EXPECT_NE(file.find("<key>1A00.1</key>\r\n\t\t\t\t\t<type>Dword,Sdo</type>\r\n\t\t\t\t\t"
                        "<pdo>99</pdo>"),
              std::string::npos)
        << file;

    persistence::saveProject(s);
    const persistence::LoadResult loaded =
        persistence::loadProject(dir / "plant.bsm", test::persistenceEds());
    ASSERT_TRUE(loaded.session) << test::allMessages(loaded.diagnostics);
    EXPECT_TRUE(loaded.diagnostics.empty()) << test::allMessages(loaded.diagnostics);
    const model::object_dict& e = mappingEntry(*loaded.session);
    EXPECT_EQ(e.varName(0), "map_word");
    EXPECT_EQ(variableExchange(e), VariableExchange::Sdo);
    // The mapping entry still knows the PDO number of its mapping object.
    EXPECT_EQ(mappingPdoNumber(e), 1);
    expectSdoRecordOfMappingEntry(loaded.session->network());
    EXPECT_EQ(persistence::writeProjectFile(loaded.session->network()), file);
}

TEST(MappingParameterVariable, AStoredPdoExchangeLoadsAsSdoWithAWarning) {
    test::TempDir dir;
    editor::NetworkSession s = sessionWithMappingVariable(dir.path());
    std::string file = persistence::writeProjectFile(s.network());
    // As an older version wrote it: a PDO variable in PDO 0.
    const std::string sdo = "<type>Dword,Sdo</type>\r\n\t\t\t\t\t<pdo>99</pdo>";
    const std::size_t at = file.find(sdo);
    ASSERT_NE(at, std::string::npos);
    file.replace(at, sdo.size(), "<type>Dword,TxPdo</type>\r\n\t\t\t\t\t<pdo>0</pdo>");
    test::writeBytes(dir / "old.bsm", file);

    const persistence::LoadResult loaded =
        persistence::loadProject(dir / "old.bsm", test::persistenceEds());
    ASSERT_TRUE(loaded.session) << test::allMessages(loaded.diagnostics);
    ASSERT_EQ(loaded.diagnostics.size(), 1u) << test::allMessages(loaded.diagnostics);
    EXPECT_NE(loaded.diagnostics[0].message.find("a PDO mapping parameter is read by SDO"),
              std::string::npos)
        << loaded.diagnostics[0].message;
    const model::object_dict& e = mappingEntry(*loaded.session);
    EXPECT_EQ(variableExchange(e), VariableExchange::Sdo);
    EXPECT_EQ(mappingPdoNumber(e), 1);
    expectSdoRecordOfMappingEntry(loaded.session->network());
}

} // namespace
} // namespace busmason::nodeconfig
