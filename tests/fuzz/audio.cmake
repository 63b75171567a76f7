brindle_fuzz(NAME audio_wav_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioWavFuzz.cpp DEPS engine_audio)
