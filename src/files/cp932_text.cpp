#include "files/cp932_text.h"

#include <cerrno>
#include <iconv.h>

namespace pomelux {

namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_handle(iconv_open(to, from))
    {
        if (m_handle == kInvalid)
            throw EncodingError(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(m_handle); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Neither direction needs more than three output bytes per input byte (a one-byte
    // half-width katakana is three in UTF-8), so one buffer always suffices.
    std::string convert(std::string_view text)
    {
        std::string out(3 * text.size() + 4, '\0');
        char* in = const_cast<char*>(text.data());  // iconv's signature only; it does not write there
        std::size_t inLeft = text.size();
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        if (iconv(m_handle, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(m_handle, nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
            const bool incomplete = errno == EINVAL;
            iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
            throw EncodingError(incomplete ? "a character is cut off at the end of the text"
                                           : "byte " + std::to_string(text.size() - inLeft) +
                                                 " of the text has no counterpart in the other character set");
        }
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
    iconv_t m_handle;
};

}  // namespace

std::string cp932ToUtf8(std::string_view cp932) { return Iconv("UTF-8", "CP932").convert(cp932); }

std::string utf8ToCp932(std::string_view utf8) { return Iconv("CP932", "UTF-8").convert(utf8); }

}  // namespace pomelux
