/*
 * Keeps one record in two places: a binary file written by Save, and a hex text in LocalStorage
 * written by Journal. LoadInto tries the journal first, passes its bytes to the caller's read
 * function, rewrites the file from them and falls back to the file when the journal cannot be
 * used. Save drops the journal only after the file write has returned, so the record must already
 * hold any claim that was journalled. Both places carry the same serialized bytes, which is why
 * one read function serves for either.
 */
#include "game/tasks/TaskRecordStore.h"

#include "engine/core/Log.h"
#include "engine/storage/BinaryWriter.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"

#include <filesystem>
#include <functional>
#include <system_error>

namespace Frostmere::Runtime::Features::Quests {

namespace {

// Two lowercase digits per byte, high half first: 167 gives 167 >> 4 = 10 and 167 & 15 = 7, so
// "a7".
std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        text.push_back(Digits[b >> 4]);
        text.push_back(Digits[b & 15]);
    }
    return text;
}

// The inverse of ToHex: "a7" gives 10 * 16 + 7 = 167. An odd length or any character ToHex would
// not write, capitals included, gives nullopt instead of a partial result. Empty text gives an
// empty vector, and the record's reader then judges it.
std::optional<std::vector<std::uint8_t>> FromHex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// Lets LoadInto pass journal bytes to Save without building a typed record again. It is only
// written, so Deserialize has nothing to do.
class Bytes final : public IBinarySerializable {
public:
    explicit Bytes(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}
    void Serialize(Engine::BinaryWriter& writer) const override { writer.WriteBytes(_bytes.data(), _bytes.size()); }
    void Deserialize(Engine::BinaryReader&) override {}

private:
    std::vector<std::uint8_t> _bytes;
};

// Binary's loader builds its record itself; this one hands the reader to the caller's record.
struct TypedRead final : IBinarySerializable {
    // Binary::Load creates the TypedRead itself, so the callback cannot come in through a
    // constructor. LoadInto points this at its own argument just before the load and clears it
    // after a result or a read error.
    static inline thread_local const std::function<void(Engine::BinaryReader&)>* current = nullptr;
    void Serialize(Engine::BinaryWriter&) const override {}
    void Deserialize(Engine::BinaryReader& reader) override { (*current)(reader); }
};

} // namespace

// A journal alone counts, since a claim can be committed before the record file was first written.
bool TaskRecordStore::Exists() const { return Binary::IsSaveExists(_key) || HasJournal(); }

bool TaskRecordStore::HasJournal() const { return LocalStorage::HasStore() && LocalStorage::HasKey(_journalKey); }

bool TaskRecordStore::Save(const IBinarySerializable& record) const {
    try {
        Binary::Save(record, _key);
    } catch (const std::exception& e) {
        LocalStorage::ReportSaveFailed("the record \"" + _key + "\"", e.what());
        return false;
    }
    // Deleting the journal before the file is written would lose the claim if the game stopped in
    // between.
    if (HasJournal()) LocalStorage::DeleteKey(_journalKey);
    return true;
}

// Stores the whole record, not a change to it, so a later claim simply overwrites the earlier
// entry.
void TaskRecordStore::Journal(const IBinarySerializable& recordAfter) const {
    Engine::BinaryWriter writer;
    recordAfter.Serialize(writer);
    LocalStorage::SetString(_journalKey, ToHex(writer.Bytes()));
}

bool TaskRecordStore::LoadInto(const char* logTag, const std::function<void(Engine::BinaryReader&)>& read) const {
    if (HasJournal()) {
        // A claim committed after the file's last save: it is the newest truth, and the file is
        // brought up to it at once.
        const auto bytes = FromHex(LocalStorage::GetString(_journalKey));
        if (bytes) {
            try {
                Engine::BinaryReader reader(*bytes);
                // Reading comes before saving, so a journal that does not read never overwrites
                // the file. If the save fails, the load still succeeds and the journal stays for
                // the next one.
                read(reader);
                Save(Bytes(*bytes));
                return true;
            } catch (const Engine::BinaryReadError& e) {
                Engine::Log::Error("{} The claim journal of \"{}\" does not read ({}); using the record file", logTag, _key,
                                   e.what());
            }
        }
        // Reached when the text is not hex or its bytes do not read. Left in place, the entry
        // would be tried ahead of the file at each load.
        LocalStorage::DeleteKey(_journalKey);
    }
    try {
        TypedRead::current = &read;
        // The returned TypedRead holds no data; the record has gone through read, and only whether
        // a file was found matters here.
        const bool found = Binary::Load<TypedRead>(_key).has_value();
        TypedRead::current = nullptr;
        return found;
    } catch (const Engine::BinaryReadError& e) {
        TypedRead::current = nullptr;
        Engine::Log::Error("{} The record \"{}\" does not read ({}); starting afresh and keeping it as \"{}.bad\"", logTag, _key,
                           e.what(), _key);
        // A failed copy is ignored, as the caller starts afresh either way. The unreadable file
        // itself stays in place until a later Save, and a newer bad copy replaces an older one.
        std::error_code ignored;
        std::filesystem::copy_file(Binary::PathOf(_key), Binary::PathOf(_key).replace_extension(".bad"),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        return false;
    }
}

} // namespace Frostmere::Runtime::Features::Quests
