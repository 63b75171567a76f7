#include "game/shell/events/EventBus.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Frostmere;

namespace {

// The buses are process-wide: every test raises its own event type.
template <int N>
struct Ping : IEvent {
    int value = 0;
    Ping() = default;
    explicit Ping(int v) : value(v) {}
};

std::vector<std::string> g_calls;

template <typename E>
struct Listener {
    explicit Listener(std::string n) : name(std::move(n)) {}
    void OnPing(const E& e) {
        g_calls.push_back(name + ":" + std::to_string(e.value));
        if (onPing) onPing();
    }
    void OnPingByValue(E e) { g_calls.push_back(name + ":v" + std::to_string(e.value)); }
    void OnAny() { g_calls.push_back(name + ":-"); }
    std::string name;
    std::function<void()> onPing;
};

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
};

TEST_F(EventBusTest, SameTargetAndMethodIsOneBinding) {
    using E = Ping<1>;
    Listener<E> a("a");
    EventBus<E>::Register(&a, &Listener<E>::OnPing);
    EventBus<E>::Register(&a, &Listener<E>::OnPing);
    EventBus<E>::Raise(E(5));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:5"}));

    // Deregistering something never registered changes nothing; one deregistration is enough.
    Listener<E> other("other");
    EventBus<E>::Deregister(&other, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&a, &Listener<E>::OnAny);
    EventBus<E>::Deregister(&a, &Listener<E>::OnPing);
    g_calls.clear();
    EventBus<E>::Raise(E(6));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventBusTest, IdentityHoldsThroughBasePointers) {
    struct Base {
        virtual ~Base() = default;
        int padding = 0;
        void OnPing() { g_calls.push_back("base"); }
    };
    struct Other {
        virtual ~Other() = default;
        void OnPing() { g_calls.push_back("other"); }
    };
    struct Both : Other, Base {};
    using E = Ping<2>;
    Both both;
    EventBus<E>::Register(&both, &Base::OnPing);
    EventBus<E>::Register(&both, &Other::OnPing);
    EventBus<E>::Register(static_cast<Base*>(&both), &Base::OnPing); // the same binding
    EventBus<E>::Raise();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base", "other"}));
    EventBus<E>::Deregister(static_cast<Base*>(&both), &Base::OnPing);
    EventBus<E>::Deregister(&both, &Other::OnPing);
    g_calls.clear();
    EventBus<E>::Raise();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventBusTest, BindingsWithTheRecordRunFirst) {
    using E = Ping<3>;
    Listener<E> a("a");
    Listener<E> b("b");
    EventBus<E>::Register(&a, &Listener<E>::OnAny);
    EventBus<E>::Register(&a, &Listener<E>::OnPing);
    EventBus<E>::Register(&b, &Listener<E>::OnPingByValue);
    EventBus<E>::Raise(E(1));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "b:v1", "a:-"}));
    EventBus<E>::Deregister(&a, &Listener<E>::OnAny);
    EventBus<E>::Deregister(&a, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&b, &Listener<E>::OnPingByValue);
}

TEST_F(EventBusTest, ChangesDuringARaise) {
    using E = Ping<4>;
    Listener<E> first("first");
    Listener<E> later("later");
    Listener<E> added("added");
    EventBus<E>::Register(&first, &Listener<E>::OnPing);
    EventBus<E>::Register(&later, &Listener<E>::OnPing);
    first.onPing = [&] {
        EventBus<E>::Register(&added, &Listener<E>::OnPing); // not in this raise's copy
        EventBus<E>::Register(&added, &Listener<E>::OnAny);  // the second copy is taken later
        EventBus<E>::Deregister(&later, &Listener<E>::OnPing); // still in this raise's copy
        first.onPing = nullptr;
    };
    EventBus<E>::Raise(E(1));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:1", "later:1", "added:-"}));

    g_calls.clear();
    EventBus<E>::Raise(E(2));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:2", "added:2", "added:-"}));
    EventBus<E>::Deregister(&first, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&added, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&added, &Listener<E>::OnAny);
}

TEST_F(EventBusTest, NestedRaiseRunsToItsEndFirst) {
    using E = Ping<5>;
    Listener<E> a("a");
    Listener<E> b("b");
    EventBus<E>::Register(&a, &Listener<E>::OnPing);
    EventBus<E>::Register(&b, &Listener<E>::OnPing);
    EventBus<E>::Register(&b, &Listener<E>::OnAny);
    a.onPing = [&] {
        a.onPing = nullptr;
        EventBus<E>::Raise(E(2));
    };
    EventBus<E>::Raise(E(1));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "a:2", "b:2", "b:-", "b:1", "b:-"}));
    EventBus<E>::Deregister(&a, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&b, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&b, &Listener<E>::OnAny);
}

TEST_F(EventBusTest, AThrowingBindingEndsTheRaise) {
    using E = Ping<6>;
    Listener<E> thrower("thrower");
    Listener<E> after("after");
    EventBus<E>::Register(&thrower, &Listener<E>::OnPing);
    EventBus<E>::Register(&after, &Listener<E>::OnPing);
    EventBus<E>::Register(&after, &Listener<E>::OnAny);
    thrower.onPing = [] { throw std::runtime_error("listener failed"); };
    EXPECT_THROW(EventBus<E>::Raise(E(1)), std::runtime_error);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"thrower:1"}));

    thrower.onPing = nullptr;
    g_calls.clear();
    EventBus<E>::Raise(E(2));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"thrower:2", "after:2", "after:-"}));
    EventBus<E>::Deregister(&thrower, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&after, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&after, &Listener<E>::OnAny);
}

void FreePing(const Ping<7>& e) { g_calls.push_back("free:" + std::to_string(e.value)); }

TEST_F(EventBusTest, FreeFunctionsKeyedCallablesAndEmptyBindings) {
    using E = Ping<7>;
    int owner = 0;
    EventBus<E>::Register(&FreePing);
    EventBus<E>::Register(&FreePing);
    EventBus<E>::Register(&owner, [](const E& e) { g_calls.push_back("lambda:" + std::to_string(e.value)); });
    EventBus<E>::Register(&owner, [] { g_calls.push_back("lambda:-"); });
    // Empty bindings are kept and skipped.
    EventBus<E>::Register(static_cast<Listener<E>*>(nullptr), &Listener<E>::OnPing);
    EventBus<E>::Register(&g_calls, std::function<void(const E&)>{});
    EventBus<E>::Raise(E(3));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"free:3", "lambda:3", "lambda:-"}));

    EventBus<E>::Deregister(&FreePing);
    EventBus<E>::Deregister(&owner);
    EventBus<E>::Deregister(static_cast<Listener<E>*>(nullptr), &Listener<E>::OnPing);
    EventBus<E>::Deregister(&g_calls);
    g_calls.clear();
    EventBus<E>::Raise(E(4));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventBusTest, RaiseWithoutARecordSendsADefaultOne) {
    using E = Ping<8>;
    Listener<E> a("a");
    EventBus<E>::Register(&a, &Listener<E>::OnPing);
    EventBus<E>::Raise();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:0"}));
    EventBus<E>::Deregister(&a, &Listener<E>::OnPing);
}

} // namespace
