/*
 * Encodes interleaved float samples with libsndfile into a byte vector instead of a file on disk.
 * The constructor opens a virtual file whose callbacks all work on one Memory object, write()
 * feeds frames to the encoder, and finish() closes it and gives the bytes away. The bytes are
 * complete only after that close, and Memory has to outlive the open handle, since libsndfile
 * keeps its address.
 */
#include "devices/sound_file_encoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pomelux {

// The file libsndfile writes, seeking back to finish its header.
struct SoundFileEncoder::Memory {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;

    static Memory& of(void* user) { return *static_cast<Memory*>(user); }
    static sf_count_t length(void* user) { return static_cast<sf_count_t>(of(user).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        Memory& memory = of(user);
        const sf_count_t base = whence == SEEK_CUR ? memory.position : whence == SEEK_END ? length(user) : 0;
        // With 100 bytes held, SEEK_END and -4 give 96. A target before the start becomes 0, while
        // one past the end is kept.
        memory.position = std::max<sf_count_t>(0, base + offset);
        return memory.position;
    }
    static sf_count_t read(void* into, sf_count_t count, void* user)
    {
        Memory& memory = of(user);
        // A position past the end leaves 0 to read, not a negative count. With 10 bytes, position
        // 8 and count 4, 2 are taken.
        const sf_count_t available = std::max<sf_count_t>(0, length(user) - memory.position);
        const sf_count_t taken = std::min(count, available);
        std::memcpy(into, memory.bytes.data() + memory.position, static_cast<std::size_t>(taken));
        memory.position += taken;
        return taken;
    }
    static sf_count_t write(const void* from, sf_count_t count, void* user)
    {
        Memory& memory = of(user);
        // Grows only when the write passes the end: 4 bytes at position 4 of 100 overwrite in
        // place, at position 98 they make it 102. A gap left by a seek is filled with zeros.
        const auto end = static_cast<std::size_t>(memory.position + count);
        if (end > memory.bytes.size())
            memory.bytes.resize(end);
        std::memcpy(memory.bytes.data() + memory.position, from, static_cast<std::size_t>(count));
        memory.position += count;
        return count;
    }
    static sf_count_t tell(void* user) { return of(user).position; }
};

namespace {

struct FormatCode {
    AudioFormat format;
    int code;
};

// format                 libsndfile's major and minor format
constexpr FormatCode kFormats[] = {
    {AudioFormat::Wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {AudioFormat::Flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {AudioFormat::OggVorbis, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
};

// The format must have a row in kFormats, so a new AudioFormat needs its row there first.
int codeOf(AudioFormat format)
{
    return std::find_if(std::begin(kFormats), std::end(kFormats),
                        [format](const FormatCode& entry) { return entry.format == format; })
        ->code;
}

SNDFILE* sndfile(void* file) { return static_cast<SNDFILE*>(file); }

}  // namespace

SoundFileEncoder::SoundFileEncoder(AudioFormat format, double sampleRate, int channels)
    : m_channels(channels), m_memory(std::make_unique<Memory>())
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    info.format = codeOf(format);
    SF_VIRTUAL_IO io{Memory::length, Memory::seek, Memory::read, Memory::write, Memory::tell};
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, m_memory.get());
    // Without a handle, sf_strerror(nullptr) tells why the last open failed.
    if (!file)
        throw std::runtime_error(std::string("libsndfile cannot encode: ") + sf_strerror(nullptr));
    // Without clipping, samples beyond full scale would wrap round when converted to integers.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_file = file;
}

SoundFileEncoder::~SoundFileEncoder()
{
    if (m_file)
        sf_close(sndfile(m_file));
}

void SoundFileEncoder::write(std::span<const float> interleaved)
{
    // Counts frames, not samples: 8 stereo samples are 4 frames.
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(m_channels));
    if (sf_writef_float(sndfile(m_file), interleaved.data(), frames) != frames)
        throw std::runtime_error(std::string("libsndfile cannot encode: ") + sf_strerror(sndfile(m_file)));
}

std::vector<std::uint8_t> SoundFileEncoder::finish()
{
    const int closed = sf_close(sndfile(m_file));
    // Cleared before the result is checked, so the destructor does not close the handle again when
    // this throws.
    m_file = nullptr;
    if (closed != 0)
        throw std::runtime_error(std::string("libsndfile cannot finish the file: ") + sf_error_number(closed));
    return std::move(m_memory->bytes);
}

}  // namespace pomelux
