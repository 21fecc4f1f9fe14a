#include "core/nodeconfig/pdo_layout.h"

#include "core/model/lookup.h"
#include "core/util/text.h"

namespace busmason::nodeconfig {

namespace {

constexpr PdoLayout makeLayout(unsigned digital, unsigned analog, bool output) {
    PdoLayout rows{};
    for (int k = 0; k < 8; ++k) {
        rows[k] = PdoSlot{1, 0, 0, 0, 8, digital, k + 1};
    }
    for (int k = 0; k < 12; ++k) {
        rows[8 + k] = PdoSlot{2 + k / 4, 16, analog, k + 1, 0, 0, 0};
    }
    for (int g = 0; g < 12; ++g) {
        for (int j = 0; j < 8; ++j) {
            const int row = 20 + 8 * g + j;
            PdoSlot slot{5 + g, 0, 0, 0, 8, digital, 9 + 8 * g + j};
            if (j < 4) {
                slot.analogBits = 16;
                slot.analogIndex = analog;
                slot.analogSub = 13 + 4 * g + j;
            }
            rows[row] = slot;
        }
    }
    if (output) {
        rows[109].analogSub = 74;
        rows[110].analogSub = 75;
        rows[111].analogSub = 76;
    }
    return rows;
}

constexpr unsigned kReceiveCommunication = 0x1400;
constexpr unsigned kTransmitCommunication = 0x1800;
constexpr unsigned kReceiveMapping = 0x1600;
constexpr unsigned kTransmitMapping = 0x1A00;

/// pdoKind of entries mapped into a receive and a transmit PDO.
constexpr int kReceiveKind = 2;
constexpr int kTransmitKind = 1;

std::optional<PdoId> pdoInRange(unsigned index, unsigned receiveBase, unsigned transmitBase) {
    const auto range = static_cast<unsigned>(kPdosPerObjectRange);
    if (index >= receiveBase && index < receiveBase + range) {
        return PdoId{PdoDirection::Receive, static_cast<int>(index - receiveBase) + 1};
    }
    if (index >= transmitBase && index < transmitBase + range) {
        return PdoId{PdoDirection::Transmit, static_cast<int>(index - transmitBase) + 1};
    }
    return std::nullopt;
}

constexpr PdoLayout kOutput = makeLayout(0x6200, 0x6411, true);
constexpr PdoLayout kInput = makeLayout(0x6000, 0x6401, false);

} // namespace

const PdoLayout& outputLayout() {
    return kOutput;
}
const PdoLayout& inputLayout() {
    return kInput;
}
const PdoLayout& pdoLayout(PdoDirection direction) {
    return direction == PdoDirection::Receive ? kOutput : kInput;
}

int firstRowOfPdo(const PdoLayout& layout, int pdo) {
    for (int row = 0; row < kPdoLayoutRows; ++row) {
        if (layout[row].pdo == pdo) {
            return row;
        }
    }
    return -1;
}

int positionInPdo(const PdoLayout& layout, int row) {
    return row - firstRowOfPdo(layout, layout[row].pdo) + 1;
}

std::uint16_t pdoCobId(int n, PdoDirection direction, int address) {
    int b;
    if (n <= 3) {
        b = 4 * n;
    } else if (n <= 6) {
        b = n - 3;
    } else if (n <= 9) {
        b = n - 2;
    } else if (n <= 12) {
        b = n - 1;
    } else {
        b = n;
    }
    const int base = direction == PdoDirection::Transmit ? 0x180 : 0x200;
    return static_cast<std::uint16_t>(base + 0x100 * (b / 4) + 0x20 * (b % 4) + address);
}

unsigned communicationIndex(PdoDirection direction, int pdo) {
    return (direction == PdoDirection::Receive ? kReceiveCommunication : kTransmitCommunication) +
           static_cast<unsigned>(pdo - 1);
}

unsigned mappingIndex(PdoDirection direction, int pdo) {
    return (direction == PdoDirection::Receive ? kReceiveMapping : kTransmitMapping) +
           static_cast<unsigned>(pdo - 1);
}

std::optional<PdoId> pdoOfCommunicationIndex(unsigned index) {
    return pdoInRange(index, kReceiveCommunication, kTransmitCommunication);
}

std::optional<PdoId> pdoOfMappingIndex(unsigned index) {
    return pdoInRange(index, kReceiveMapping, kTransmitMapping);
}

std::optional<unsigned> objectIndexOf(const model::object_dict& e) {
    if (e.index.size() != 4) {
        return std::nullopt;
    }
    unsigned index = 0;
    for (const char c : e.index) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        index = index * 16 + digit;
    }
    return index;
}

bool isPdoMappingParameter(const model::object_dict& e) {
    if (e.isMappingEntry) {
        return true;
    }
    // Mapping objects are 16xx, 17xx, 1Axx and 1Bxx; most entries are told apart by the first
    // digit.
    if (e.index.empty() || e.index.front() != '1' || !e.isSubEntry()) {
        return false;
    }
    const auto index = objectIndexOf(e);
    return index && pdoOfMappingIndex(*index);
}

model::EntryId communicationEntry(const model::node& n, PdoId pdo) {
    return model::findEntryIdByNumber(n, communicationIndex(pdo.direction, pdo.pdo),
                                      kCobIdSubIndex);
}

std::string cobIdDigits(int address, PdoId pdo) {
    return util::hexUpper(pdoCobId(pdo.pdo - 1, pdo.direction, address), 4);
}

std::string cobIdWriteData(int address, PdoId pdo) {
    return "0x" + cobIdDigits(address, pdo);
}

void addCobIdWrite(model::node& n, PdoId pdo, model::EntryId comm) {
    n.addRecord(cobIdWriteData(n.address, pdo), comm);
}

VariableExchange variableExchange(const model::object_dict& e) {
    if (!e.pdoMapped || e.pdoKind < 1 || isPdoMappingParameter(e)) {
        return VariableExchange::Sdo;
    }
    return e.pdoKind == kReceiveKind ? VariableExchange::ReceivePdo : VariableExchange::TransmitPdo;
}

std::optional<PdoDirection> directionOf(VariableExchange exchange) {
    switch (exchange) {
    case VariableExchange::ReceivePdo:
        return PdoDirection::Receive;
    case VariableExchange::TransmitPdo:
        return PdoDirection::Transmit;
    case VariableExchange::Sdo:
        break;
    }
    return std::nullopt;
}

void setVariableExchange(model::object_dict& e, VariableExchange exchange) {
    if (isPdoMappingParameter(e)) {
        e.pdoMapped = false;
        return;
    }
    switch (exchange) {
    case VariableExchange::ReceivePdo:
        e.pdoKind = kReceiveKind;
        break;
    case VariableExchange::TransmitPdo:
        e.pdoKind = kTransmitKind;
        break;
    case VariableExchange::Sdo:
        e.pdoKind = 0;
        break;
    }
    e.pdoMapped = exchange != VariableExchange::Sdo;
}

void setPdoPlacement(model::object_dict& e, PdoDirection direction, int pdo) {
    setVariableExchange(e, direction == PdoDirection::Receive ? VariableExchange::ReceivePdo
                                                              : VariableExchange::TransmitPdo);
    e.pdoNumber = pdo;
}

std::optional<PdoDirection> directionOfKind(int pdoKind) {
    if (pdoKind == kReceiveKind) {
        return PdoDirection::Receive;
    }
    if (pdoKind == kTransmitKind) {
        return PdoDirection::Transmit;
    }
    return std::nullopt;
}

int mappingPdoNumber(const model::object_dict& e) {
    return isPdoMappingParameter(e) && e.pdoKind > 0 ? e.pdoKind : 0;
}

void setMappingPdoNumber(model::object_dict& e) {
    const auto index = objectIndexOf(e);
    const auto pdo = index ? pdoOfMappingIndex(*index) : std::nullopt;
    e.pdoKind = pdo ? pdo->pdo : 0;
}

} // namespace busmason::nodeconfig
