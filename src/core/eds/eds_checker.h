#pragma once

#include "core/model/errors.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace busmason::eds {

/// Sections the checker reads at most: far beyond any real device, a file with more is refused
/// at the first section past the limit.
inline constexpr std::size_t kMaxCheckedSections = 70000;

/// Findings the checker keeps at most; past it one last finding says how many were left out.
inline constexpr std::size_t kMaxFindings = 10000;

/// Checks EDS or DCF text against the rules of the EDS format (CiA 306): the [FileInfo],
/// [DeviceInfo] and [MandatoryObjects] sections, the object lists (an object listed twice
/// included), every object section's keys (ObjectType, DataType, AccessType, PDOMapping,
/// SubNumber, CompactSubObj, numbers in DefaultValue, LowLimit and HighLimit, "$NODEID" forms
/// allowed), values longer than the reader keeps, and the PDO mapping values. Each finding is
/// a diagnostic on fileName: an error for what the format forbids, a warning for a value the
/// reader cuts. Findings come in line order, file-wide ones first; valid text gives none.
std::vector<model::Diagnostic> checkEds(std::string_view bytes, const std::string& fileName);

/// Checks a file; throws model::FileError naming it when it cannot be read.
std::vector<model::Diagnostic> checkEdsFile(const std::filesystem::path& path);

} // namespace busmason::eds
