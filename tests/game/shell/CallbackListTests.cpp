/*
 * Checks that a callback lives as long as its Engine::Connection: releasing or destroying the
 * connection removes it, even in the middle of a call of the list. A connection can be moved and
 * may outlive the list, after which it reports itself unconnected.
 */
#include "game/shell/storage/CallbackList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Frostmere;

namespace {

struct Listener {
    Listener(CallbackList<int>& list, std::vector<std::string>& calls, std::string name) {
        // The name is captured by copy but calls by reference, so the vector has to outlive the
        // registration.
        connection = list.Add([&calls, name](int v) { calls.push_back(name + ":" + std::to_string(v)); });
    }
    Engine::Connection connection;
};

TEST(CallbackList, ADestroyedListenerIsNeverCalled) {
    CallbackList<int> list;
    std::vector<std::string> calls;
    std::unique_ptr<Listener> second;
    // The first callback destroys a later listener while the list is being called.
    Engine::Connection killer = list.Add([&](int) { second.reset(); });
    second = std::make_unique<Listener>(list, calls, "second");
    auto third = std::make_unique<Listener>(list, calls, "third");
    list(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"third:1"}));
    // The killer and the third listener are left; the entry dropped during the call no longer
    // counts.
    EXPECT_EQ(list.Size(), 2u);

    third.reset();
    killer.Release();
    calls.clear();
    list(2);
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(calls.empty());
}

TEST(CallbackList, ConnectionsMoveAndOutliveTheirList) {
    auto list = std::make_unique<CallbackList<int>>();
    int calls = 0;
    Engine::Connection connection = list->Add([&](int) { ++calls; });
    Engine::Connection moved = std::move(connection);
    connection.Release(); // empty: releases nothing
    (*list)(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(moved.Connected());

    list.reset();
    EXPECT_FALSE(moved.Connected());
    moved.Release(); // the list is gone: nothing to do, nothing touched
    Engine::Connection empty;
    EXPECT_FALSE(empty.Connected());
}

} // namespace
