#pragma once
// A feature's registrations, kept together so a scope can install the feature in one line.
namespace Engine {

class ContainerBuilder;

class IInstaller {
public:
    virtual ~IInstaller() = default;
    virtual void Install(ContainerBuilder& builder) = 0;
};

} // namespace Engine
