#include "engine/storage/KeyValueStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using Engine::KeyValueStore;

TEST(KeyValueStore, KeepsEachKindAndSurvivesReopening) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "prefs.db";
    {
        KeyValueStore store(file);
        store.SetInt("int", -7);
        store.SetFloat("float", 0.25);
        store.SetString("text", std::string("a\0b'\";--", 8));
        store.SetInt("replaced", 1);
        store.SetString("replaced", "now text");
        store.SetInt("gone", 3);
        store.DeleteKey("gone");
    }
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("int"), -7);
    EXPECT_EQ(store.GetFloat("float"), 0.25);
    EXPECT_EQ(store.GetString("text"), std::string("a\0b'\";--", 8));
    EXPECT_EQ(store.GetString("replaced"), "now text");
    EXPECT_FALSE(store.GetInt("replaced"));
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_TRUE(store.HasKey("int"));
    // A read of another kind is absent, not a conversion.
    EXPECT_FALSE(store.GetString("int"));
    EXPECT_FALSE(store.GetInt("float"));
}

TEST(KeyValueStore, KeysThatLookLikeSqlAreOnlyKeys) {
    TestSupport::TempDir dir;
    KeyValueStore store(dir.Path() / "prefs.db");
    store.SetInt("safe", 1);
    const std::string hostile = "x'); DELETE FROM kv; --";
    store.SetString(hostile, "value");
    store.DeleteKey("' OR 1=1 --");
    EXPECT_EQ(store.GetString(hostile), "value");
    EXPECT_EQ(store.GetInt("safe"), 1);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("safe"));
}

TEST(KeyValueStore, UnopenableFileThrowsWithThePath) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "folder.db");
    EXPECT_THROW(KeyValueStore(dir.Path() / "folder.db"), std::runtime_error);
}
