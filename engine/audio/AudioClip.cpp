/*
 * Decodes WAV bytes into interleaved float samples and manages clips whose samples are made on
 * demand. LoadWav reads a file and hands it to FromWavBytes, which builds a clip only if ParseWav
 * accepts the bytes. A clip with a maker starts without samples: Samples() fills them in under the
 * _making mutex and publishes them through _ready, while TakeSamples() moves them out and clears
 * the flag so that the next request makes them again.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Engine {
namespace {

// WAV numbers are little-endian: bytes 44 AC 00 00 read as 44100. The top byte is widened to
// unsigned first, because an int has no room for 128 or more shifted by 24.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

struct WavFormat {
    std::uint16_t format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
};

// Relies on ParseWav having checked the format, since any width other than 8, 16 or 24 reads four
// bytes. Integers are divided by half their range: 16-bit 0x8000 gives -1.0 and 0x4000 gives 0.5.
float ReadSample(const std::uint8_t* p, const WavFormat& f) {
    switch (f.bits) {
    // 8-bit samples are unsigned with silence at 128, so 0 gives -1 and 192 gives 0.5.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16: return static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
    case 24: {
        std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        // Extends the sign by hand: FF FF FF reads as 16777215 and becomes -1.
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v) / 8388608.0f;
    }
    default:
        if (f.format == FormatFloat) {
            float v;
            std::memcpy(&v, p, 4);
            // NaN would pass through clamp unchanged, so non-finite values are turned into silence
            // first.
            return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        }
        return static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
    }
}

// The reason the bytes are not a clip we can play, or nothing when they are.
std::optional<std::string> ParseWav(std::span<const std::uint8_t> bytes, WavFormat& format, std::vector<float>& samples) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return "not a RIFF/WAVE file";
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = U32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) return "bad fmt chunk";
            format.format = U16(chunk + 8);
            format.channels = U16(chunk + 10);
            // The cap keeps the cast to int from going negative; the range check below then
            // refuses a capped rate.
            format.sampleRate = static_cast<int>(std::min<std::uint32_t>(U32(chunk + 12), 1u << 30));
            format.bits = U16(chunk + 22);
            if (format.format == FormatExtensible) {
                if (size < 40) return "bad extensible fmt chunk";
                format.format = U16(chunk + 8 + 24);
            }
            const bool pcm = format.format == FormatPcm &&
                             (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
            const bool flt = format.format == FormatFloat && format.bits == 32;
            if (!pcm && !flt) return "unsupported sample format";
            if (format.channels < 1 || format.channels > 2) return "only mono and stereo are supported";
            if (format.sampleRate < 8000 || format.sampleRate > 192000) return "unsupported sample rate";
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Without fmt the bits and channels are still 0, and the frame count below would
            // divide by zero.
            if (!haveFormat) return "data before fmt";
            // Some writers leave the size at 0xFFFFFFFF while streaming: take what is there.
            const std::size_t length = std::min<std::size_t>(size, available);
            const std::size_t step = static_cast<std::size_t>(format.bits / 8);
            const std::size_t frameBytes = step * static_cast<std::size_t>(format.channels);
            // A trailing partial frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame,
            // give 2 frames.
            const std::size_t frames = length / frameBytes;
            samples.resize(frames * static_cast<std::size_t>(format.channels));
            for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = ReadSample(chunk + 8 + i * step, format);
            return std::nullopt;
        }
        if (size > available) break;
        // Chunk bodies are padded to an even length, so a size of 5 moves on by 6.
        at = body + size + (size & 1u);
    }
    return haveFormat ? "no data chunk" : "no fmt chunk";
}

} // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : _name(std::move(name)), _samples(std::move(samples)), _frames(0), _channels(channels), _sampleRate(sampleRate) {
    // Has to come before the remainder below, which would divide by zero for 0 channels.
    Check();
    if (_samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("AudioClip: sample count must be a whole number of frames");
    _frames = _samples.size() / static_cast<std::size_t>(channels);
}

AudioClip::AudioClip(std::string name, std::size_t frames, int channels, int sampleRate, SampleMaker make)
    : _name(std::move(name)), _frames(frames), _channels(channels), _sampleRate(sampleRate), _make(std::move(make)),
      _ready(false) {
    Check();
}

void AudioClip::Check() const {
    if (_channels != 1 && _channels != 2) throw std::invalid_argument("AudioClip: channels must be 1 or 2");
    if (_sampleRate < 8000 || _sampleRate > 192000)
        throw std::invalid_argument("AudioClip: sample rate must be within 8000..192000");
}

const std::vector<float>& AudioClip::Samples() const {
    if (HasSamples()) return _samples;
    // A thread that waited here finds _ready set and skips the maker. If the maker throws, _ready
    // stays false and the next call tries again. The maker must not ask this clip for its samples,
    // as the mutex is not recursive.
    std::lock_guard lock(_making);
    if (!_ready.load(std::memory_order_relaxed)) {
        _samples = _make();
        // Sources were told the length up front; the samples keep to it.
        const std::size_t expected = _frames * static_cast<std::size_t>(_channels);
        if (_samples.size() != expected) {
            Log::WarningOnce("audio-length:" + _name, "[Audio] Sound '{}' made {} samples, not {}", _name, _samples.size(),
                             expected);
            _samples.resize(expected, 0.0f);
        }
        // Set once the vector is final: the release pairs with the acquire in HasSamples, so a
        // thread that sees true can read the samples without the lock.
        _ready.store(true, std::memory_order_release);
    }
    return _samples;
}

std::vector<float> AudioClip::TakeSamples() {
    // Called before locking, because it may take the same mutex itself.
    Samples();
    std::lock_guard lock(_making);
    // With no maker the samples could not be rebuilt, so the clip keeps them and gives a copy.
    if (!_make) return _samples;
    _ready.store(false, std::memory_order_release);
    return std::exchange(_samples, {});
}

std::shared_ptr<AudioClip> AudioClip::FromWavBytes(std::string name, std::span<const std::uint8_t> bytes) {
    WavFormat format;
    std::vector<float> samples;
    // The limits ParseWav sets on channels, rate and whole frames match the constructor's, so a
    // parsed clip passes its checks.
    if (auto error = ParseWav(bytes, format, samples)) {
        Log::Warning("[Audio] Cannot read sound '{}': {}", name, *error);
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), format.channels, format.sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("[Audio] Cannot open sound file {}", path.string());
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromWavBytes(path.stem().string(), bytes);
}

} // namespace Engine
