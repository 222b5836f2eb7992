#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pomelux {

class PhraseBank;

/// Raised when a file is not a project file; the text names the line and the reason.
class ProjectFileError : public std::runtime_error {
public:
    ProjectFileError(int line, const std::string& why)
        : std::runtime_error("line " + std::to_string(line) + ": " + why), m_line(line)
    {
    }
    /// The line that failed, counted from 1.
    int line() const { return m_line; }

private:
    int m_line;
};

/// 52 lines for each of phrases 1..9, 51 for phrase 10, whose PhraseGap is not stored.
inline constexpr int kProjectFileLines = 519;

/// Far above any project file (519 short lines); a larger file is refused unread.
inline constexpr std::size_t kMaxProjectFileBytes = std::size_t{1} << 20;

/// The bank as a project file: 519 lines ended by CR LF, kana in code page 932, plain decimal
/// numbers. Throws EncodingError for a kana that code page 932 lacks.
std::vector<std::uint8_t> writeProjectFile(const PhraseBank& bank);

/// Reads a project file, lines ended by CR LF or LF alone, into `bank` as a whole: either every
/// stored field is replaced or, when any line fails (ProjectFileError), none is.
void readProjectFile(std::span<const std::uint8_t> bytes, PhraseBank& bank);

}  // namespace pomelux
