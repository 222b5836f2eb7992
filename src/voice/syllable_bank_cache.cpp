/*
 * Keeps a rendered bank in one file, so that a later start can load it instead of rendering again.
 * To write, payloadOf flattens the bank, bankCacheBytes puts magic, key, size and checksum before
 * it, and writeBankCache stores the result. Reading goes the other way: readBankCache loads the
 * file, bankFromCacheBytes checks the header, and bankOfPayload rebuilds the syllables and checks
 * their positions. No field is tagged in the file, so the writing and the reading functions must
 * keep the same order and widths. Numbers are stored as they lie in memory, in the byte order of
 * the machine.
 */
#include "voice/syllable_bank_cache.h"

#include "voice/sung_syllable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <type_traits>
#include <unistd.h>

namespace pomelux {

namespace {

constexpr std::array<char, 8> kMagic = {'P', 'M', 'L', 'X', 'B', 'N', 'K', '3'};  // 3: the consonant's pace, the onset's grain
constexpr std::string_view kFileName = "syllable-bank.bin";
// A syllable's four counts, six positions and pace, with nothing in its vectors.
constexpr std::size_t kLeastSyllableBytes = 10 * sizeof(std::uint64_t) + sizeof(double);

class ByteWriter {
public:
    template <typename T>
    void put(T value)
    {
        // Copying the raw bytes of a type such as a vector would store its pointers instead of its
        // contents, so such a type must not compile here.
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* first = reinterpret_cast<const std::byte*>(&value);
        bytes.insert(bytes.end(), first, first + sizeof(T));
    }
    template <typename T>
    void putAll(std::span<const T> values)
    {
        // The count is of elements, not bytes, and getAll relies on that: three 4-byte values take
        // 8 + 12 = 20 bytes.
        put<std::uint64_t>(values.size());
        const auto* first = reinterpret_cast<const std::byte*>(values.data());
        bytes.insert(bytes.end(), first, first + values.size_bytes());
    }

    std::vector<std::byte> bytes;
};

// Every read is checked against what is left, so a damaged count never reads past the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    template <typename T>
    bool get(T& value)
    {
        // A failed read leaves both the value and the position as they were.
        if (m_bytes.size() < sizeof(T))
            return false;
        std::memcpy(&value, m_bytes.data(), sizeof(T));
        m_bytes = m_bytes.subspan(sizeof(T));
        return true;
    }
    template <typename T>
    bool getAll(std::vector<T>& values)
    {
        std::uint64_t count = 0;
        // Dividing what is left, instead of multiplying the count, cannot overflow: 2^62 elements
        // of 4 bytes would wrap round to 0 and pass. With 10 bytes left, at most 2 such elements
        // are accepted, and a damaged count is refused before resize could ask for the memory.
        if (!get(count) || count > m_bytes.size() / sizeof(T))
            return false;
        values.resize(count);
        // An empty vector's data() may be null, which memcpy must never be given.
        if (count > 0)
            std::memcpy(values.data(), m_bytes.data(), count * sizeof(T));
        m_bytes = m_bytes.subspan(count * sizeof(T));
        return true;
    }
    // Gives fewer bytes than asked when fewer are left, so the caller must compare the size. The
    // result is a view into the reader's bytes, not a copy.
    std::span<const std::byte> take(std::size_t count)
    {
        const std::span<const std::byte> taken = m_bytes.first(std::min(count, m_bytes.size()));
        m_bytes = m_bytes.subspan(taken.size());
        return taken;
    }
    bool atEnd() const { return m_bytes.empty(); }
    std::size_t left() const { return m_bytes.size(); }

private:
    std::span<const std::byte> m_bytes;
};

// A word at a time, as a byte at a time would take much of the start's budget on a large bank.
std::uint64_t checksum(std::span<const std::byte> bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&hash](std::uint64_t word) {
        // For a given word each step is reversible, so changing a single word of the input always
        // changes the result. The shift brings high bits down, as a product's low bits depend on
        // low bits alone.
        hash = (hash ^ word) * 0x100000001b3ULL;
        hash ^= hash >> 29;
    };
    std::size_t k = 0;
    for (; k + 8 <= bytes.size(); k += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + k, 8);
        mix(word);
    }
    // The last bytes that fill no word: 20 bytes are mixed as two words and four single bytes.
    for (; k < bytes.size(); ++k)
        mix(std::to_integer<std::uint64_t>(bytes[k]));
    // Without the length, a lone byte 5 and the eight bytes of the little-endian word 5 would give
    // the same sum.
    mix(bytes.size());
    return hash;
}

// One by one: a mark's padding would make the bytes differ between equal banks, and a flag read
// back as raw bytes could hold a value no bool has.
void putMarks(ByteWriter& out, const std::vector<PitchMark>& marks)
{
    out.put<std::uint64_t>(marks.size());
    for (const PitchMark& mark : marks) {
        out.put(mark.position);
        out.put<std::uint8_t>(mark.voiced ? 1 : 0);
    }
}

bool getMarks(ByteReader& in, std::vector<PitchMark>& marks)
{
    // As written by putMarks, without padding: with 12 bytes left, a count of 3 is refused, as it
    // needs 15.
    constexpr std::size_t kMarkBytes = sizeof(std::int32_t) + 1;
    std::uint64_t count = 0;
    if (!in.get(count) || count > in.left() / kMarkBytes)
        return false;
    marks.resize(count);
    for (PitchMark& mark : marks) {
        std::uint8_t voiced = 0;
        if (!in.get(mark.position) || !in.get(voiced) || voiced > 1)
            return false;
        mark.voiced = voiced == 1;
    }
    return true;
}

// The order of these calls is the file's layout. A change here needs the same change in
// bankOfPayload or readSyllable, and a new kBankRenderVersion so that older files are refused.
std::vector<std::byte> payloadOf(const SungSyllableBank& bank)
{
    ByteWriter out;
    out.put(bank.sampleRate());
    out.put<double>(bank.period());  // a resampled bank's period is fractional
    // Written whole and without a count, as its size is fixed: 128 numbers of 16 bits, 256 bytes.
    out.put(bank.indexOfCode());
    out.put<std::uint64_t>(bank.syllables().size());
    for (const SungSyllable& syllable : bank.syllables()) {
        out.putAll(std::span(syllable.samples));
        out.put<std::uint64_t>(syllable.start);
        putMarks(out, syllable.marks);
        out.put<std::uint64_t>(syllable.loopFirst);
        out.put<std::uint64_t>(syllable.loopLast);
        out.put<std::uint64_t>(syllable.vowelStart);
        out.put<std::uint64_t>(syllable.paceFrom);
        out.put<double>(syllable.consonantPace);
        out.putAll(std::span(syllable.grainAutocorrelation));
        out.put<std::uint64_t>(syllable.onsetMark);
        out.putAll(std::span(syllable.onsetAutocorrelation));
    }
    // A member of a local is not moved by a plain return, so without the move the whole payload
    // would be copied.
    return std::move(out.bytes);
}

// The voice indexes by these without checks on the audio thread: a payload that passed its
// checksum is still held to them.
bool consistent(const SungSyllable& syllable)
{
    const auto inside = [&syllable](const PitchMark& mark) {
        return mark.position >= 0 && static_cast<std::size_t>(mark.position) < syllable.samples.size();
    };
    // The positions must come in this order, and vowelStart may equal the number of samples. A NaN
    // pace fails the comparison with 1, an infinite one needs the check of its own. Without marks
    // no loopLast could be below their count, so the loop is checked only when there are some:
    // with 10 marks a loop from 4 to 9 passes, one to 10 does not.
    return syllable.start <= syllable.paceFrom && syllable.paceFrom <= syllable.vowelStart
           && syllable.vowelStart <= syllable.samples.size()
           && syllable.consonantPace >= 1 && std::isfinite(syllable.consonantPace) && std::ranges::all_of(syllable.marks, inside)
           && (syllable.marks.empty()
               || (syllable.loopFirst <= syllable.loopLast && syllable.loopLast < syllable.marks.size()
                   && syllable.onsetMark <= syllable.loopFirst && !syllable.grainAutocorrelation.empty()
                   && !syllable.onsetAutocorrelation.empty()));
}

// Reads the fields in payloadOf's order and stops at the first that fails. The syllable may then
// be half filled, so the caller must drop it.
bool readSyllable(ByteReader& in, SungSyllable& syllable)
{
    // The positions were written as 64 bits; reading straight into the fields would take each
    // field's own width from the stream instead.
    std::uint64_t start = 0, loopFirst = 0, loopLast = 0, vowelStart = 0, paceFrom = 0, onsetMark = 0;
    return in.getAll(syllable.samples) && in.get(start) && getMarks(in, syllable.marks) && in.get(loopFirst)
           && in.get(loopLast) && in.get(vowelStart) && in.get(paceFrom) && in.get(syllable.consonantPace)
           && in.getAll(syllable.grainAutocorrelation) && in.get(onsetMark) && in.getAll(syllable.onsetAutocorrelation)
           && (syllable.start = start, syllable.loopFirst = loopFirst, syllable.loopLast = loopLast,
               syllable.vowelStart = vowelStart, syllable.paceFrom = paceFrom, syllable.onsetMark = onsetMark,
               consistent(syllable));
}

std::shared_ptr<const SungSyllableBank> bankOfPayload(std::span<const std::byte> payload)
{
    ByteReader in(payload);
    double sampleRate = 0;
    double period = 0;
    std::uint64_t count = 0;
    std::array<std::int16_t, 128> indexOfCode{};
    // A syllable takes at least 10 * 8 + 8 = 88 bytes, so a count of 1000 needs 88,000 bytes left.
    // This bounds the vector allocated below by the payload's real size.
    if (!in.get(sampleRate) || !in.get(period) || !in.get(indexOfCode) || !in.get(count) || count > in.left() / kLeastSyllableBytes)
        return nullptr;
    // Phrased as a negation so that NaN, which compares false with everything, is refused too.
    if (!(sampleRate > 0) || !(period > 0))
        return nullptr;
    std::vector<SungSyllable> syllables(count);
    for (SungSyllable& syllable : syllables) {
        if (!readSyllable(in, syllable))
            return nullptr;
    }
    // Only the upper bound is checked, so negative entries pass: with 80 syllables, 79 and -1 are
    // accepted and 80 is not.
    const bool indexed = std::ranges::all_of(indexOfCode, [count](std::int16_t k) { return k < std::int64_t(count); });
    // Bytes left over mean the payload was not laid out as this code reads it, even if each field
    // looked plausible.
    if (!in.atEnd() || !indexed)
        return nullptr;
    return std::make_shared<SungSyllableBank>(sampleRate, period, std::move(syllables), indexOfCode);
}

}  // namespace

std::optional<std::string> bankCacheKey(const std::filesystem::path& model, std::string_view programVersion, int renderVersion)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(model, error);
    if (error)
        return std::nullopt;
    const auto modified = std::filesystem::last_write_time(model, error);
    if (error)
        return std::nullopt;
    // Made absolute so that the same model named from another working directory gives the same
    // key. If that fails, the path as given still serves.
    const auto absolute = std::filesystem::absolute(model, error);
    return (error ? model : absolute).string() + '\n' + std::to_string(size) + '\n'
           + std::to_string(modified.time_since_epoch().count()) + '\n' + std::string(programVersion) + '\n'
           + std::to_string(renderVersion);
}

std::vector<std::byte> bankCacheBytes(const SungSyllableBank& bank, std::string_view key)
{
    const std::vector<std::byte> payload = payloadOf(bank);
    ByteWriter out;
    // The header takes 8 bytes of magic, 8 of the key's length, the key, then 8 each for size and
    // checksum: 132 bytes for a key of 100 characters.
    out.put(kMagic);
    out.putAll(std::span(key));
    out.put<std::uint64_t>(payload.size());
    out.put(checksum(payload));
    out.bytes.insert(out.bytes.end(), payload.begin(), payload.end());
    return std::move(out.bytes);
}

std::shared_ptr<const SungSyllableBank> bankFromCacheBytes(std::span<const std::byte> bytes, std::string_view key)
{
    ByteReader in(bytes);
    std::array<char, 8> magic{};
    std::vector<char> storedKey;
    std::uint64_t size = 0, sum = 0;
    // Checked before the payload is touched, so a cache of another key costs no pass over its
    // samples.
    if (!in.get(magic) || magic != kMagic || !in.getAll(storedKey) || !std::ranges::equal(storedKey, key))
        return nullptr;
    if (!in.get(size) || !in.get(sum))
        return nullptr;
    const std::span<const std::byte> payload = in.take(size);
    // A short payload shows in its size, bytes after it in atEnd. Both are tested before the
    // checksum, which has to read everything.
    if (payload.size() != size || !in.atEnd() || checksum(payload) != sum)
        return nullptr;
    return bankOfPayload(payload);
}

std::shared_ptr<const SungSyllableBank> readBankCache(const std::filesystem::path& file, std::string_view key)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, so this covers that as well as an empty file.
    if (size <= 0)
        return nullptr;
    std::vector<std::byte> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return nullptr;
    return bankFromCacheBytes(bytes, key);
}

bool writeBankCache(const std::filesystem::path& file, std::string_view key, const SungSyllableBank& bank)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return false;
    const std::vector<std::byte> bytes = bankCacheBytes(bank, key);
    // Beside the file and renamed over it: a reader, or a start after a crash, sees the old file
    // or the whole new one.
    const std::filesystem::path temporary = file.string() + ".part-" + std::to_string(::getpid());
    {
        // The process id in the name keeps two programs that write at the same time from filling
        // the same temporary file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, as buffered bytes may reach the disk only here, and a full disk
        // would otherwise go unnoticed until after the rename.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> userBankCacheFile()
{
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    // An empty or relative value is passed over in favour of HOME, so the cache never lands under
    // the current working directory through this variable.
    if (cacheHome && *cacheHome == '/')
        return std::filesystem::path(cacheHome) / "pomelux" / kFileName;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::filesystem::path(home) / ".cache" / "pomelux" / kFileName;
    return std::nullopt;
}

}  // namespace pomelux
