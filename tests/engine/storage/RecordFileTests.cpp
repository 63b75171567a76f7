/*
 * Checks a file store that keeps two copies, the current content and the one before it. A write
 * moves the old content to the previous copy, and a read takes the first copy its check accepts,
 * or returns nothing when neither passes. The tests spoil one or both copies from outside and see
 * which content comes back, how often that is logged, and when a write leaves the files alone.
 */
#include "engine/storage/RecordFile.h"

#include "engine/core/Log.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

using Engine::RecordFile;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Writes to the file directly, past the store, so the previous copy stays as it was, as when a
// file is damaged on disk.
void Overwrite(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Good content starts with 'R'.
bool StartsWithR(std::span<const std::uint8_t> bytes) { return !bytes.empty() && bytes[0] == 'R'; }

} // namespace

TEST(RecordFile, WriteReplacesAndKeepsThePreviousCopy) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "saves" / "daily.bin";
    EXPECT_FALSE(RecordFile::Read(file));
    EXPECT_FALSE(RecordFile::Exists(file));

    // The "saves" folder doesn't exist yet, so the write has to create it.
    RecordFile::Write(file, Bytes("R1"));
    RecordFile::Write(file, Bytes("R2"));
    auto read = RecordFile::Read(file, StartsWithR);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, Bytes("R2"));
    EXPECT_EQ(read->source, RecordFile::Source::Current);
    EXPECT_FALSE(std::filesystem::exists(RecordFile::TemporaryPath(file)));

    std::ifstream previous(RecordFile::PreviousPath(file), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(previous)), {});
    EXPECT_EQ(content, "R1");
}

TEST(RecordFile, BadCurrentFallsBackToPreviousThenDefaultsAndLogsOnce) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "record.bin";
    RecordFile::Write(file, Bytes("R1"));
    RecordFile::Write(file, Bytes("R2"));
    Overwrite(file, "garbage");

    // Lines logged once are remembered for the whole process, so an earlier test could otherwise
    // have used up the line expected here.
    Engine::Log::ResetOnce();
    Engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        auto read = RecordFile::Read(file, StartsWithR);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, Bytes("R1"));
        EXPECT_EQ(read->source, RecordFile::Source::Previous);
    }
    // Three reads fell back, but a file read again and again must not fill the log.
    EXPECT_EQ(log.Count("previous copy"), 1);

    Overwrite(RecordFile::PreviousPath(file), "more garbage");
    EXPECT_FALSE(RecordFile::Read(file, StartsWithR));
    EXPECT_FALSE(RecordFile::Read(file, StartsWithR));
    EXPECT_EQ(log.Count("starting from defaults"), 1);
}

TEST(RecordFile, BadCurrentIsNotPromotedToPreviousCopy) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "record.bin";
    RecordFile::Write(file, Bytes("R1"));
    RecordFile::Write(file, Bytes("R2"));
    Overwrite(file, "garbage");
    // With the check given, the write sees that the current content is bad and doesn't move it
    // over R1. Without that, the next damage would leave two bad copies.
    RecordFile::Write(file, Bytes("R3"), StartsWithR);
    Overwrite(file, "garbage again");
    auto read = RecordFile::Read(file, StartsWithR);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, Bytes("R1"));
}

// Writing what both copies hold already leaves the files as they are; anything else replaces.
TEST(RecordFile, ContentBothCopiesHoldIsNotWrittenAgain) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "record.bin";
    // Gives the file's inode number, or 0 if it is missing. A write that puts a new file in place
    // changes the number, so an equal number means the file was left alone.
    const auto inode = [&] {
        struct stat info{};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    RecordFile::Write(file, Bytes("R1"));
    RecordFile::Write(file, Bytes("R2"));
    const auto first = inode();
    // This write moves R2 into the previous copy as well; only then do both hold it, and the next
    // one can be skipped.
    RecordFile::Write(file, Bytes("R2")); // the previous copy still holds R1
    EXPECT_NE(inode(), first);
    const auto second = inode();
    RecordFile::Write(file, Bytes("R2"));
    EXPECT_EQ(inode(), second);
    RecordFile::Write(file, Bytes("R3"));
    EXPECT_EQ(RecordFile::Read(file)->bytes, Bytes("R3"));
    RecordFile::Remove(file);
    // R3 was the last content written, but its file is gone, so this must write it again and not
    // be taken for a repeat.
    RecordFile::Write(file, Bytes("R3"));
    EXPECT_EQ(RecordFile::Read(file)->bytes, Bytes("R3"));
}

TEST(RecordFile, RemoveTakesEveryCopy) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "record.bin";
    RecordFile::Write(file, Bytes("R1"));
    RecordFile::Write(file, Bytes("R2"));
    // The previous copy has to go too, or the next read would fall back to it and bring R1 back.
    RecordFile::Remove(file);
    EXPECT_FALSE(RecordFile::Exists(file));
    EXPECT_FALSE(RecordFile::Read(file));
}
