// The grass shader: patches (camera-facing tufts from seven-float records), blades (tapered
// blades from nine-float records), shells (a terrain grid drawn once a shell, the shell index
// as a one-float record) and fur (one mesh a shell, the index as a material value). Wind bends
// the tips; with _GRASS_INTERACTIVE the interaction area's texture flattens grass where the
// sled has been.
#include "engine/render/ShaderSources.h"

namespace Engine::ShaderSources {
namespace {

// Defines choose the layout: GRASS_SHELL, GRASS_FUR, GRASS_BLADE, or tufts when none is set.
// Shells and fur rise along the normal by (index + 1) / _ShellCount of _ShellHeight, so with 8
// shells index 3 sits at half height and index 7 at full height. Blades and tufts shrink over the
// last fifth of _MaxDistance: with 100 they are full size up to 80, half size at 90 and gone at
// 100. Wind grows with the square of the height, so a blade's root stays put. Fully pressed grass
// keeps 15% of a shell's lift or 20% of a blade's height.
const char* const GrassVertexSource = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
#if !defined(GRASS_FUR)
layout(location = 4) in vec4 a_Instance0;
layout(location = 5) in vec4 a_Instance1;
layout(location = 6) in vec4 a_Instance2;
#endif
uniform mat4 u_Model;
uniform mat4 u_ViewProjection;
uniform vec3 u_CameraPosition;
uniform float _MaxDistance;
uniform vec4 _WindParams;   // direction x, z, speed, strength
uniform float _Time;
uniform float _ShellCount;
uniform float _ShellHeight;
uniform float _ShellIndex;
#ifdef _GRASS_INTERACTIVE
uniform sampler2D _GlobalEffectRT;
uniform vec4 _Position;
uniform float _OrthographicCamSize;
uniform float _HasRT;
#endif
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_Uv;
out vec4 v_Grass;  // height along the grass 0..1, random, layer-2 blend, shell fraction

vec2 Wind(vec3 root, float along) {
  float phase = _Time * _WindParams.z + dot(root.xz, vec2(0.11, 0.07));
  float sway = sin(phase) * 0.7 + sin(phase * 2.3 + 1.7) * 0.3;
  return _WindParams.xy * (sway * _WindParams.w * along * along);
}

// 1 where the sled has pressed the grass down, 0 elsewhere.
float Pressed(vec3 root) {
#ifdef _GRASS_INTERACTIVE
  if (_HasRT < 0.5 || _OrthographicCamSize <= 0.0) return 0.0;
  vec2 uv = (root.xz - _Position.xz) / (2.0 * _OrthographicCamSize) + 0.5;
  if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 0.0;
  return clamp(texture(_GlobalEffectRT, uv).r, 0.0, 1.0);
#else
  return 0.0;
#endif
}

void main() {
  vec3 world;
  vec3 normal = vec3(0.0, 1.0, 0.0);
  float along = a_Position.y;
  float random = 0.5;
  float blend = 0.0;
  float shell = 0.0;
#if defined(GRASS_SHELL) || defined(GRASS_FUR)
#ifdef GRASS_SHELL
  float index = a_Instance0.x;
#else
  float index = _ShellIndex;
#endif
  shell = (index + 1.0) / max(_ShellCount, 1.0);
  vec3 root = (u_Model * vec4(a_Position, 1.0)).xyz;
  normal = normalize(mat3(u_Model) * a_Normal);
  along = shell;
  float lift = shell * _ShellHeight * (1.0 - 0.85 * Pressed(root));
  world = root + normal * lift;
  world.xz += Wind(root, shell);
  v_Uv = a_Uv;
#else
#ifdef GRASS_BLADE
  vec3 root = a_Instance0.xyz;
  float facing = a_Instance0.w;
  float height = a_Instance1.x, width = a_Instance1.y;
  random = a_Instance1.z;
  blend = a_Instance2.x;
  vec3 right = vec3(cos(facing), 0.0, sin(facing));
#else
  vec3 root = a_Instance0.xyz;
  float height = a_Instance0.w, width = a_Instance1.x;
  random = a_Instance1.y;
  blend = a_Instance1.z;
  // Tufts turn to the camera about the vertical, with a little tilt of their own.
  vec3 toCamera = u_CameraPosition - root;
  toCamera.y = 0.0;
  vec3 right = length(toCamera) > 1e-3 ? normalize(vec3(toCamera.z, 0.0, -toCamera.x)) : vec3(1.0, 0.0, 0.0);
#endif
  float distance = length(u_CameraPosition - root);
  float fade = 1.0 - smoothstep(_MaxDistance * 0.8, _MaxDistance, distance);
  float pressed = Pressed(root);
  float h = height * fade * (1.0 - 0.8 * pressed);
  world = root + right * (a_Position.x * width * fade) + vec3(0.0, a_Position.y * h, 0.0);
  // Pressed grass lies over towards the way the sled went; the wind moves the rest.
  world.xz += Wind(root, a_Position.y) * (1.0 - pressed) + right.zx * (pressed * a_Position.y * height * 0.6);
  normal = normalize(vec3(0.0, 1.0, 0.0) + right * a_Position.x * 0.6);
  v_Uv = a_Uv;
#endif
  v_WorldPos = world;
  v_Normal = normal;
  v_Grass = vec4(along, random, blend, shell);
  gl_Position = u_ViewProjection * vec4(world, 1.0);
}
)";

// Cuts out strands by discarding fragments, then shades the rest. For shells and fur, Hash gives
// each UV cell a fixed number that must reach the shell fraction in v_Grass.w: with 10 shells, a
// cell at 0.65 survives through index 5 (0.6) and is gone from index 6 (0.7), which makes strands
// of different lengths. A tuft quad is split into five columns, each a pointed blade: where tall
// is 0.8, it is filled up to 0.8 at its centre and 0.4 halfway to its edge. Blade geometry is not
// cut. Surfaces turned from the light still get 0.45 of it.
const char* const GrassFragmentSource = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Grass;
uniform vec4 _Color;
uniform vec4 _TipColor;
uniform vec4 _Layer2Color;
uniform float _ShellDensity;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_CameraPosition;
out vec4 o_Color;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

void main() {
#if defined(GRASS_SHELL) || defined(GRASS_FUR)
  // Each shell keeps the strands tall enough to reach it.
  vec2 cell = floor(v_Uv * max(_ShellDensity, 1.0));
  float strand = Hash(cell);
  if (strand < v_Grass.w) discard;
#elif !defined(GRASS_BLADE)
  // A tuft of five blades cut out of the quad.
  float blades = 5.0;
  float k = floor(v_Uv.x * blades);
  float f = fract(v_Uv.x * blades) * 2.0 - 1.0;
  float tall = 0.55 + 0.45 * Hash(vec2(k, v_Grass.y * 17.0));
  if (v_Uv.y > tall * (1.0 - abs(f))) discard;
#endif
  vec3 base = mix(_Color.rgb, _Layer2Color.rgb, v_Grass.z);
  vec3 c = mix(base * 0.55, mix(base, _TipColor.rgb, 0.35), v_Grass.x) * (0.85 + 0.3 * v_Grass.y);
  vec3 n = normalize(v_Normal);
  float diffuse = 0.45 + 0.55 * max(dot(n, -u_LightDirection), 0.0);
  c *= u_Ambient + u_LightColor * diffuse;
  o_Color = vec4(ApplyFog(c, length(v_WorldPos - u_CameraPosition)), 1.0);
}
)";

} // namespace

// Both functions return string literals, which last for the whole program and must not be freed.
// Change the two sources together: the v_ variables need matching types in both, or the program
// will not link. Both stages also need the same GRASS_ define, since a shell's vertices paired
// with a fragment stage compiled without one would be cut into tuft shapes.
const char* GrassVertex() { return GrassVertexSource; }
const char* GrassFragment() { return GrassFragmentSource; }

} // namespace Engine::ShaderSources
