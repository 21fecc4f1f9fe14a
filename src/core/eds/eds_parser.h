#pragma once

#include "core/model/errors.h"
#include "core/model/node.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace busmason::eds {

/// Object entries a node may have, sub-entries included: far more than any real device needs
/// (the largest files known have a few thousand). A file with more is refused.
inline constexpr std::size_t kMaxEntries = 65536;

/// What reading an EDS gives: the node, or none when the file was rejected, and the findings.
struct EdsReadResult {
    std::unique_ptr<model::node> node;
    std::vector<model::Diagnostic> diagnostics;
};

/// Builds a node from EDS text (CiA 306): [FileInfo], [DeviceInfo], every object section in file
/// order (CompactSubObj objects get their sub-entries), the identity values and the PDO mapping
/// links. Bytes that are not UTF-8 are read as Latin-1.
///
/// fileName names the file in diagnostics; libraryName becomes FileInfo.FileName (the node's
/// link to its library file); address is the node address. An ObjectType, DataType or mapping
/// value that is not an integer rejects the file: no node, and an error naming the line; so
/// does a file with more than kMaxEntries entries. Nothing thrown inside escapes: it becomes
/// an error diagnostic.
EdsReadResult parseEds(std::string_view bytes, const std::string& fileName,
                       const std::string& libraryName, int address);

/// A file that cannot be read as a diagnostic: the file's path, and the reason apart from it.
model::Diagnostic fileErrorDiagnostic(const model::FileError& e);

/// Reads and parses a file; a file that cannot be read gives an error diagnostic and no node.
EdsReadResult readEdsFile(const std::filesystem::path& path, const std::string& libraryName,
                          int address);

/// Creates a node from the library folder's file named name (found ignoring letter case, its
/// real name becoming FileName). No file of that name gives an error diagnostic and no node.
EdsReadResult createNodeFromLibrary(const std::filesystem::path& edsFolder, std::string_view name,
                                    int address);

} // namespace busmason::eds
