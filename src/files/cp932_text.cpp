#include "files/cp932_text.h"

#include <cerrno>

namespace pomelux {

namespace {

const auto kInvalid = reinterpret_cast<iconv_t>(-1);

iconv_t open(const char* to, const char* from)
{
    const iconv_t handle = iconv_open(to, from);
    if (handle == kInvalid)
        throw EncodingError(std::string("iconv cannot convert ") + from + " to " + to);
    return handle;
}

// Neither direction needs more than three output bytes per input byte (a one-byte half-width
// katakana is three in UTF-8), so one buffer always suffices.
std::string convert(iconv_t handle, std::string_view text)
{
    std::string out(3 * text.size() + 4, '\0');
    char* in = const_cast<char*>(text.data());  // iconv's signature only: it does not write there
    std::size_t inLeft = text.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    if (iconv(handle, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(handle, nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
        const bool cutOff = errno == EINVAL;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        throw EncodingError(cutOff ? "a character is cut off at the end of the text"
                                   : "byte " + std::to_string(text.size() - inLeft + 1) +
                                         " of the text has no counterpart in the other character set");
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

Cp932Text::Cp932Text() : m_decode(open("UTF-8", "CP932"))
{
    try {
        m_encode = open("CP932", "UTF-8");
    } catch (...) {
        iconv_close(m_decode);
        throw;
    }
}

Cp932Text::~Cp932Text()
{
    iconv_close(m_encode);
    iconv_close(m_decode);
}

std::string Cp932Text::toUtf8(std::string_view cp932) { return convert(m_decode, cp932); }

std::string Cp932Text::fromUtf8(std::string_view utf8) { return convert(m_encode, utf8); }

}  // namespace pomelux
