/*
 * Covers the dependency container: what a registration resolves to, how child scopes relate to
 * their parent, and when objects start, tick and end. A builder collects registrations, and Build
 * checks their declared needs, creates the scope and runs the initialisers. Constructor arguments
 * come from a type's Inject list or from a factory. Test services write to a global log, so the
 * order of their calls and destruction can be compared with a fixed list. Failures are checked
 * through the text of the exception.
 */
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/IInstaller.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Global so that destructors can still write to it while a container is going away. It is cleared
// before each fixture test.
std::vector<std::string> g_log;

class IClock {
public:
    virtual ~IClock() = default;
    virtual int Now() const = 0;
};
class IResettable {
public:
    virtual ~IResettable() = default;
    virtual void Reset() = 0;
};

// Its Now gives 1 and ServerClock's gives 2, so a test can tell from the number which clock it was
// handed.
class DeviceClock : public IClock, public IResettable {
public:
    int Now() const override { return 1; }
    void Reset() override {}
};
class ServerClock : public IClock {
public:
    int Now() const override { return 2; }
};

class Fetcher {};

// The types in Inject stand in the same order as the constructor's parameters. A vector asks for
// every registration of an interface, and Container& for the scope itself.
class Consumer {
public:
    using Inject = Deps<IClock&, Fetcher&, std::vector<IResettable*>, Container&>;
    Consumer(IClock& c, Fetcher& f, std::vector<IResettable*> r, Container& scope)
        : clock(&c), fetcher(&f), resettables(std::move(r)), container(&scope) {}
    IClock* clock;
    Fetcher* fetcher;
    std::vector<IResettable*> resettables;
    Container* container;
};

// Logs every entry point and its destruction under its name.
class Service : public IInitializable,
                public IStartable,
                public ITickable,
                public IFixedTickable,
                public ILateTickable,
                public IDisposable {
public:
    explicit Service(std::string name) : _name(std::move(name)) {}
    ~Service() override { g_log.push_back(_name + ":~"); }
    void Initialize() override { g_log.push_back(_name + ":Initialize"); }
    void Start() override { g_log.push_back(_name + ":Start"); }
    void Tick() override {
        g_log.push_back(_name + ":Tick");
        // Thrown after the log entry, so a failed tick can still be seen to have run.
        if (throwOnTick) throw std::runtime_error("tick failed");
    }
    void FixedTick() override { g_log.push_back(_name + ":FixedTick"); }
    void LateTick() override { g_log.push_back(_name + ":LateTick"); }
    void Dispose() override { g_log.push_back(_name + ":Dispose"); }
    bool throwOnTick = false;

private:
    std::string _name;
};

// The number makes each service a type of its own, so several can be registered side by side, and
// gives it a name while leaving a default constructor.
template <int N>
class NamedService : public Service {
public:
    NamedService() : Service("S" + std::to_string(N)) {}
};

// Declared ahead because the two classes name each other in their Inject lists.
class CycleB;
class CycleA {
public:
    using Inject = Deps<CycleB&>;
    explicit CycleA(CycleB&) {}
};
class CycleB {
public:
    using Inject = Deps<CycleA&>;
    explicit CycleB(CycleA&) {}
};

// Asks for the concrete clock, so a ServerClock registered only as IClock would not satisfy it.
class NeedsMissing {
public:
    using Inject = Deps<ServerClock&>;
    explicit NeedsMissing(ServerClock&) {}
};

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

TEST_F(ContainerTest, LifetimesGiveSharedFreshOrGivenObjects) {
    ContainerBuilder builder;
    builder.Register<DeviceClock>(Lifetime::Single).As<IClock, IResettable>().AsSelf();
    builder.Register<Fetcher>(Lifetime::Transient);
    // Registered by reference, so the caller keeps ownership. It is declared before the container
    // and therefore outlives it.
    ServerClock given;
    builder.RegisterInstance(given);
    auto container = builder.Build();

    // A single is one object under every key.
    DeviceClock& self = container->Resolve<DeviceClock>();
    // The casts matter: the two interfaces are separate base parts of one object and lie at
    // different addresses, so each pointer is compared after conversion to its own base.
    EXPECT_EQ(&container->Resolve<IClock>(), static_cast<IClock*>(&self));
    EXPECT_EQ(&container->Resolve<IResettable>(), static_cast<IResettable*>(&self));
    EXPECT_NE(&container->Resolve<Fetcher>(), &container->Resolve<Fetcher>());
    EXPECT_EQ(&container->Resolve<ServerClock>(), &given);
}

TEST_F(ContainerTest, KeysDecideWhatResolves) {
    ContainerBuilder builder;
    builder.Register<DeviceClock>(Lifetime::Single).As<IClock>();
    builder.Register<ServerClock>(Lifetime::Single).AsSelf();
    auto container = builder.Build();

    // Registered only as an interface: not resolvable as itself.
    EXPECT_EQ(container->TryResolve<DeviceClock>(), nullptr);
    EXPECT_EQ(container->Resolve<IClock>().Now(), 1);
    // DeviceClock does implement IResettable, but what counts is the key it was registered under.
    EXPECT_THROW(container->Resolve<IResettable>(), ResolutionException);
}

TEST_F(ContainerTest, LastRegistrationWinsAndResolveAllKeepsOrder) {
    ContainerBuilder builder;
    builder.Register<DeviceClock>(Lifetime::Single).As<IClock>();
    builder.Register<ServerClock>(Lifetime::Single).As<IClock>();
    auto container = builder.Build();
    // A single Resolve takes the latest registration, while ResolveAll returns both, oldest first.
    EXPECT_EQ(container->Resolve<IClock>().Now(), 2);
    auto all = container->ResolveAll<IClock>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Now(), 1);
    EXPECT_EQ(all[1]->Now(), 2);
}

TEST_F(ContainerTest, ConstructorAndFactoryInjection) {
    struct Config {
        int value;
    };
    ContainerBuilder builder;
    builder.Register<DeviceClock>(Lifetime::Single).As<IClock, IResettable>();
    builder.Register<Fetcher>(Lifetime::Transient);
    builder.Register<Consumer>(Lifetime::Transient);
    // The factory gets the container and takes the clock from it: 1 from DeviceClock plus 41 gives
    // the 42 checked below.
    builder.Register<Config>(Lifetime::Single,
                             [](Container& c) { return std::make_unique<Config>(Config{c.Resolve<IClock>().Now() + 41}); });
    auto container = builder.Build();

    Consumer& a = container->Resolve<Consumer>();
    Consumer& b = container->Resolve<Consumer>();
    EXPECT_EQ(a.clock, &container->Resolve<IClock>());
    EXPECT_NE(a.fetcher, b.fetcher); // every consumer gets its own transient
    ASSERT_EQ(a.resettables.size(), 1u);
    // The injected container is the very scope that made the consumer, not a copy.
    EXPECT_EQ(a.container, container.get());
    EXPECT_EQ(container->Resolve<Config>().value, 42);
}

TEST_F(ContainerTest, ChildScopeSeesParentButNotTheOtherWay) {
    ContainerBuilder parentBuilder;
    parentBuilder.Register<DeviceClock>(Lifetime::Single).As<IClock>();
    parentBuilder.Register<Fetcher>(Lifetime::Single);
    auto parent = parentBuilder.Build();

    ContainerBuilder childBuilder;
    childBuilder.Register<ServerClock>(Lifetime::Single).AsSelf();
    // No IResettable is registered in either scope, yet the consumer can be built. An empty list
    // satisfies a vector, unlike a missing reference.
    childBuilder.Register<Consumer>(Lifetime::Single);
    auto child = childBuilder.Build(parent.get());

    // The child has no Fetcher of its own and hands out the parent's single, not a second object.
    EXPECT_EQ(&child->Resolve<Fetcher>(), &parent->Resolve<Fetcher>());
    EXPECT_EQ(child->Resolve<Consumer>().clock, &parent->Resolve<IClock>());
    // The parent never looks down into a child, so both types registered there stay unknown to it.
    EXPECT_EQ(parent->TryResolve<ServerClock>(), nullptr);
    EXPECT_EQ(parent->TryResolve<Consumer>(), nullptr);
}

TEST_F(ContainerTest, ParentSinglesKeepTheParentsView) {
    // The child overrides IClock; a single of the parent still gets the parent's clock.
    ContainerBuilder parentBuilder;
    parentBuilder.Register<DeviceClock>(Lifetime::Single).As<IClock, IResettable>();
    parentBuilder.Register<Fetcher>(Lifetime::Transient);
    parentBuilder.Register<Consumer>(Lifetime::Single);
    auto parent = parentBuilder.Build();
    ContainerBuilder childBuilder;
    childBuilder.Register<ServerClock>(Lifetime::Single).As<IClock>();
    auto child = childBuilder.Build(parent.get());

    EXPECT_EQ(child->Resolve<IClock>().Now(), 2);
    // The consumer belongs to the parent and is built from the parent's registrations, even when
    // it is first asked for through the child. Otherwise an object shared by all children would
    // depend on whichever child came first.
    EXPECT_EQ(child->Resolve<Consumer>().clock->Now(), 1);
    auto all = child->ResolveAll<IClock>(); // the parent's first
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Now(), 1);
    EXPECT_EQ(all[1]->Now(), 2);
}

TEST_F(ContainerTest, DisposingScopes) {
    ContainerBuilder parentBuilder;
    parentBuilder.Register<NamedService<1>>(Lifetime::Single).As<IDisposable>();
    auto parent = parentBuilder.Build();

    ContainerBuilder childBuilder;
    childBuilder.Register<NamedService<2>>(Lifetime::Single).As<IDisposable>();
    auto child = childBuilder.Build(parent.get());
    // Disposing a child runs its Dispose entry point and then destroys its object, leaving the
    // parent's untouched. Resolving from it afterwards throws.
    child->Dispose();
    EXPECT_EQ(g_log, (std::vector<std::string>{"S2:Dispose", "S2:~"}));
    EXPECT_THROW(child->Resolve<IDisposable>(), ResolutionException);

    // A parent ends its remaining children before itself.
    ContainerBuilder secondBuilder;
    secondBuilder.Register<NamedService<3>>(Lifetime::Single).As<IDisposable>();
    auto second = secondBuilder.Build(parent.get());
    g_log.clear();
    // The first child has already been disposed and adds nothing more, so the log holds just the
    // second child and then the parent.
    parent->Dispose();
    EXPECT_EQ(g_log, (std::vector<std::string>{"S3:Dispose", "S3:~", "S1:Dispose", "S1:~"}));
    // The test still owns the container object, so it can be asked for its state after its
    // contents are gone.
    EXPECT_TRUE(second->IsDisposed());
}

TEST_F(ContainerTest, EntryPointsRunInRegistrationOrder) {
    struct Installer : IInstaller {
        void Install(ContainerBuilder& builder) override {
            // An installer's registrations take the place of the Install call, so this service
            // comes between the first and the third. The order of interfaces inside As has no
            // effect on the order of calls.
            builder.Register<NamedService<2>>(Lifetime::Single)
                .As<IInitializable, IStartable, ITickable, IFixedTickable, ILateTickable, IDisposable>();
        }
    } installer;
    ContainerBuilder builder;
    builder.Register<NamedService<1>>(Lifetime::Single).As<ITickable, IInitializable, IDisposable>();
    builder.Install(installer);
    builder.Register<NamedService<3>>(Lifetime::Single).As<IDisposable, ITickable, IInitializable, IStartable>();
    auto container = builder.Build();
    // Build itself runs the initialisers, before anything is resolved or ticked.
    EXPECT_EQ(g_log, (std::vector<std::string>{"S1:Initialize", "S2:Initialize", "S3:Initialize"}));

    g_log.clear();
    container->Tick(); // the first tick starts the scope first
    container->FixedTick();
    container->LateTick();
    container->Tick();
    // The first service is not registered as IStartable and so has no Start entry, although the
    // class has the method. Only the second is registered for the fixed and late ticks. The second
    // Tick starts nothing again.
    EXPECT_EQ(g_log, (std::vector<std::string>{"S2:Start", "S3:Start", "S1:Tick", "S2:Tick", "S3:Tick", "S2:FixedTick",
                                               "S2:LateTick", "S1:Tick", "S2:Tick", "S3:Tick"}));

    // Dispose entry points in registration order, then destruction newest first.
    g_log.clear();
    container.reset();
    EXPECT_EQ(g_log, (std::vector<std::string>{"S1:Dispose", "S2:Dispose", "S3:Dispose", "S3:~", "S2:~", "S1:~"}));
}

TEST_F(ContainerTest, AThrowingEntryPointIsLoggedAndTheOthersRun) {
    ContainerBuilder builder;
    // AsSelf is there so the test can reach this object and make it throw.
    builder.Register<NamedService<1>>(Lifetime::Single).As<ITickable>().AsSelf();
    builder.Register<NamedService<2>>(Lifetime::Single).As<ITickable>();
    auto container = builder.Build();
    container->Resolve<NamedService<1>>().throwOnTick = true;
    LogCapture capture;
    container->Tick();
    // The failing service comes first, so the second entry shows that the exception did not end
    // the round.
    EXPECT_EQ(g_log, (std::vector<std::string>{"S1:Tick", "S2:Tick"}));
    EXPECT_TRUE(capture.Contains("tick failed"));
}

TEST_F(ContainerTest, MissingRegistrationNamesTheType) {
    // A factory's own resolutions are only known when it runs.
    ContainerBuilder builder;
    // The factory declares no needs, so Build has nothing to check and succeeds. The gap shows up
    // at the first Resolve.
    builder.Register<NeedsMissing>(Lifetime::Single,
                                   [](Container& c) { return std::make_unique<NeedsMissing>(c.Resolve<ServerClock>()); });
    auto container = builder.Build();
    try {
        container->Resolve<NeedsMissing>();
        FAIL() << "expected a ResolutionException";
    } catch (const ResolutionException& e) {
        EXPECT_NE(std::string(e.what()).find("ServerClock"), std::string::npos) << e.what();
    }
    // Nothing half-made was kept: the next attempt fails the same way.
    EXPECT_THROW(container->Resolve<NeedsMissing>(), ResolutionException);
}

// What a registration needs is checked when the scope is built: one line names who lacks what,
// in this scope or through its parent, for an Inject list, a factory's Needs, or a scene component.
TEST_F(ContainerTest, AMissingDependencyFailsTheBuildNamingBoth) {
    // Builds a scope and returns the text of the failure, or an empty string when the build
    // succeeds. The parent is optional and is searched for needs as well.
    auto message = [](auto configure, Container* parent = nullptr) {
        ContainerBuilder builder;
        configure(builder);
        try {
            builder.Build(parent);
        } catch (const ResolutionException& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const std::string listed = message([](ContainerBuilder& b) { b.Register<NeedsMissing>(Lifetime::Single); });
    // The text must name both sides, the type that asks and the type that is missing.
    EXPECT_NE(listed.find("NeedsMissing needs"), std::string::npos) << listed;
    EXPECT_NE(listed.find("ServerClock"), std::string::npos) << listed;
    EXPECT_EQ(listed.find('\n'), std::string::npos) << "one line";
    // A factory's body cannot be inspected at build time. Naming the type in Needs moves the
    // failure from the first Resolve to the build.
    const std::string declared = message([](ContainerBuilder& b) {
        // clang-format off
        b.Register<NeedsMissing>(Lifetime::Single, [](Container& c) { return std::make_unique<NeedsMissing>(c.Resolve<ServerClock>()); })
            .Needs<ServerClock>();
        // clang-format on
    });
    EXPECT_NE(declared.find("ServerClock"), std::string::npos) << declared;

    ContainerBuilder parentBuilder;
    parentBuilder.Register<ServerClock>(Lifetime::Single).AsSelf();
    auto parent = parentBuilder.Build();
    EXPECT_EQ(message([](ContainerBuilder& b) { b.Register<NeedsMissing>(Lifetime::Single); }, parent.get()), "")
        << "the parent's registration counts";
}

TEST_F(ContainerTest, CyclesAreReported) {
    ContainerBuilder builder;
    builder.Register<CycleA>(Lifetime::Single);
    // Both types are registered, so the build finds nothing missing, and the loop is met when one
    // of them is resolved. One is a single and the other a transient, so the check cannot rest on
    // kept singles alone.
    builder.Register<CycleB>(Lifetime::Transient);
    auto container = builder.Build();
    try {
        container->Resolve<CycleA>();
        FAIL() << "expected a ResolutionException";
    } catch (const ResolutionException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("cycle"), std::string::npos) << message;
        // The message spells out the path, so it shows which types form the loop.
        EXPECT_NE(message.find("CycleA -> "), std::string::npos) << message;
        EXPECT_NE(message.find("CycleB -> "), std::string::npos) << message;
    }
    // Entering the loop from the other end fails too, also after an earlier failed attempt.
    EXPECT_THROW(container->Resolve<CycleB>(), ResolutionException);
}

TEST_F(ContainerTest, OwnedInstancesEndWithTheScope) {
    ContainerBuilder builder;
    // Passing a unique_ptr hands the object over, unlike registering a reference: the scope calls
    // Dispose and then destroys it.
    builder.RegisterInstance(std::make_unique<NamedService<7>>()).As<IDisposable>();
    auto container = builder.Build();
    container.reset();
    EXPECT_EQ(g_log, (std::vector<std::string>{"S7:Dispose", "S7:~"}));
}

} // namespace
