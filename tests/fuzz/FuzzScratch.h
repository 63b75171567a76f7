#pragma once
// Targets that read files write their inputs where it costs least: memory when the machine has it.
#include <filesystem>

inline std::filesystem::path ScratchFolder() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}
