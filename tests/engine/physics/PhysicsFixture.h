/*
 * Gives each test a fresh runtime, world and scene, with helpers to fill them. What Box and Sphere
 * return has a collider but no Rigidbody, so it stays static until Body adds one. Time passes only
 * when a test calls Step.
 */
#pragma once
// A runtime with a physics world and one scene, plus builders for the usual bodies.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>

class PhysicsFixture : public ::testing::Test {
protected:
    // Declared first because the world and the scene are both made from it, and members are
    // initialised in the order of declaration.
    Engine::Runtime runtime;
    Engine::PhysicsWorld& world = Engine::InstallPhysics(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("physics");

    Engine::GameObject& Box(const std::string& name, const Engine::Vector3& position, const Engine::Vector3& size,
                            const Engine::Quaternion& rotation = {1, 0, 0, 0}, int layer = 0) {
        Engine::GameObject& o = scene.CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPositionAndRotation(position, rotation);
        // The size is the full extent: a box of height 1 at the origin has its top at 0.5.
        o.AddComponent<Engine::BoxCollider>().SetSize(size);
        return o;
    }
    Engine::GameObject& Sphere(const std::string& name, const Engine::Vector3& position, float radius, int layer = 0,
                               bool trigger = false) {
        Engine::GameObject& o = scene.CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        auto& c = o.AddComponent<Engine::SphereCollider>();
        c.SetRadius(radius);
        c.SetTrigger(trigger);
        return o;
    }
    static Engine::Rigidbody& Body(Engine::GameObject& o, float mass = 1) {
        auto& b = o.AddComponent<Engine::Rigidbody>();
        b.SetMass(mass);
        return b;
    }
    void Step(int steps = 1) {
        // Each frame advances 0.02 s, so Step(50) is one second.
        for (int i = 0; i < steps; ++i) runtime.Frame(0.02);
    }
};
