#pragma once

#include "core/model/node.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace busmason::nodeconfig {

/// One slot of a PDO in the standard layout: a 16-bit analogue channel or an 8-bit digital group.
struct PdoSlot {
    /// PDO number 1 to 16.
    int pdo;
    /// 16, or 0 when the slot has no analogue alternative.
    int analogBits;
    unsigned analogIndex;
    int analogSub;
    /// 8, or 0 when the slot has no digital alternative.
    int digitalBits;
    unsigned digitalIndex;
    int digitalSub;
};

inline constexpr int kPdoLayoutRows = 116;
using PdoLayout = std::array<PdoSlot, kPdoLayoutRows>;

/// PDOs per direction in the standard layout, numbered 1 to kLastPdo.
inline constexpr int kLastPdo = 16;
/// PDOs numbered from here on get a start-up write of their COB-ID; 1 to 4 use the predefined
/// COB-IDs.
inline constexpr int kFirstConfiguredPdo = 5;

enum class PdoDirection {
    Transmit, ///< the device sends (input layout: 0x6000, 0x6401; COB-IDs from 0x180)
    Receive,  ///< the device receives (output layout: 0x6200, 0x6411; COB-IDs from 0x200)
};

/// The standard layout of sixteen PDOs per direction over 0x6000/0x6200 (digital groups) and
/// 0x6401/0x6411 (analogue channels): PDO 1 eight digital groups, PDOs 2 to 4 four analogue
/// channels each, PDOs 5 to 16 four analogue channels or eight digital groups or a mix. The
/// output layout's PDO 16 carries the analogue sub-indexes 57, 74, 75 and 76.
const PdoLayout& outputLayout();
const PdoLayout& inputLayout();
const PdoLayout& pdoLayout(PdoDirection direction);

/// First row of a PDO (1 to 16) in the layout; the rows of one PDO are contiguous.
int firstRowOfPdo(const PdoLayout& layout, int pdo);
/// 1-based position of a row inside its PDO.
int positionInPdo(const PdoLayout& layout, int row);

/// COB-ID of PDO n + 1 (n 0 to 15) of the node at address, kept to 16 bits. PDOs 1 to 4 use
/// the predefined COB-IDs; 5 to 16 the offsets 0x1A0, 0x1C0, 0x1E0, 0x2A0, ... (transmit) and
/// 0x220, 0x240, 0x260, 0x320, ... (receive).
std::uint16_t pdoCobId(int n, PdoDirection direction, int address);

/// PDO n (1 to 512) has its communication parameters in object 0x1400 + n - 1 (receive) or
/// 0x1800 + n - 1 (transmit) and its mapping in 0x1600 + n - 1 or 0x1A00 + n - 1.
inline constexpr int kPdosPerObjectRange = 512;
/// Sub-index of the communication object that holds the PDO's COB-ID.
inline constexpr int kCobIdSubIndex = 1;

unsigned communicationIndex(PdoDirection direction, int pdo);
unsigned mappingIndex(PdoDirection direction, int pdo);

/// A PDO of a device: its direction and its number from 1.
struct PdoId {
    PdoDirection direction = PdoDirection::Receive;
    int pdo = 0;

    friend bool operator==(const PdoId&, const PdoId&) = default;
};

/// The PDO whose communication parameters object index is (0x1400-0x15FF, 0x1800-0x19FF).
std::optional<PdoId> pdoOfCommunicationIndex(unsigned index);
/// The PDO whose mapping object index is (0x1600-0x17FF, 0x1A00-0x1BFF).
std::optional<PdoId> pdoOfMappingIndex(unsigned index);

/// The entry's object index as a number, when its index text is four hexadecimal digits.
std::optional<unsigned> objectIndexOf(const model::object_dict& e);

/// True for a sub-entry of a PDO mapping object (0x1600-0x17FF, 0x1A00-0x1BFF): a parameter of
/// the device, written at start-up and read by SDO, never itself mapped into a PDO.
bool isPdoMappingParameter(const model::object_dict& e);

/// Sub-index 1 of the communication object of a PDO of the node, or kNoEntry.
model::EntryId communicationEntry(const model::node& n, PdoId pdo);

/// The COB-ID of a PDO (1 to 16) of the node at address as four upper-case hexadecimal digits
/// ("0223"), the form the entry's value texts keep.
std::string cobIdDigits(int address, PdoId pdo);
/// The data of the PDO's COB-ID start-up write: "0x" and the four digits ("0x0223").
std::string cobIdWriteData(int address, PdoId pdo);
/// Appends the start-up write of the PDO's COB-ID to its communication entry comm.
void addCobIdWrite(model::node& n, PdoId pdo, model::EntryId comm);

/// How the variables of an entry are exchanged with the controller.
enum class VariableExchange {
    Sdo,         ///< read or written by SDO
    ReceivePdo,  ///< mapped into a receive PDO of the device: the controller writes it
    TransmitPdo, ///< mapped into a transmit PDO of the device: the controller reads it
};

/// The exchange of an entry's variables. pdoKind holds it on an entry mapped into a PDO (2
/// receive, 1 or any other value above 0 transmit, below 1 SDO). On a PDO mapping parameter
/// pdoKind holds instead the PDO number of its mapping object (see mappingPdoNumber), so its
/// variables are always exchanged by SDO; so are those of an entry not marked pdoMapped.
VariableExchange variableExchange(const model::object_dict& e);
/// The direction of a PDO exchange, or none for Sdo.
std::optional<PdoDirection> directionOf(VariableExchange exchange);
/// Stores the exchange of the entry's variables: pdoKind and pdoMapped. A PDO mapping
/// parameter keeps its mapping PDO number; it only takes Sdo.
void setVariableExchange(model::object_dict& e, VariableExchange exchange);
/// Stores the placement of an entry into a PDO: its exchange and the PDO number.
void setPdoPlacement(model::object_dict& e, PdoDirection direction, int pdo);

/// The PDO direction of a mapped entry's pdoKind (2 receive, 1 transmit), or none.
std::optional<PdoDirection> directionOfKind(int pdoKind);

/// The 1-based PDO number of the mapping object of a linked mapping entry (0x1600 and 0x1A00
/// give 1), which it keeps in its pdoKind; 0 for any other entry.
int mappingPdoNumber(const model::object_dict& e);
/// Records on mapping entry e, which now maps an object, the PDO number of its mapping object.
void setMappingPdoNumber(model::object_dict& e);

} // namespace busmason::nodeconfig
