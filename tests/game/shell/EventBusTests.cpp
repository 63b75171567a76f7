/*
 * Tests the contract of EventBus: what counts as one binding, the order in which a raise calls
 * bindings, what happens when bindings change during a raise, and how long a Connection keeps a
 * binding alive. Listeners append a short text to a shared log, and a test compares the whole log,
 * so missing calls, extra calls and wrong order all fail. The bus of an event type outlives a
 * test, so each test takes its own number for Ping and, except where connections do it, removes
 * its bindings before its listeners are destroyed.
 */
#include "game/shell/events/EventBus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Frostmere;

namespace {

// The buses are process-wide: every test raises its own event type.
template <int N>
struct Ping : IEvent {
    // The default value is what listeners receive when an event is raised without a record.
    int value = 0;
    Ping() = default;
    explicit Ping(int v) : value(v) {}
};

// Shared by the listeners in all tests and emptied in SetUp; tests clear it again between raises
// to compare a single raise.
std::vector<std::string> g_calls;

// The log text shows which kind of method ran: "a:5" for a record by reference, "a:v5" by value
// and "a:-" without a record. The onPing hook runs after the entry is written, so whatever a test
// does inside it appears later in the log.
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
    // Register returns a connection that ends the binding when it goes, so the results must be
    // kept. This vector is declared before the listeners and is therefore destroyed after them,
    // which is why tests that use it deregister explicitly.
    std::vector<Engine::Connection> held;
    using E = Ping<1>;
    Listener<E> a("a");
    held.push_back(EventBus<E>::Register(&a, &Listener<E>::OnPing));
    // A second registration of the same object and method adds no second call, so the raise logs
    // "a:5" once.
    held.push_back(EventBus<E>::Register(&a, &Listener<E>::OnPing));
    EventBus<E>::Raise(E(5));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:5"}));

    // Deregistering something never registered changes nothing; one deregistration is enough.
    Listener<E> other("other");
    EventBus<E>::Deregister(&other, &Listener<E>::OnPing);
    // The method is part of the key: removing OnAny for this object leaves its OnPing binding in
    // place.
    EventBus<E>::Deregister(&a, &Listener<E>::OnAny);
    EventBus<E>::Deregister(&a, &Listener<E>::OnPing);
    g_calls.clear();
    EventBus<E>::Raise(E(6));
    EXPECT_TRUE(g_calls.empty());
}

// Base is the second base of Both, so a Base pointer to the object holds a different address than
// a Both pointer. The bus has to treat the two as the same target, both when registering and when
// deregistering.
TEST_F(EventBusTest, IdentityHoldsThroughBasePointers) {
    std::vector<Engine::Connection> held;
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
    held.push_back(EventBus<E>::Register(&both, &Base::OnPing));
    held.push_back(EventBus<E>::Register(&both, &Other::OnPing));
    held.push_back(EventBus<E>::Register(static_cast<Base*>(&both), &Base::OnPing)); // the same binding
    EventBus<E>::Raise();
    // Three registrations give two calls, in the order of first registration. The methods share a
    // name but belong to different bases, so they remain separate bindings.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base", "other"}));
    EventBus<E>::Deregister(static_cast<Base*>(&both), &Base::OnPing);
    EventBus<E>::Deregister(&both, &Other::OnPing);
    g_calls.clear();
    EventBus<E>::Raise();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventBusTest, BindingsWithTheRecordRunFirst) {
    std::vector<Engine::Connection> held;
    using E = Ping<3>;
    Listener<E> a("a");
    Listener<E> b("b");
    held.push_back(EventBus<E>::Register(&a, &Listener<E>::OnAny));
    held.push_back(EventBus<E>::Register(&a, &Listener<E>::OnPing));
    held.push_back(EventBus<E>::Register(&b, &Listener<E>::OnPingByValue));
    EventBus<E>::Raise(E(1));
    // OnAny was registered first but runs last: bindings that take the record are called in their
    // order of registration, and only then those without it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "b:v1", "a:-"}));
    EventBus<E>::Deregister(&a, &Listener<E>::OnAny);
    EventBus<E>::Deregister(&a, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&b, &Listener<E>::OnPingByValue);
}

TEST_F(EventBusTest, ChangesDuringARaise) {
    std::vector<Engine::Connection> held;
    using E = Ping<4>;
    Listener<E> first("first");
    Listener<E> later("later");
    Listener<E> added("added");
    held.push_back(EventBus<E>::Register(&first, &Listener<E>::OnPing));
    held.push_back(EventBus<E>::Register(&later, &Listener<E>::OnPing));
    first.onPing = [&] {
        held.push_back(EventBus<E>::Register(&added, &Listener<E>::OnPing)); // not in this raise's copy
        held.push_back(EventBus<E>::Register(&added, &Listener<E>::OnAny));  // the second copy is taken later
        EventBus<E>::Deregister(&later, &Listener<E>::OnPing); // still in this raise's copy
        // Clearing the hook keeps the second raise from registering and deregistering again.
        first.onPing = nullptr;
    };
    EventBus<E>::Raise(E(1));
    // The raise copies the record bindings before calling them, so "later" still runs and added's
    // OnPing does not. The bindings without a record are copied after that, so added's OnAny
    // already runs in this raise.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:1", "later:1", "added:-"}));

    g_calls.clear();
    EventBus<E>::Raise(E(2));
    // The next raise sees the changes: "later" is gone and both bindings of "added" run.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:2", "added:2", "added:-"}));
    EventBus<E>::Deregister(&first, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&added, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&added, &Listener<E>::OnAny);
}

TEST_F(EventBusTest, NestedRaiseRunsToItsEndFirst) {
    std::vector<Engine::Connection> held;
    using E = Ping<5>;
    Listener<E> a("a");
    Listener<E> b("b");
    held.push_back(EventBus<E>::Register(&a, &Listener<E>::OnPing));
    held.push_back(EventBus<E>::Register(&b, &Listener<E>::OnPing));
    held.push_back(EventBus<E>::Register(&b, &Listener<E>::OnAny));
    a.onPing = [&] {
        // The hook clears itself before raising; otherwise the inner raise would reach it again
        // and recurse without end.
        a.onPing = nullptr;
        EventBus<E>::Raise(E(2));
    };
    EventBus<E>::Raise(E(1));
    // The inner raise with 2 calls all of its bindings, including the one without a record, before
    // the outer raise goes on to b with 1.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "a:2", "b:2", "b:-", "b:1", "b:-"}));
    EventBus<E>::Deregister(&a, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&b, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&b, &Listener<E>::OnAny);
}

TEST_F(EventBusTest, AThrowingBindingEndsTheRaise) {
    std::vector<Engine::Connection> held;
    using E = Ping<6>;
    Listener<E> thrower("thrower");
    Listener<E> after("after");
    held.push_back(EventBus<E>::Register(&thrower, &Listener<E>::OnPing));
    held.push_back(EventBus<E>::Register(&after, &Listener<E>::OnPing));
    held.push_back(EventBus<E>::Register(&after, &Listener<E>::OnAny));
    thrower.onPing = [] { throw std::runtime_error("listener failed"); };
    // The exception leaves Raise and reaches the caller, so neither the remaining record binding
    // nor the one without a record is called. The next raise shows that the bindings themselves
    // are kept.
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
    std::vector<Engine::Connection> held;
    using E = Ping<7>;
    // Only the address matters: it is the key under which the lambdas are registered, since a
    // lambda has no identity to compare.
    int owner = 0;
    held.push_back(EventBus<E>::Register(&FreePing));
    // The function pointer is its own key, so registering it twice still logs "free:3" once.
    held.push_back(EventBus<E>::Register(&FreePing));
    held.push_back(EventBus<E>::Register(&owner, [](const E& e) { g_calls.push_back("lambda:" + std::to_string(e.value)); }));
    // Shares its key with the previous lambda but takes no record, so both are kept and both run.
    held.push_back(EventBus<E>::Register(&owner, [] { g_calls.push_back("lambda:-"); }));
    // Empty bindings are kept and skipped.
    held.push_back(EventBus<E>::Register(static_cast<Listener<E>*>(nullptr), &Listener<E>::OnPing));
    held.push_back(EventBus<E>::Register(&g_calls, std::function<void(const E&)>{}));
    EventBus<E>::Raise(E(3));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"free:3", "lambda:3", "lambda:-"}));

    EventBus<E>::Deregister(&FreePing);
    // Deregistering by key alone removes both lambdas, the one with the record and the one
    // without.
    EventBus<E>::Deregister(&owner);
    EventBus<E>::Deregister(static_cast<Listener<E>*>(nullptr), &Listener<E>::OnPing);
    EventBus<E>::Deregister(&g_calls);
    g_calls.clear();
    EventBus<E>::Raise(E(4));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventBusTest, RaiseWithoutARecordSendsADefaultOne) {
    std::vector<Engine::Connection> held;
    using E = Ping<8>;
    Listener<E> a("a");
    held.push_back(EventBus<E>::Register(&a, &Listener<E>::OnPing));
    EventBus<E>::Raise();
    // The listener that expects a record gets a default one, whose value is 0.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:0"}));
    EventBus<E>::Deregister(&a, &Listener<E>::OnPing);
}

TEST_F(EventBusTest, AConnectionHoldsTheBindingUntilItGoes) {
    using E = Ping<9>;
    // Held by pointer so that a listener can be destroyed in the middle of a raise.
    auto first = std::make_unique<Listener<E>>("first");
    auto later = std::make_unique<Listener<E>>("later");
    Engine::Connection firstWith = EventBus<E>::Register(first.get(), &Listener<E>::OnPing);
    Engine::Connection laterWith = EventBus<E>::Register(later.get(), &Listener<E>::OnPing);
    Engine::Connection laterWithout = EventBus<E>::Register(later.get(), &Listener<E>::OnAny);
    // A listener destroyed by an earlier one is skipped, even by the raise under way.
    first->onPing = [&] {
        // Both connections must be released before the object goes, or the raise would call a
        // destroyed listener. Unlike Deregister, which leaves a binding in the copy a raise is
        // working through, a release also stops the calls still ahead in that raise.
        laterWith.Release();
        laterWithout.Release();
        later.reset();
    };
    EventBus<E>::Raise(E(1));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:1"}));

    // Moving hands the subscription over; the emptied handle releases nothing.
    first->onPing = nullptr;
    Engine::Connection moved = std::move(firstWith);
    EXPECT_FALSE(firstWith.Connected());
    firstWith.Release();
    g_calls.clear();
    EventBus<E>::Raise(E(2));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:2"}));

    // Registering twice is one binding, held until its last connection goes.
    Engine::Connection again = EventBus<E>::Register(first.get(), &Listener<E>::OnPing);
    // Assigning an empty connection releases the one held before. The binding lives on because
    // "again" still holds it, so the raise logs "first:3"; releasing "again" then ends it.
    moved = Engine::Connection();
    g_calls.clear();
    EventBus<E>::Raise(E(3));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:3"}));
    again.Release();
    EXPECT_FALSE(again.Connected());
    g_calls.clear();
    EventBus<E>::Raise(E(4));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventBusTest, AConnectionOutlivesAnExplicitDeregistration) {
    using E = Ping<10>;
    Listener<E> a("a");
    Engine::Connection old = EventBus<E>::Register(&a, &Listener<E>::OnPing);
    EventBus<E>::Deregister(&a, &Listener<E>::OnPing);
    EXPECT_FALSE(old.Connected());
    // The new registration is not the old connection's to end.
    Engine::Connection current = EventBus<E>::Register(&a, &Listener<E>::OnPing);
    // The target and method are the same as in the new registration, but the old connection
    // belongs to the binding that was deregistered, so releasing it must leave the new one alone.
    // The new connection is destroyed before the listener, so no final Deregister is needed.
    old.Release();
    EventBus<E>::Raise(E(1));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1"}));
}

} // namespace
