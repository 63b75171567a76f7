/*
 * Holds the GLSL of the built-in shaders as text and hands out the vertex or fragment half for a
 * shader kind. Fog helpers are macros of string literals, glued in front of the bodies by the
 * compiler so that they are declared before main uses them. Symbols such as INSTANCED, SKINNED or
 * NO_MAIN_TEX select variants of one text. VERTEX_FOG and UI_OCCLUDED add a value passed between
 * the halves, so both halves must be built with the same choice. The halves are tied together by
 * the names of their v_ variables, which have to be changed on both sides.
 */
#include "engine/render/ShaderSources.h"

#include <string>

namespace Engine::ShaderSources {
namespace {

// Shared by every fragment shader that fogs. FOG_MODE (0 off, 1 linear, 2 exp, 3 exp²) is the
// frame's fog as the program was built for it: a software rasterizer runs every branch of a
// uniform choice, so the modes not in use would cost two exponentials a pixel.
#define BRINDLE_FOG                                                                                                              \
    "uniform vec4 u_FogColor;\n"                                                                                                 \
    "uniform vec3 u_FogParams;\n" /* density, start, end */                                                                      \
    "#ifndef FOG_MODE\n#define FOG_MODE 0\n#endif\n"                                                                             \
    "float FogFactor(float d) {\n"                                                                                               \
    "#if FOG_MODE == 1\n"                                                                                                        \
    "  return clamp((u_FogParams.z - d) / max(u_FogParams.z - u_FogParams.y, 1e-4), 0.0, 1.0);\n"                                \
    "#elif FOG_MODE == 2\n"                                                                                                      \
    "  return exp(-u_FogParams.x * d);\n"                                                                                        \
    "#elif FOG_MODE == 3\n"                                                                                                      \
    "  float k = u_FogParams.x * d; return exp(-k * k);\n"                                                                       \
    "#else\n"                                                                                                                    \
    "  return 1.0;\n"                                                                                                            \
    "#endif\n"                                                                                                                   \
    "}\n"                                                                                                                        \
    "#if FOG_MODE == 0\n"                                                                                                        \
    "vec3 ApplyFog(vec3 c, float d) { return c; }\n"                                                                             \
    "#else\n"                                                                                                                    \
    "vec3 ApplyFog(vec3 c, float d) { return mix(u_FogColor.rgb, c, FogFactor(d)); }\n"                                          \
    "#endif\n"

// Where the surfaces are small beside their distance (terrain cells, props) the fog is worked
// out at the vertices, VERTEX_FOG: it changes too slowly across a triangle to tell apart.
#define BRINDLE_SURFACE_FOG                                                                                                      \
    "#ifdef VERTEX_FOG\n"                                                                                                        \
    "in float v_Fog;\n"                                                                                                          \
    "vec3 SurfaceFog(vec3 c, vec3 p) { return mix(u_FogColor.rgb, c, v_Fog); }\n"                                                \
    "#else\n"                                                                                                                    \
    "vec3 SurfaceFog(vec3 c, vec3 p) { return ApplyFog(c, length(p - u_CameraPosition)); }\n"                                    \
    "#endif\n"

// The fog text as a pointer, for Fragment to join at run time with grass text that comes from a
// function and so cannot be glued as a literal. Its formulas repeat FogSettings::Factor, down to
// the 1e-4 floor, and its numbers 1 to 3 are those of FogMode, so a change belongs in both. In
// mode 3, density 0.01 at distance 100 gives k = 1 and leaves about 0.37 of the surface colour.
const char* const FogSource = BRINDLE_FOG;

// A vertex passes through the bones, then the instance matrix, then u_Model, then the
// view-projection. The four instance attributes are the columns of one matrix. Bone indices must
// stay within 0 to 31, and the weights must add up to 1, since they are not normalised here and
// the world position would be scaled by their sum. Normals may change length on the way, so the
// lit fragment shaders normalise them. With VERTEX_FOG but fog mode 0, v_Fog is 1 and the colour
// stays as it is.
const char* const MeshVertex = BRINDLE_FOG R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
#ifdef INSTANCED
layout(location = 4) in vec4 a_Instance0;
layout(location = 5) in vec4 a_Instance1;
layout(location = 6) in vec4 a_Instance2;
layout(location = 7) in vec4 a_Instance3;
layout(location = 8) in vec4 a_InstanceColor;
#endif
#ifdef SKINNED
layout(location = 9) in vec4 a_BoneIndices;
layout(location = 10) in vec4 a_BoneWeights;
uniform mat4 u_Bones[32];
#endif
uniform mat4 u_Model;
uniform mat4 u_ViewProjection;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_Uv;
out vec4 v_Color;
#ifdef VERTEX_FOG
uniform vec3 u_CameraPosition;
out float v_Fog;
#endif
void main() {
  mat4 model = u_Model;
  vec4 color = a_Color;
#ifdef INSTANCED
  model = u_Model * mat4(a_Instance0, a_Instance1, a_Instance2, a_Instance3);
  color *= a_InstanceColor;
#endif
  vec4 local = vec4(a_Position, 1.0);
  vec3 normal = a_Normal;
#ifdef SKINNED
  mat4 skin = a_BoneWeights.x * u_Bones[int(a_BoneIndices.x)] + a_BoneWeights.y * u_Bones[int(a_BoneIndices.y)]
            + a_BoneWeights.z * u_Bones[int(a_BoneIndices.z)] + a_BoneWeights.w * u_Bones[int(a_BoneIndices.w)];
  local = skin * local;
  normal = mat3(skin) * normal;
#endif
  vec4 world = model * local;
  v_WorldPos = world.xyz;
  v_Normal = mat3(model) * normal;
  v_Uv = a_Uv;
  v_Color = color;
#ifdef VERTEX_FOG
  v_Fog = FogFactor(length(world.xyz - u_CameraPosition));
#endif
  gl_Position = u_ViewProjection * world;
}
)";

// The camera position is declared between the two fog texts because SurfaceFog reads it. The light
// direction points from the light towards the surface and must have unit length: direction (0, -1,
// 0) on an upward normal gives a diffuse of 1, on a vertical wall 0, which leaves the ambient part
// alone. Normals are turned round on back faces, so both sides of a thin surface are lit. Alpha is
// affected by neither light nor fog.
const char* const LitFragment = BRINDLE_FOG R"(
uniform vec3 u_CameraPosition;
)" BRINDLE_SURFACE_FOG R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
out vec4 o_Color;
void main() {
#ifdef NO_MAIN_TEX
  vec4 base = _Color * v_Color;
#else
  vec4 base = texture(_MainTex, v_Uv) * _Color * v_Color;
#endif
  vec3 n = normalize(v_Normal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, -u_LightDirection), 0.0);
  vec3 c = base.rgb * (u_Ambient + u_LightColor * diffuse);
  o_Color = vec4(SurfaceFog(c, v_WorldPos), base.a);
}
)";

// Fog is worked out for each pixel here even when the vertex half was built with VERTEX_FOG, as
// this text never reads v_Fog. NO_FOG leaves it out altogether, whatever mode the frame has.
const char* const UnlitFragment = BRINDLE_FOG R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 u_CameraPosition;
out vec4 o_Color;
void main() {
#ifdef NO_MAIN_TEX
  vec4 base = _Color * v_Color;
#else
  vec4 base = texture(_MainTex, v_Uv) * _Color * v_Color;
#endif
#ifdef NO_FOG
  o_Color = base;
#else
  o_Color = vec4(ApplyFog(base.rgb, length(v_WorldPos - u_CameraPosition)), base.a);
#endif
}
)";

const char* const TerrainFragment = BRINDLE_FOG R"(
uniform vec3 u_CameraPosition;
)" BRINDLE_SURFACE_FOG R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D _LayerControl;
uniform sampler2D _Layer0Tex;
uniform sampler2D _Layer1Tex;
uniform sampler2D _Layer2Tex;
uniform sampler2D _Layer3Tex;
uniform vec4 _Layer0Color;
uniform vec4 _Layer1Color;
uniform vec4 _Layer2Color;
uniform vec4 _Layer3Color;
uniform float _Layer0Tiling;
uniform float _Layer1Tiling;
uniform float _Layer2Tiling;
uniform float _Layer3Tiling;
uniform vec4 _Color;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
out vec4 o_Color;
void main() {
  vec4 w = texture(_LayerControl, v_Uv);
  float total = max(w.r + w.g + w.b + w.a, 1e-3);
  vec2 p = v_WorldPos.xz;
#ifdef TERRAIN_UNTEXTURED
  // Layers of plain colour: what white textures would give, without four samples a pixel.
  vec3 base = (w.r * _Layer0Color.rgb + w.g * _Layer1Color.rgb + w.b * _Layer2Color.rgb + w.a * _Layer3Color.rgb) / total;
#else
  vec3 base = (w.r * (texture(_Layer0Tex, p * _Layer0Tiling) * _Layer0Color).rgb +
               w.g * (texture(_Layer1Tex, p * _Layer1Tiling) * _Layer1Color).rgb +
               w.b * (texture(_Layer2Tex, p * _Layer2Tiling) * _Layer2Color).rgb +
               w.a * (texture(_Layer3Tex, p * _Layer3Tiling) * _Layer3Color).rgb) / total;
#endif
  base *= _Color.rgb * v_Color.rgb;
  float diffuse = max(dot(normalize(v_Normal), -u_LightDirection), 0.0);
  vec3 c = base * (u_Ambient + u_LightColor * diffuse);
  o_Color = vec4(SurfaceFog(c, v_WorldPos), 1.0);
}
)";

// Positions arrive in world space, so there is no model matrix. Attribute locations are those of
// the mesh shader, with 1 left free because particles have no normal.
const char* const ParticleVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ViewProjection;
out vec3 v_WorldPos;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
  v_WorldPos = a_Position;
  v_Uv = a_Uv;
  v_Color = a_Color;
  gl_Position = u_ViewProjection * vec4(a_Position, 1.0);
}
)";

// The distance r is 0 in the middle of the sprite, 1 at the middle of an edge and about 1.41 in a
// corner. Alpha is untouched up to 0.5, halved at 0.75 and zero from 1 on, so the corners vanish
// even with a texture. This relies on uv running from 0 to 1 over each particle.
const char* const ParticleFragment = BRINDLE_FOG R"(
in vec3 v_WorldPos;
in vec2 v_Uv;
in vec4 v_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 u_CameraPosition;
out vec4 o_Color;
void main() {
  // A soft round sprite without a texture asset.
  float r = length(v_Uv * 2.0 - 1.0);
#ifdef NO_MAIN_TEX
  vec4 c = _Color * v_Color;
#else
  vec4 c = texture(_MainTex, v_Uv) * _Color * v_Color;
#endif
  c.a *= 1.0 - smoothstep(0.5, 1.0, r);
  o_Color = vec4(ApplyFog(c.rgb, length(v_WorldPos - u_CameraPosition)), c.a);
}
)";

// Turns pixels counted from the top-left corner into clip space, where y points up, hence the
// flipped sign: on an 800 by 600 screen, (400, 150) becomes (0, 0.5). The z of the position is
// ignored, so depth cannot order UI batches.
const char* const UiVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
uniform vec2 u_ScreenSize;
out vec2 v_Uv;
out vec4 v_Color;
#ifdef UI_OCCLUDED
layout(location = 4) in vec2 a_Occluder;
out vec2 v_Occluder;
#endif
void main() {
  v_Uv = a_Uv;
  v_Color = a_Color;
#ifdef UI_OCCLUDED
  v_Occluder = a_Occluder;
#endif
  gl_Position = vec4(a_Position.x / u_ScreenSize.x * 2.0 - 1.0, 1.0 - a_Position.y / u_ScreenSize.y * 2.0, 0.0, 1.0);
}
)";

// Most batches have no occluder: their shader is one sample times the colour, without the
// occluder's test and second texture a pixel.
const char* const UiFragment = R"(
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D _MainTex;
out vec4 o_Color;
#ifdef UI_OCCLUDED
in vec2 v_Occluder;
uniform sampler2D u_OccluderTex;
uniform vec4 u_OccluderUv;
#endif
void main() {
  o_Color = texture(_MainTex, v_Uv) * v_Color;
#ifdef UI_OCCLUDED
  // Hidden where the occluder is opaque, inside its square only.
  if (all(greaterThanEqual(v_Occluder, vec2(0.0))) && all(lessThanEqual(v_Occluder, vec2(1.0))))
    o_Color.a *= 1.0 - texture(u_OccluderTex, mix(u_OccluderUv.xy, u_OccluderUv.zw, v_Occluder)).a;
#endif
}
)";

} // namespace

// Lit, instanced, unlit and terrain kinds share the mesh text through the default; instancing is
// switched on by a symbol, not by a text of its own. A new kind with other attributes needs its
// own case, or it silently gets the mesh layout.
const char* Vertex(ShaderKind kind) {
    switch (kind) {
    case ShaderKind::Particles: return ParticleVertex;
    case ShaderKind::Ui: return UiVertex;
    case ShaderKind::Grass: return GrassVertex();
    default: return MeshVertex;
    }
}

const char* Fragment(ShaderKind kind) {
    switch (kind) {
    case ShaderKind::Lit:
    case ShaderKind::Instanced: return LitFragment;
    case ShaderKind::Unlit: return UnlitFragment;
    case ShaderKind::Terrain: return TerrainFragment;
    case ShaderKind::Particles: return ParticleFragment;
    case ShaderKind::Ui: return UiFragment;
    case ShaderKind::Grass: {
        // Static, so the returned pointer stays valid after the call. The text is joined once, on
        // the first request, with the fog helper in front because the grass half calls it without
        // defining it.
        static const std::string grass = std::string(FogSource) + GrassFragment();
        return grass.c_str();
    }
    }
    // Reached only by a value without a case above. The lit text fits the mesh vertex text that
    // Vertex falls back to, so the two halves still match.
    return LitFragment;
}

} // namespace Engine::ShaderSources
