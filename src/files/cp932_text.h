#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace pomelux {

/// Raised when a text has no counterpart in the other character set.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Converts between Shift-JIS (code page 932) and UTF-8 through iconv. Opening a conversion costs
/// far more than a short line, so one converter serves a whole file.
class Cp932Text {
public:
    /// Throws EncodingError when iconv has no CP932.
    Cp932Text();
    ~Cp932Text();
    Cp932Text(const Cp932Text&) = delete;
    Cp932Text& operator=(const Cp932Text&) = delete;

    /// Code page 932 bytes as UTF-8; throws EncodingError unless they are valid code page 932.
    std::string toUtf8(std::string_view cp932);
    /// UTF-8 text as code page 932; throws EncodingError for invalid UTF-8 or a character the code page lacks.
    std::string fromUtf8(std::string_view utf8);

private:
    iconv_t m_decode;
    iconv_t m_encode;
};

}  // namespace pomelux
