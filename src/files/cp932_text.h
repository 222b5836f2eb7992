#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace pomelux {

/// Raised when a text has no counterpart in the other character set.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Shift-JIS bytes (code page 932) as UTF-8; throws EncodingError unless they are valid code page 932.
std::string cp932ToUtf8(std::string_view cp932);

/// UTF-8 text as code page 932 bytes; throws EncodingError for invalid UTF-8 or a character the code page lacks.
std::string utf8ToCp932(std::string_view utf8);

}  // namespace pomelux
