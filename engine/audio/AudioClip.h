#pragma once
// A sound held in memory as floating-point PCM (interleaved when stereo). Clips are made by the
// synthesiser or read from WAV files and shared between the sources that play them.
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class AudioClip {
public:
    // Throws std::invalid_argument for a channel count other than 1 or 2, a sample rate outside
    // 8000..192000 or a sample count that is not a whole number of frames.
    AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);
    // A clip whose samples are made the first time they are needed (on any thread, once); its
    // length is known up front, so sources can play it, loop it and end it without them.
    using SampleMaker = std::function<std::vector<float>()>;
    AudioClip(std::string name, std::size_t frames, int channels, int sampleRate, SampleMaker make);

    // Nothing (and one log line) when the file is missing or is not a PCM or float WAV file.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path);
    static std::shared_ptr<AudioClip> FromWavBytes(std::string name, std::span<const std::uint8_t> bytes);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    std::size_t Frames() const { return _frames; }
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(_sampleRate); }
    const std::vector<float>& Samples() const;
    // False while the samples of a deferred clip are still to be made (or after they were taken).
    bool HasSamples() const { return _ready.load(std::memory_order_acquire); }
    // The samples, for a device that keeps its own copy: a made clip hands them over and makes
    // them again if they are asked for later; a clip read from a file gives a copy.
    std::vector<float> TakeSamples();

private:
    void Check() const;

    std::string _name;
    mutable std::vector<float> _samples;
    std::size_t _frames;
    int _channels;
    int _sampleRate;
    SampleMaker _make;
    mutable std::mutex _making;
    mutable std::atomic<bool> _ready{true};
};

} // namespace Engine
