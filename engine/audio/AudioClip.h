#pragma once
// A sound held in memory as floating-point PCM (interleaved when stereo). Clips are made by the
// synthesiser or read from WAV files and shared between the sources that play them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class AudioClip {
public:
    // Throws std::invalid_argument for a channel count other than 1 or 2, a sample rate outside
    // 8000..192000 or a sample count that is not a whole number of frames.
    AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);

    // Nothing (and one log line) when the file is missing or is not a PCM or float WAV file.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path);
    static std::shared_ptr<AudioClip> FromWavBytes(std::string name, std::span<const std::uint8_t> bytes);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    std::size_t Frames() const { return _samples.size() / static_cast<std::size_t>(_channels); }
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(_sampleRate); }
    const std::vector<float>& Samples() const { return _samples; }

private:
    std::string _name;
    std::vector<float> _samples;
    int _channels;
    int _sampleRate;
};

} // namespace Engine
