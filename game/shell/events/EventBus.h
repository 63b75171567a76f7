#pragma once
// The typed publish/subscribe channel: one bus per event record type, process-wide, main thread
// only. Listeners bind a member function (with or without the record) and keep the connection:
//
//     _onRestart = EventBus<RestartEvent>::Register(this, &Foo::OnRestart);
//
// Dropping or releasing the connection unsubscribes, and a binding whose last connection has
// gone is skipped even by a raise already under way, so a destroyed listener is never called.
// A binding is identified by (target, method), so registering twice adds once (it stays until
// its last connection goes) and a fresh Deregister finds it; the form without the record lives
// in its own set and is only removed by the same form. Free functions are identified by their
// address, lambdas by an explicit key.
//
// A raise copies the bindings with the record and calls them, and only then copies the bindings
// without the record and calls those: a listener added or removed during the first walk does
// not change it, but does change the second. Exceptions are not caught: they end the raise.
#include "game/shell/events/EventBinding.h"
#include "game/shell/events/IEvent.h"

#include "engine/core/Connection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Frostmere {

namespace Detail {

// One registration of a binding: the connections that hold it, and whether it has been cut off.
struct BindingLife {
    EventBindingId id;
    std::uint32_t connections = 0;
    bool severed = false; // its last connection went: even a raise under way skips it
};

template <typename... A>
struct EventBinding {
    EventBindingId id;
    void (*invoke)(const EventBinding&, A...) = nullptr; // null: an empty binding, skipped
    std::shared_ptr<const std::function<void(A...)>> callable; // keyed callables only
    std::shared_ptr<BindingLife> life;
};

// Each binding at most once; keeps registration order, and a binding added after a removal
// takes the slot the removed one left, newest free slot first.
template <typename... A>
class EventBindingSet {
public:
    // The registration the binding now has (a fresh one, or the one already there).
    std::shared_ptr<BindingLife> Add(EventBinding<A...> binding) {
        if (auto it = _index.find(binding.id); it != _index.end()) return _slots[it->second].binding.life;
        binding.life = std::make_shared<BindingLife>();
        binding.life->id = binding.id;
        std::uint32_t slot;
        if (!_free.empty()) {
            slot = _free.back();
            _free.pop_back();
            _slots[slot] = Slot{std::move(binding), true};
        } else {
            slot = static_cast<std::uint32_t>(_slots.size());
            _slots.push_back(Slot{std::move(binding), true});
        }
        _index.emplace(_slots[slot].binding.id, slot);
        return _slots[slot].binding.life;
    }
    void Remove(const EventBindingId& id) {
        auto it = _index.find(id);
        if (it == _index.end()) return;
        Slot& slot = _slots[it->second];
        slot = Slot{};
        _free.push_back(it->second);
        _index.erase(it);
    }
    // A connection went; the last one of a registration removes it. A registration that was
    // already removed (and maybe made again) is left alone.
    void Release(BindingLife& life) {
        if (life.connections > 0 && --life.connections > 0) return;
        life.severed = true;
        auto it = _index.find(life.id);
        if (it != _index.end() && _slots[it->second].binding.life.get() == &life) {
            const EventBindingId id = life.id; // removing may free `life`
            Remove(id);
        }
    }
    std::size_t Size() const { return _index.size(); }
    void CopyTo(std::vector<EventBinding<A...>>& out) const {
        out.reserve(_index.size());
        for (const Slot& s : _slots)
            if (s.used) out.push_back(s.binding);
    }

private:
    struct Slot {
        EventBinding<A...> binding;
        bool used = false;
    };
    std::vector<Slot> _slots;
    std::vector<std::uint32_t> _free;
    std::unordered_map<EventBindingId, std::uint32_t, EventBindingIdHash> _index;
};

// Copy buffers reused across raises; one per nesting depth, so a raise from inside a binding
// gets its own copy. The outermost one is sized as bindings register, so a first raise
// allocates nothing.
template <typename... A>
class EventCopyPool {
public:
    class Lease {
    public:
        explicit Lease(EventCopyPool& pool) : _pool(pool) {
            if (pool._depth == 0) {
                _items = &pool._outer;
            } else {
                if (pool._depth > pool._nested.size())
                    pool._nested.push_back(std::make_unique<std::vector<EventBinding<A...>>>());
                _items = pool._nested[pool._depth - 1].get();
            }
            ++pool._depth;
        }
        ~Lease() {
            _items->clear();
            --_pool._depth;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<EventBinding<A...>>& Items() { return *_items; }

    private:
        EventCopyPool& _pool;
        std::vector<EventBinding<A...>>* _items;
    };

    void Reserve(std::size_t bindings) {
        if (_depth == 0 && _outer.capacity() < bindings) _outer.reserve(std::max(bindings, 2 * _outer.capacity()));
    }

private:
    std::vector<EventBinding<A...>> _outer;
    std::vector<std::unique_ptr<std::vector<EventBinding<A...>>>> _nested; // boxed: leased buffers stay in place
    std::size_t _depth = 0;
};

template <typename M>
struct MemberTraits;
template <typename R, typename C, typename... P>
struct MemberTraits<R (C::*)(P...)> {
    using Class = C;
    static constexpr std::size_t Arity = sizeof...(P);
};
template <typename R, typename C, typename... P>
struct MemberTraits<R (C::*)(P...) const> : MemberTraits<R (C::*)(P...)> {};
template <typename R, typename C, typename... P>
struct MemberTraits<R (C::*)(P...) noexcept> : MemberTraits<R (C::*)(P...)> {};
template <typename R, typename C, typename... P>
struct MemberTraits<R (C::*)(P...) const noexcept> : MemberTraits<R (C::*)(P...)> {};

template <typename C, typename M, typename... A>
void InvokeMember(const EventBinding<A...>& b, A... args) {
    M method;
    std::memcpy(&method, b.id.method.data(), sizeof(M));
    (static_cast<C*>(const_cast<void*>(b.id.target))->*method)(args...);
}

template <typename F, typename... A>
void InvokeFunction(const EventBinding<A...>& b, A... args) {
    F function;
    std::memcpy(&function, b.id.method.data(), sizeof(F));
    function(args...);
}

template <typename... A>
void InvokeCallable(const EventBinding<A...>& b, A... args) {
    (*b.callable)(args...);
}

struct KeyedCallableTag {};

} // namespace Detail

template <typename T>
class EventBus {
    static_assert(std::is_base_of_v<IEvent, T>, "Event records derive from IEvent");

    using WithRecord = Detail::EventBinding<const T&>;
    using WithoutRecord = Detail::EventBinding<>;

public:
    EventBus() = delete;

    // A member function taking the record (by value or const reference) or nothing.
    template <typename Target, typename M, typename = std::enable_if_t<std::is_member_function_pointer_v<M>>>
    static Engine::Connection Register(Target* target, M method) {
        return AddOrRemove(target, method, true);
    }
    // Removes the binding whatever connections it has; a raise under way still calls it.
    template <typename Target, typename M, typename = std::enable_if_t<std::is_member_function_pointer_v<M>>>
    static void Deregister(Target* target, M method) {
        (void)AddOrRemove(target, method, false);
    }

    // Free functions, identified by their address.
    static Engine::Connection Register(void (*function)(const T&)) { return Connect(State().with, MakeFunction(function)); }
    static Engine::Connection Register(void (*function)()) { return Connect(State().without, MakeFunction(function)); }
    static void Deregister(void (*function)(const T&)) { State().with.Remove(MakeFunction(function).id); }
    static void Deregister(void (*function)()) { State().without.Remove(MakeFunction(function).id); }

    // Lambdas and other callables, identified by `key` (usually the owner's address): one per
    // key and form. Deregister(key) removes the key's callables of both forms.
    static Engine::Connection Register(const void* key, std::function<void(const T&)> callable) {
        return Connect(State().with, MakeKeyed<const T&>(key, std::move(callable)));
    }
    static Engine::Connection Register(const void* key, std::function<void()> callable) {
        return Connect(State().without, MakeKeyed<>(key, std::move(callable)));
    }
    static void Deregister(const void* key) {
        State().with.Remove(KeyedId<const T&>(key));
        State().without.Remove(KeyedId<>(key));
    }

    static void Raise(T record) {
        auto& state = State();
        {
            typename Detail::EventCopyPool<const T&>::Lease copy(state.withCopies);
            state.with.CopyTo(copy.Items());
            for (const WithRecord& b : copy.Items())
                if (b.invoke && !b.life->severed) b.invoke(b, record);
        }
        typename Detail::EventCopyPool<>::Lease copy(state.withoutCopies);
        state.without.CopyTo(copy.Items());
        for (const WithoutRecord& b : copy.Items())
            if (b.invoke && !b.life->severed) b.invoke(b);
    }
    // A default record: numbers zero, flags false, texts and references empty.
    static void Raise() { Raise(T{}); }

private:
    struct Sets {
        Detail::EventBindingSet<const T&> with;
        Detail::EventBindingSet<> without;
        Detail::EventCopyPool<const T&> withCopies;
        Detail::EventCopyPool<> withoutCopies;
    };
    static Sets& State() {
        static Sets sets;
        return sets;
    }
    static Detail::EventCopyPool<const T&>& CopiesOf(Detail::EventBindingSet<const T&>&) { return State().withCopies; }
    static Detail::EventCopyPool<>& CopiesOf(Detail::EventBindingSet<>&) { return State().withoutCopies; }

    // The connection holds the registration weakly: once the binding is gone from its set (or
    // the sets themselves at exit), releasing does nothing.
    template <typename... A>
    static Engine::Connection Connect(Detail::EventBindingSet<A...>& set, Detail::EventBinding<A...> binding) {
        std::shared_ptr<Detail::BindingLife> life = set.Add(std::move(binding));
        CopiesOf(set).Reserve(set.Size());
        ++life->connections;
        Detail::BindingLife* raw = life.get();
        return Engine::Connection(life, [&set, raw] { set.Release(*raw); });
    }

    template <typename Target, typename M>
    static Engine::Connection AddOrRemove(Target* target, M method, bool add) {
        using Traits = Detail::MemberTraits<M>;
        using C = typename Traits::Class;
        static_assert(std::is_base_of_v<C, Target> || std::is_same_v<C, Target>, "The method must belong to the target's type");
        C* object = target; // the same identity whichever pointer type the caller holds
        if constexpr (Traits::Arity == 1) {
            static_assert(std::is_invocable_v<M, C*, const T&>, "The method must take the event record");
            WithRecord b;
            b.id = EventBindingId::Of(object, method);
            if (object && method) b.invoke = &Detail::InvokeMember<C, M, const T&>;
            if (add) return Connect(State().with, std::move(b));
            State().with.Remove(b.id);
        } else {
            static_assert(Traits::Arity == 0, "The method must take the event record or nothing");
            WithoutRecord b;
            b.id = EventBindingId::Of(object, method);
            if (object && method) b.invoke = &Detail::InvokeMember<C, M>;
            if (add) return Connect(State().without, std::move(b));
            State().without.Remove(b.id);
        }
        return {};
    }

    template <typename... A>
    static Detail::EventBinding<A...> MakeFunction(void (*function)(A...)) {
        Detail::EventBinding<A...> b;
        b.id = EventBindingId::Of(nullptr, function);
        if (function) b.invoke = &Detail::InvokeFunction<void (*)(A...), A...>;
        return b;
    }

    template <typename... A>
    static EventBindingId KeyedId(const void* key) {
        EventBindingId id;
        id.target = key;
        id.kind = &Detail::BindingKindTag<Detail::KeyedCallableTag(A...)>::tag;
        return id;
    }
    template <typename... A>
    static Detail::EventBinding<A...> MakeKeyed(const void* key, std::function<void(A...)> callable) {
        Detail::EventBinding<A...> b;
        b.id = KeyedId<A...>(key);
        if (callable) {
            b.callable = std::make_shared<const std::function<void(A...)>>(std::move(callable));
            b.invoke = &Detail::InvokeCallable<A...>;
        }
        return b;
    }
};

} // namespace Frostmere
