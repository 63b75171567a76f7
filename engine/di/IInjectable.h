#pragma once
// Scene components that need services implement this; the scope calls Inject when it is built
// (or when told about an object made later). The usual body is
// `Construct(container.Resolve<A>(), container.Resolve<B>());`.
namespace Engine {

class Container;

class IInjectable {
public:
    virtual ~IInjectable() = default;
    virtual void Inject(Container& container) = 0;
};

} // namespace Engine
