/*
 * Teaches the scene loader to build splines and their followers from JSON. Plain fields are
 * applied while a component is being read, but a follower finds its spline in a callback after the
 * load, when the object named by its path can be looked up.
 */
#include "engine/spline/SplineRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"

#include <nlohmann/json.hpp>

namespace Engine {

void RegisterSplineComponents(ComponentRegistry& registry) {
    registry.Register<Spline>("Spline", [](Spline& s, const nlohmann::json& j, SceneReadContext&) {
        s.SetClosed(Fields::Bool(j, "closed", false));
        std::vector<SplinePoint> points;
        // Anything but an array counts as no points, and the spline ends up empty.
        if (auto it = j.find("points"); it != j.end() && it->is_array())
            for (const auto& p : *it) {
                SplinePoint point;
                point.position = Fields::Vec3(p, "position", point.position);
                point.normal = Fields::Vec3(p, "normal", point.normal);
                point.size = Fields::Float(p, "size", point.size);
                point.color = Fields::ColorValue(p, "color", point.color);
                points.push_back(point);
            }
        s.SetPoints(std::move(points));
    });
    registry.Register<SplineFollower>("SplineFollower", [](SplineFollower& f, const nlohmann::json& j, SceneReadContext& ctx) {
        f.SetFollowSpeed(Fields::Float(j, "followSpeed", f.FollowSpeed()));
        f.SetFaceDirection(Fields::Bool(j, "faceDirection", f.FaceDirection()));
        const std::string method = Fields::String(j, "updateMethod", "Update");
        // An unknown method name falls back to Update.
        f.SetUpdateMethod(method == "FixedUpdate"  ? SplineUpdateMethod::FixedUpdate
                          : method == "LateUpdate" ? SplineUpdateMethod::LateUpdate
                                                   : SplineUpdateMethod::Update);
        const double percent = Fields::Float(j, "percent", 0);
        const std::string path = Fields::String(j, "spline");
        // The path and percent are copied because these locals are gone when the callback runs.
        ctx.AfterLoad([&f, &ctx, path, percent] {
            GameObject* o = path.empty() ? nullptr : ctx.FindObject(path);
            Spline* spline = o ? o->GetComponent<Spline>() : nullptr;
            if (!spline) Log::Warning("[SceneFile] SplineFollower on '{}': no Spline at '{}'", f.GetGameObject().Name(), path);
            f.SetSpline(spline);
            // The spline has to be set first: SetPercent wraps or clamps by whether it is closed,
            // and places the object at once.
            f.SetPercent(percent);
        });
    });
}

} // namespace Engine
