/*
 * Owns the GL objects and draws prepared frames with them. Submit makes the main frame buffer
 * ready, uploads the billboards, sends the passes through DrawPass and lays the UI on top;
 * BlitToWindow then copies the picture to the window unless drawing is direct. Programs, meshes,
 * textures and instance buffers are created on first use and refreshed when a version number
 * differs, and Sweep, run from EndFrame, drops stale entries. With the still layer on, held opaque
 * draws are kept in a second frame buffer that is copied in before the rest is drawn. These calls
 * need the GL context to be current.
 */
#include "engine/render/detail/GlDevice.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderSources.h"

#include <algorithm>
#include <cctype>

namespace Engine::RenderDetail {
namespace {

constexpr int MeshFloats = 12;  // position 3, normal 3, uv 2, colour 4

// Position, normal, uv and colour of the bound vertex buffer, in attribute slots 0 to 3.
void BindMeshAttributes() {
    // The stride is 48 bytes and the slots start at bytes 0, 12, 24 and 32. The pointers are
    // recorded in the bound vertex array together with the buffer bound at this moment, so both
    // must be bound beforehand.
    const GLsizei stride = MeshFloats * sizeof(float);
    const GLint sizes[4] = {3, 3, 2, 4};
    std::size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<std::size_t>(sizes[a]) * sizeof(float);
    }
}

// The test for n > 0 is needed because 0 would pass the bit test. For 8, 8 & 7 is 0; for 6, 6 & 5
// is 4.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Sets GL's row alignment for one upload and puts back the default of 4.
struct UnpackAlignment {
    // Remembers whether it changed anything, so the usual alignment of 4 costs no GL calls. The
    // object has to live until the upload is done.
    explicit UnpackAlignment(GLint alignment) : changed(alignment != 4) {
        if (changed) glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    ~UnpackAlignment() {
        if (changed) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    UnpackAlignment(const UnpackAlignment&) = delete;
    UnpackAlignment& operator=(const UnpackAlignment&) = delete;
    bool changed;
};

// A render buffer of the given format, attached to the bound frame buffer.
GLuint AttachRenderbuffer(GLenum attachment, GLenum format, int width, int height) {
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
    return buffer;
}

// Clears GL's error flags; true when one was set. Bounded: a lost context reports for ever.
bool DrainErrors() {
    bool any = false;
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) any = true;
    return any;
}

} // namespace

std::vector<std::uint8_t> HalveRgba8(const std::vector<std::uint8_t>& pixels, int width, int height) {
    // An odd edge loses its last row or column: width 5 gives 2 texels, read from columns 0 to 3.
    // An edge of 1 stays 1, and its step of 0 makes both samples the same texel.
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    const int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    auto at = [&](int x, int y, int k) -> int { return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + k]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int x0 = x * (1 + dx), y0 = y * (1 + dy);
            for (int k = 0; k < 4; ++k) {
                // Averages in pairs, rounding up at each step. For 10 and 11 over 20 and 21 the
                // rows give 11 and 21, and the result is 16. With one row, top and bottom are
                // equal and the value passes through unchanged.
                const int top = (at(x0, y0, k) + at(x0 + dx, y0, k) + 1) >> 1;
                const int bottom = (at(x0, y0 + dy, k) + at(x0 + dx, y0 + dy, k) + 1) >> 1;
                out[(static_cast<std::size_t>(y) * w + x) * 4 + k] = static_cast<std::uint8_t>((top + bottom + 1) >> 1);
            }
        }
    return out;
}

void GlDevice::Create(bool isGles) {
    gles = isGles;
    // One white texel stands in wherever a sampler has no texture, so multiplying by it changes
    // nothing.
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &dynamicVao);
    glGenBuffers(1, &dynamicVbo);
    glBindVertexArray(dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
    const GLsizei stride = BillboardFloats * sizeof(float);
    // Slot 1 is the normal in the mesh layout; billboards have none, so it stays off and uv and
    // colour keep slots 2 and 3.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    // dynamicVbo is still bound, so this vertex array records the same buffer with the wider UI
    // layout. UploadDynamic replaces the buffer's storage but keeps its name, which leaves both
    // vertex arrays valid.
    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    const GLsizei uiStride = UiFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, uiStride, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(5 * sizeof(float)));
    glEnableVertexAttribArray(4);
    // The occluder coordinates follow 3 + 2 + 4 floats, at byte 36 of a 44-byte vertex.
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(9 * sizeof(float)));
    glBindVertexArray(0);
}

// The GL names are deleted before the maps are cleared, because the entries do not free them on
// their own here.
void GlDevice::DestroyAll() {
    for (auto& [key, p] : programs) glDeleteProgram(p.id);
    for (auto& [key, m] : meshes) DeleteMesh(m);
    for (auto& [key, t] : textures) DeleteTexture(t);
    for (auto& [key, b] : instanceBuffers) glDeleteBuffers(1, &b.vbo);
    for (auto& [key, v] : instancedVaos) glDeleteVertexArrays(1, &v.vao);
    programs.clear();
    meshes.clear();
    textures.clear();
    instanceBuffers.clear();
    instancedVaos.clear();
    glDeleteTextures(1, &white);
    glDeleteVertexArrays(1, &dynamicVao);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &dynamicVbo);
    DeleteMain();
    DeleteLayer();
}

void GlDevice::DeleteMesh(const GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    // A skin buffer exists only once GetMesh has uploaded the mesh as skinned.
    if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
}

void GlDevice::DeleteTexture(const GpuTexture& t) {
    glDeleteTextures(1, &t.texture);
    // The frame buffer and depth buffer exist only for textures that were render targets.
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
}

void GlDevice::DeleteMain() {
    if (mainFbo) glDeleteFramebuffers(1, &mainFbo);
    if (mainColor) glDeleteRenderbuffers(1, &mainColor);
    if (mainDepth) glDeleteRenderbuffers(1, &mainDepth);
    // Zero names the window's own frame buffer, which is what direct drawing relies on. Clearing
    // mainReady makes the next EnsureMain start over.
    mainFbo = mainColor = mainDepth = 0;
    mainReady = false;
}

// Both sets of buffers go on a switch: the main one because direct drawing has none of its own,
// the layer because its depth format was matched to the old destination.
void GlDevice::SetDirect(bool on) {
    if (on == direct) return;
    direct = on;
    DeleteMain();
    DeleteLayer();
}

// Turning it on sets a flag; the buffers are made later, in Submit. A failed setup or copy clears
// the flag too, so calling this again with true allows another attempt.
void GlDevice::SetStillLayer(bool on) {
    layerOn = on;
    if (!on) DeleteLayer();
}

void GlDevice::DeleteLayer() {
    if (layerFbo) glDeleteFramebuffers(1, &layerFbo);
    if (layerColor) glDeleteRenderbuffers(1, &layerColor);
    if (layerDepth) glDeleteRenderbuffers(1, &layerDepth);
    layerFbo = layerColor = layerDepth = 0;
    layerWidth = layerHeight = 0;
    // The layer's bookkeeping goes with its buffers, as the picture it describes no longer exists.
    layer.Forget();
}

// The still layer's colour and depth, in the formats of the frame buffer it is copied into
// (a depth copy needs the same depth and stencil format on both sides).
bool GlDevice::EnsureLayer(int width, int height) {
    if (layerFbo && layerWidth == width && layerHeight == height) return true;
    DeleteLayer();
    // The format EnsureMain gives the main depth buffer. The two must change together or the depth
    // copy fails.
    GLenum depthFormat = GL_DEPTH_COMPONENT24;
    if (direct) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Clears errors left by earlier calls, so that the drain after the queries reports on the
        // queries alone.
        DrainErrors();
        GLint samples = 0, depthBits = 0, stencilBits = 0, depthType = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
        if (depthBits > 0) {
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &depthType);
            // Asking a missing attachment its size is an error: ask whether it is there first.
            GLint stencilType = GL_NONE;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                  &stencilType);
            if (stencilType != GL_NONE)
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                                      &stencilBits);
        }
        const bool unknown = DrainErrors();
        // Zero stands for no match. A window with 24 depth and 8 stencil bits gets
        // GL_DEPTH24_STENCIL8; one with no depth buffer matches nothing and is refused below.
        depthFormat = 0;
        if (stencilBits == 8 && depthBits == 24) depthFormat = GL_DEPTH24_STENCIL8;
        else if (stencilBits == 8 && depthBits == 32 && depthType == GL_FLOAT) depthFormat = GL_DEPTH32F_STENCIL8;
        else if (stencilBits == 0 && depthBits == 24) depthFormat = GL_DEPTH_COMPONENT24;
        else if (stencilBits == 0 && depthBits == 16) depthFormat = GL_DEPTH_COMPONENT16;
        else if (stencilBits == 0 && depthBits == 32)
            depthFormat = depthType == GL_FLOAT ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT32;
        // OpenGL ES 3.0 has no 32-bit integer depth format, and a multisampled window is turned
        // down as well. Clearing layerOn keeps later frames from repeating the queries and the log
        // line.
        if (unknown || samples > 0 || depthFormat == 0 || (gles && depthFormat == GL_DEPTH_COMPONENT32)) {
            Log::Info(
                "[Render] Every frame is drawn whole: the window's depth buffer ({} bits, stencil {}, {} samples) cannot take a copy",
                depthBits, stencilBits, samples);
            layerOn = false;
            return false;
        }
    }
    glGenFramebuffers(1, &layerFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
    layerColor = AttachRenderbuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, width, height);
    // A packed format has to be attached at the combined depth and stencil point.
    const bool stencil = depthFormat == GL_DEPTH24_STENCIL8 || depthFormat == GL_DEPTH32F_STENCIL8;
    layerDepth = AttachRenderbuffer(stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depthFormat, width, height);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Binds the main frame buffer again before a failed layer is deleted, so the deletion does not
    // touch the current binding.
    glBindFramebuffer(GL_FRAMEBUFFER, mainFbo);
    if (!complete) {
        Log::Info("[Render] Every frame is drawn whole: the still layer's frame buffer is incomplete");
        DeleteLayer();
        layerOn = false;
        return false;
    }
    // The size is recorded only on success, since the early return above takes a matching size as
    // proof of a usable layer.
    layerWidth = width;
    layerHeight = height;
    return true;
}

bool GlDevice::CopyLayer(int width, int height) {
    // Old errors are drained first, so one found after the copy belongs to the copy.
    DrainErrors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layerFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mainFbo);
    // A blit that includes depth must use GL_NEAREST. Depth is copied along with colour so that
    // the moving draws are hidden correctly by the held ones.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    const bool copied = !DrainErrors();
    // The blit needed separate read and draw bindings; this sets both back to the main frame
    // buffer for the draws that follow.
    glBindFramebuffer(GL_FRAMEBUFFER, mainFbo);
    if (!copied) {
        Log::Info("[Render] Every frame is drawn whole: the still layer could not be copied");
        DeleteLayer();
        layerOn = false;
    }
    return copied;
}

// Drops GPU copies whose meshes and textures are gone.
void GlDevice::Sweep() {
    std::erase_if(meshes, [](const auto& entry) {
        if (!entry.second.owner.expired()) return false;
        DeleteMesh(entry.second);
        return true;
    });
    std::erase_if(instanceBuffers, [](const auto& entry) {
        if (!entry.second.owner.expired()) return false;
        glDeleteBuffers(1, &entry.second.vbo);
        return true;
    });
    // Must follow the two sweeps above: a vertex array is kept while both its instance buffer and
    // its mesh still have entries. Its key is the pair of their ids.
    std::erase_if(instancedVaos, [&](const auto& entry) {
        if (instanceBuffers.count(entry.first.first) && meshes.count(entry.first.second)) return false;
        glDeleteVertexArrays(1, &entry.second.vao);
        return true;
    });
    std::erase_if(textures, [](const auto& entry) {
        if (!entry.second.owner.expired()) return false;
        DeleteTexture(entry.second);
        return true;
    });
}

// Direct drawing keeps mainFbo at 0, so code that binds it reaches the window. The size is still
// recorded, as ReadFrame uses it.
void GlDevice::EnsureMain(int width, int height) {
    if (mainReady && mainWidth == width && mainHeight == height) return;
    DeleteMain();
    mainWidth = width;
    mainHeight = height;
    mainReady = true;
    if (direct) return;
    glGenFramebuffers(1, &mainFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mainFbo);
    mainColor = AttachRenderbuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, width, height);
    mainDepth = AttachRenderbuffer(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24, width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("[Render] The frame buffer is incomplete");
}

// Returns the shader even when compiling fails. The link then fails as well, and GetProgram
// handles both cases in one place.
GLuint GlDevice::Compile(GLenum stage, const std::string& source, const std::string& name) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error("[Render] Shader {} failed to compile: {}", name, log);
    }
    return shader;
}

// Whether a shader that samples _MainTex would sample a texture: without one it reads white.
static bool SamplesMainTexture(const Material& material, const ShaderValues& globals) {
    switch (material.Shader()) {
    case ShaderKind::Lit:
    case ShaderKind::Unlit:
    case ShaderKind::Instanced:
    case ShaderKind::Particles: break;
    // Other kinds answer true, so GetProgram does not build the untextured variant for them.
    default: return true;
    }
    const ShaderValue* value = nullptr;
    const auto& own = material.Values().All();
    // Looks values up in the order ApplyMaterial does. An entry in the material hides the global
    // one even if its pointer is empty, and then the answer is false.
    if (auto it = own.find("_MainTex"); it != own.end()) value = &it->second;
    else if (auto g = globals.All().find("_MainTex"); g != globals.All().end()) value = &g->second;
    const auto* t = value ? std::get_if<TexturePtr>(value) : nullptr;
    return t && *t;
}

GlDevice::Program* GlDevice::GetProgram(const Material& material) {
    // The interface draws no fog; the rest are built for the frame's fog, and without a
    // texture sample of white where there is no texture.
    const bool fogs = material.Shader() != ShaderKind::Ui;
    // Decided again on each call, so giving a material its first texture moves it to another
    // program. Before Submit has set programGlobals, the sampling variant is chosen.
    const bool textured = !programGlobals || SamplesMainTexture(material, *programGlobals);
    // A member string, reused so that its storage lasts from call to call. The key must name
    // whatever changes the source below, or two different shaders would share one program.
    std::string& key = programKey;
    key = ShaderKindName(material.Shader());
    for (const auto& k : material.Keywords()) key += "|" + k;
    if (fogs) key += "|fog" + std::to_string(fogVariant);
    if (!textured) key += "|untextured";
    auto it = programs.find(key);
    // A known key with id 0 is a program that failed to link. Returning null here avoids compiling
    // it again on each draw.
    if (it != programs.end()) return it->second.id ? &it->second : nullptr;

    // The version directive has to come first in the source, so the defines are appended after it.
    // GLSL ES also has no default float precision in fragment shaders, hence the precision lines.
    std::string header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    if (material.Shader() == ShaderKind::Instanced) header += "#define INSTANCED 1\n";
    if (fogs) header += "#define FOG_MODE " + std::to_string(fogVariant) + "\n";
    const bool small = material.Shader() == ShaderKind::Lit || material.Shader() == ShaderKind::Instanced ||
                       material.Shader() == ShaderKind::Terrain;
    if (fogVariant != 0 && small) header += "#define VERTEX_FOG 1\n";
    if (!textured) header += "#define NO_MAIN_TEX 1\n";
    for (const auto& k : material.Keywords()) {
        // Keywords become preprocessor names; anything else would break the source.
        if (!k.empty() &&
            std::all_of(k.begin(), k.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
            header += "#define " + k + " 1\n";
    }
    Program program;
    const GLuint vs = Compile(GL_VERTEX_SHADER, header + ShaderSources::Vertex(material.Shader()), key);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header + ShaderSources::Fragment(material.Shader()), key);
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    // Attached shaders are merely marked for deletion and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
        Log::Error("[Render] Shader {} failed to link: {}", key, log);
        glDeleteProgram(program.id);
        // Remembers the failure under this key; callers skip the draw when they get null.
        programs[key] = Program{};
        return nullptr;
    }
    // glUniform1i writes to the program in use, so it must be current before the sampler units are
    // set.
    glUseProgram(program.id);
    GLint count = 0;
    glGetProgramiv(program.id, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        const GLint location = glGetUniformLocation(program.id, name);
        const std::string n = name;
        // The u_ prefix marks values the device sets itself. The remaining uniforms are filled
        // from materials by ApplyMaterial.
        if (n.rfind("u_", 0) == 0) continue;
        Uniform u{n, location, type, -1};
        if (type == GL_SAMPLER_2D) {
            // Samplers are numbered in the order GL reports them, from unit 0. The assignment is
            // stored in the program, so later draws only have to bind textures to those units.
            u.unit = unit++;
            glUniform1i(location, u.unit);
        }
        program.materialUniforms.push_back(u);
    }
    // A uniform the shader lacks, or that was optimised away, gives -1, and GL ignores writes to
    // that location. Callers therefore need no check per shader kind.
    auto loc = [&](const char* n) { return glGetUniformLocation(program.id, n); };
    program.model = loc("u_Model");
    program.viewProjection = loc("u_ViewProjection");
    program.cameraPosition = loc("u_CameraPosition");
    program.lightDirection = loc("u_LightDirection");
    program.lightColor = loc("u_LightColor");
    program.ambient = loc("u_Ambient");
    program.bones = loc("u_Bones[0]");
    program.fogColor = loc("u_FogColor");
    program.fogParams = loc("u_FogParams");
    program.screenSize = loc("u_ScreenSize");
    program.occluderTex = loc("u_OccluderTex");
    program.occluderUv = loc("u_OccluderUv");
    return &(programs[key] = program);
}

GlDevice::GpuMesh* GlDevice::GetMesh(const Mesh& mesh) {
    // Makes an empty entry for an unknown mesh, whose vao of 0 leads to creation below. Later
    // versions reuse the same GL names, so vertex arrays that refer to them stay valid.
    auto& gpu = meshes[mesh.Id()];
    if (gpu.vao && gpu.version == mesh.Version()) return &gpu;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        BindMeshAttributes();
    } else {
        // The index buffer binding is part of the vertex array and returns with it. The
        // GL_ARRAY_BUFFER binding is not, so the vertex buffer has to be bound by hand.
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    std::vector<float> vertices(mesh.VertexCount() * MeshFloats);
    for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
        float* v = &vertices[i * MeshFloats];
        const Vector3 p = mesh.positions[i];
        // Missing attributes get defaults per vertex: normal up, uv zero, default colour. An array
        // shorter than the positions is thus padded rather than read past its end.
        const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
        const Vector2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0);
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color();
        const float values[MeshFloats] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::copy(values, values + MeshFloats, v);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    if (mesh.IsSkinned()) {
        // Bone indices and weights in their own buffer, slots 9 and 10; indices past the
        // palette are clamped so a bad mesh cannot read outside it.
        if (!gpu.skinVbo) glGenBuffers(1, &gpu.skinVbo);
        std::vector<float> skin(mesh.VertexCount() * 8);
        for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
            const Vector4 b = glm::clamp(mesh.boneIndices[i], Vector4(0), Vector4(float(SkinBones::MaxBones - 1)));
            const Vector4 w = mesh.boneWeights[i];
            const float values[8] = {b.x, b.y, b.z, b.w, w.x, w.y, w.z, w.w};
            std::copy(values, values + 8, &skin[i * 8]);
        }
        // Slots 0 to 3 recorded their buffer when they were set up, so binding another one now
        // does not move them.
        glBindBuffer(GL_ARRAY_BUFFER, gpu.skinVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(float)), skin.data(), GL_STATIC_DRAW);
        for (GLuint a = 9; a <= 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                  reinterpret_cast<void*>(static_cast<std::size_t>(a - 9) * 4 * sizeof(float)));
        }
    }
    // Indices past the vertex array would read out of bounds on some drivers: drop the triangle.
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indices.size());
    // Stops at the last whole triangle: 7 indices give two triangles and the last index is
    // ignored.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (mesh.indices[i] >= mesh.VertexCount() || mesh.indices[i + 1] >= mesh.VertexCount() ||
            mesh.indices[i + 2] >= mesh.VertexCount())
            continue;
        indices.insert(indices.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(i),
                       mesh.indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    if (mesh.GetIndexFormat() == IndexFormat::UInt16) {
        std::vector<std::uint16_t> shorts(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * 2), shorts.data(), GL_STATIC_DRAW);
        gpu.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        gpu.indexType = GL_UNSIGNED_INT;
    }
    // Counts the indices kept, not those in the mesh, so draws stay within what was uploaded.
    gpu.indexCount = static_cast<GLsizei>(indices.size());
    gpu.version = mesh.Version();
    return &gpu;
}

// Leaves the texture bound to whichever unit is active, so a caller that cares must select the
// unit first, as BindTexture does.
GlDevice::GpuTexture* GlDevice::GetTexture(const TexturePtr& texture) {
    auto& gpu = textures[texture->Id()];
    gpu.owner = texture;
    const bool sized = gpu.width == texture->Width() && gpu.height == texture->Height();
    if (gpu.texture && gpu.version == texture->Version() && sized) return &gpu;
    const bool coverage = texture->Format() == TextureFormat::Coverage8;
    const std::size_t texel = static_cast<std::size_t>(texture->BytesPerTexel());
    const std::size_t full = static_cast<std::size_t>(texture->Width()) * texture->Height() * texel;
    const GLenum format = coverage ? GL_RED : GL_RGBA;
    // Rows of single bytes need not start on four-byte boundaries.
    UnpackAlignment unpack(coverage && texture->Width() % 4 != 0 ? 1 : 4);
    // A partial update is valid only if the GPU holds the very version the band counts from and
    // the size is unchanged. Mipmapped textures take the full path, since their smaller levels
    // would need new texels too.
    if (gpu.texture && sized && gpu.version == texture->RowsFrom() && !texture->mipmaps && !texture->IsRenderTarget() &&
        texture->Pixels().size() >= full) {
        // Only a band of rows moved: send those alone.
        const int first = texture->RowsFirst(), rows = texture->RowsLast() - first;
        glBindTexture(GL_TEXTURE_2D, gpu.texture);
        if (rows > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, texture->Width(), rows, format, GL_UNSIGNED_BYTE,
                            texture->Pixels().data() + static_cast<std::size_t>(first) * texture->Width() * texel);
        texture->MarkUploaded();
        gpu.version = texture->Version();
        return &gpu;
    }
    if (!gpu.texture) glGenTextures(1, &gpu.texture);
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    const bool linear = texture->filter == TextureFilter::Linear;
    // Render targets get no mip chain even if the flag is set, so their minifying filter must not
    // ask for one.
    const bool mips = texture->mipmaps && !texture->IsRenderTarget();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mips ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (linear ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = texture->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // A texture whose pixels were dropped (or never set) is allocated but left undefined.
    const bool filled = !texture->IsRenderTarget() && texture->Pixels().size() >= full;
    if (coverage) {
        // One byte a texel, read by every shader as white with that alpha.
        const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, texture->Width(), texture->Height(), 0, format, GL_UNSIGNED_BYTE,
                 filled ? texture->Pixels().data() : nullptr);
    if (mips && filled && !coverage && PowerOfTwo(texture->Width()) && PowerOfTwo(texture->Height())) {
        // Halved here rather than by the driver, which on a software rasteriser first compiles
        // a blit shader for it: the texels come out the same.
        std::vector<std::uint8_t> level = texture->Pixels();
        // Goes down to 1 x 1, since a mipmap filter needs the whole chain. An 8 x 2 texture gets
        // levels of 4 x 1, 2 x 1 and 1 x 1.
        for (int i = 1, w = texture->Width(), h = texture->Height(); w > 1 || h > 1; ++i) {
            level = HalveRgba8(level, w, h);
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        }
    } else if (mips) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    // Comes after the mip levels, which are made from the pixels. filled was worked out earlier
    // and stays valid although the pixels may now be gone.
    if (!texture->readable && filled) texture->ReleasePixels();
    if (filled) texture->MarkUploaded();
    if (texture->IsRenderTarget()) {
        if (!gpu.fbo) glGenFramebuffers(1, &gpu.fbo);
        if (!gpu.depth) glGenRenderbuffers(1, &gpu.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, texture->Width(), texture->Height());
        // A target first sampled in the middle of a pass (before any camera drew into it) must
        // not steal that pass's draws: put the pass's frame buffer back.
        GLint drawing = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawing);
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
        // DrawPass may have put off an empty pass before this texture had storage; its clear is
        // carried out now that there is a frame buffer to clear.
        if (gpu.clearPending) {
            // The picture its empty passes made: their clear colour, whole (no scissor).
            const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
            glDisable(GL_SCISSOR_TEST);
            glClearColor(gpu.pendingClear.r, gpu.pendingClear.g, gpu.pendingClear.b, gpu.pendingClear.a);
            glClear(GL_COLOR_BUFFER_BIT);
            if (scissor) glEnable(GL_SCISSOR_TEST);
            gpu.clearPending = false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
    }
    gpu.width = texture->Width();
    gpu.height = texture->Height();
    gpu.version = texture->Version();
    return &gpu;
}

// The vertex array of a mesh drawn from an instance buffer, uploading what is stale.
GLuint GlDevice::GetInstancedVao(const InstanceBuffer& buffer, const GpuMesh& mesh, const Mesh& cpuMesh, const Frame& frame) {
    auto& gpuBuffer = instanceBuffers[buffer.Id()];
    if (!gpuBuffer.vbo) glGenBuffers(1, &gpuBuffer.vbo);
    if (gpuBuffer.version != buffer.Version()) {
        // Uses what Frame::Begin packed for this buffer. The version is recorded only after an
        // upload, so a buffer without packed data stays stale.
        for (const auto& [owner, data] : frame.instanceUploads) {
            if (owner.get() != &buffer) continue;
            glBindBuffer(GL_ARRAY_BUFFER, gpuBuffer.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
            gpuBuffer.version = buffer.Version();
            gpuBuffer.owner = owner;
        }
    }
    // Zero tells the caller to skip the draw, as there is no current data to read.
    if (gpuBuffer.version != buffer.Version()) return 0;
    auto& vao = instancedVaos[{buffer.Id(), cpuMesh.Id()}];
    const int floats = GpuInstanceFloats(buffer);
    // Depends on the record size as well as the mesh: a change in floats alters which slots must
    // be on.
    if (vao.vao && vao.meshVersion == cpuMesh.Version() && vao.floats == floats) return vao.vao;
    if (!vao.vao) glGenVertexArrays(1, &vao.vao);
    glBindVertexArray(vao.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    BindMeshAttributes();
    glBindBuffer(GL_ARRAY_BUFFER, gpuBuffer.vbo);
    // Slots needed, rounded up: 20 floats use five, slots 4 to 8, while 6 floats use two, slots 4
    // and 5. The others are turned off so that a reused vertex array does not read slots left from
    // a larger record.
    const GLuint used = static_cast<GLuint>((floats + 3) / 4);
    for (GLuint a = 4; a <= 8; ++a) {
        if (a - 4 < used) {
            glEnableVertexAttribArray(a);
            // A divisor of 1 advances the slot once per instance instead of once per vertex.
            glVertexAttribDivisor(a, 1);
        } else {
            glDisableVertexAttribArray(a);
        }
    }
    vao.meshVersion = cpuMesh.Version();
    vao.floats = floats;
    return vao.vao;
}

// Points the instance attributes at a run of the buffer (GL 3.3 has no base instance), four
// floats an attribute.
void GlDevice::PointInstances(std::size_t firstInstance, int floats) {
    const GLsizei stride = floats * static_cast<GLsizei>(sizeof(float));
    const std::size_t base = firstInstance * static_cast<std::size_t>(floats) * sizeof(float);
    for (int a = 0; a * 4 < floats; ++a)
        glVertexAttribPointer(4 + static_cast<GLuint>(a), std::min(4, floats - a * 4), GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + static_cast<std::size_t>(a) * 4 * sizeof(float)));
}

void GlDevice::BindTexture(int unit, const TexturePtr& texture) {
    // The unit is chosen before GetTexture, which may bind and upload; the change then lands on
    // this unit and leaves the others alone.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture ? GetTexture(texture)->texture : white);
}

// Writes a default where no value is found, because uniforms persist in a program and the previous
// material's value would otherwise show through. The material's own value goes before the global
// one, and a value of the wrong type counts as unset.
void GlDevice::ApplyMaterial(const Program& program, const Material& material, const ShaderValues& globals) {
    const auto& own = material.Values().All();
    const auto& shared = globals.All();
    for (const auto& u : program.materialUniforms) {
        const ShaderValue* value = nullptr;
        if (auto it = own.find(u.name); it != own.end()) value = &it->second;
        else if (auto g = shared.find(u.name); g != shared.end()) value = &g->second;
        switch (u.type) {
        case GL_SAMPLER_2D: {
            const auto* t = value ? std::get_if<TexturePtr>(value) : nullptr;
            BindTexture(u.unit, t ? *t : nullptr);
            break;
        }
        case GL_FLOAT: {
            const auto* f = value ? std::get_if<float>(value) : nullptr;
            glUniform1f(u.location, f ? *f : 0.0f);
            break;
        }
        // Vectors of two, three and four parts are stored alike as Vector4, and the uniform's type
        // decides how many parts are sent.
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
            const auto* v = value ? std::get_if<Vector4>(value) : nullptr;
            // Colours default to white so an unset tint never blacks a surface out.
            const Vector4 x = v ? *v : Vector4(1);
            if (u.type == GL_FLOAT_VEC2) glUniform2f(u.location, x.x, x.y);
            else if (u.type == GL_FLOAT_VEC3) glUniform3f(u.location, x.x, x.y, x.z);
            else glUniform4f(u.location, x.x, x.y, x.z, x.w);
            break;
        }
        case GL_FLOAT_MAT4: {
            const auto* m = value ? std::get_if<Matrix4>(value) : nullptr;
            const Matrix4 x = m ? *m : Matrix4(1);
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(x));
            break;
        }
        default: break;
        }
    }
}

void GlDevice::UploadDynamic(const float* data, std::size_t floats) {
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
    const std::size_t bytes = floats * sizeof(float);
    // At least doubles when it has to grow: from 1000 bytes a need of 1200 gives 2000, and a need
    // of 5000 gives 5000. It does not shrink.
    if (bytes > dynamicCapacity) dynamicCapacity = std::max(bytes, dynamicCapacity * 2);
    // Fresh storage every time: writing into storage that draws already queued still read
    // makes a software driver finish those draws first.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

bool GlDevice::HasCurrent(const InstanceBuffer& buffer) const {
    // Makes the same version test as GetInstancedVao, but with find, so that asking adds no entry
    // to the map.
    auto it = instanceBuffers.find(buffer.Id());
    return it != instanceBuffers.end() && it->second.version == buffer.Version();
}

void GlDevice::Submit(const Frame& f, const ShaderValues& globals, RenderStats& stats) {
    // Has to come first, as the passes below draw into mainFbo.
    EnsureMain(f.frameWidth, f.frameHeight);
    // Zero means no fog. This and programGlobals feed the program key, so both must be set before
    // the first GetProgram call of the frame.
    fogVariant = f.lighting.fog.enabled ? static_cast<int>(f.lighting.fog.mode) : 0;
    programGlobals = &globals;
    stats.drawCalls = 0;
    stats.triangles = 0;
    stats.instances = 0;
    // Six vertices a particle: 540 floats are 60 vertices, or 10 particles.
    stats.particles = f.billboards.size() / BillboardFloats / 6;
    stats.cameras = static_cast<int>(f.passes.size());
    stats.uiBatches = 0;
    stats.programs = static_cast<int>(programs.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Our view matrix mirrors z, so counter-clockwise faces reach the screen clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // Uploaded once for the whole frame, with the runs of the passes indexing into it. DrawUi
    // reuses the same buffer, which works because the billboards have been drawn by then.
    if (!f.billboards.empty()) UploadDynamic(f.billboards.data(), f.billboards.size());
    // A stamp per pass, so each program is given the pass's camera and lights once.
    int stamp = frameCount * 64;
    // Whether the material's shader samples, from its own values or the global ones, a texture
    // some camera draws into.
    auto live = [&](const Material& material) {
        const Program* program = GetProgram(material);
        if (!program) return false;
        const auto& own = material.Values().All();
        const auto& shared = globals.All();
        for (const auto& u : program->materialUniforms) {
            if (u.type != GL_SAMPLER_2D) continue;
            auto it = own.find(u.name);
            // Reuses the iterator for the second lookup, so the material's own value hides the
            // global one here as well.
            if (it == own.end() && (it = shared.find(u.name)) == shared.end()) continue;
            const auto* t = std::get_if<TexturePtr>(&it->second);
            if (t && *t && (*t)->IsRenderTarget()) return true;
        }
        return false;
    };
    auto use = layerOn ? layer.Plan(f, globals, live) : StillLayer::Use::None;
    if (use != StillLayer::Use::None && !EnsureLayer(f.frameWidth, f.frameHeight)) use = StillLayer::Use::None;
    stats.heldDraws = use == StillLayer::Use::None ? 0 : static_cast<int>(layer.HeldCount());
    for (std::size_t p = 0; p < f.passes.size(); ++p) {
        const Pass& pass = f.passes[p];
        // Passes into a texture, and screen passes after the split, do not involve the layer and
        // are drawn in the ordinary way.
        if (use == StillLayer::Use::None || pass.target || p > layer.SplitPass()) {
            DrawPass(pass, p, PassPart::All, mainFbo, ++stamp, f, globals, stats);
            continue;
        }
        // Held and Rest share one stamp, since they show the same camera: a program used in both
        // gets its camera and lights once.
        ++stamp;
        if (use == StillLayer::Use::Rebuild) DrawPass(pass, p, PassPart::Held, layerFbo, stamp, f, globals, stats);
        // Screen passes before the split draw into the layer on a rebuild and are otherwise
        // skipped; their picture arrives with the copy made at the split pass.
        if (p < layer.SplitPass()) continue;
        if (!CopyLayer(f.frameWidth, f.frameHeight)) {
            // Drawn whole after all: the screen passes so far, then this one.
            use = StillLayer::Use::None;
            stats.heldDraws = 0;
            // Passes into textures are left out, having been drawn already as the loop reached
            // them. New stamps are needed because programs now hold another pass's camera.
            for (std::size_t q = 0; q <= p; ++q)
                if (!f.passes[q].target) DrawPass(f.passes[q], q, PassPart::All, mainFbo, ++stamp, f, globals, stats);
            continue;
        }
        DrawPass(pass, p, PassPart::Rest, mainFbo, stamp, f, globals, stats);
    }

    // The last pass may have drawn into a texture with its own size, so target and viewport are
    // set again for the UI.
    glBindFramebuffer(GL_FRAMEBUFFER, mainFbo);
    glViewport(0, 0, f.frameWidth, f.frameHeight);
    if (f.passes.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!f.ui.empty()) DrawUi(f, globals, stats);
    glBindVertexArray(0);
    // The depth mask also governs clears; leaving it on and blending off gives later code a known
    // state.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    stats.targets = static_cast<int>(
        std::count_if(textures.begin(), textures.end(), [](const auto& t) { return t.second.fbo != 0; }));
}

void GlDevice::DrawPass(const Pass& pass, std::size_t index, PassPart part, GLuint fbo, int stamp, const Frame& f,
                        const ShaderValues& globals, RenderStats& stats) {
    const auto& fog = f.lighting.fog;
    if (pass.target) {
        const bool empty = pass.opaque.empty() && pass.transparent.empty() && pass.billboards.empty();
        // A preview camera whose subject is hidden, into a target nothing has shown yet: its
        // memory waits until something samples the picture (a closed shop's never does).
        if (auto& made = textures[pass.target->Id()]; !made.texture && empty && pass.clearFlags == CameraClear::SolidColor) {
            made.owner = pass.target;
            made.clearPending = true;
            made.pendingClear = pass.clear;
            return;
        }
        auto* gpu = GetTexture(pass.target);
        // A target cleared to the same colour with nothing drawn into it, frame after frame,
        // already holds this pass's picture (a preview camera whose subject is hidden).
        const bool same = empty && gpu->clearedEmpty && pass.clearFlags == CameraClear::SolidColor &&
                          gpu->emptyClear == pass.clear && gpu->emptyVersion == gpu->version;
        // Remembers this pass for the next comparison. A pass that draws something resets the
        // flag, so the following empty one clears again.
        gpu->clearedEmpty = empty && pass.clearFlags == CameraClear::SolidColor;
        gpu->emptyClear = pass.clear;
        gpu->emptyVersion = gpu->version;
        if (same) return;
        glBindFramebuffer(GL_FRAMEBUFFER, gpu->fbo);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    glViewport(0, 0, pass.width, pass.height);
    // Transparent materials turn depth writes off, and glClear obeys that mask; without this line
    // the depth clear could do nothing.
    glDepthMask(GL_TRUE);
    if (part == PassPart::Rest) {
        // Drawn over the still layer's copy, which was cleared as this pass clears.
    } else if (pass.clearFlags == CameraClear::SolidColor) {
        glClearColor(pass.clear.r, pass.clear.g, pass.clear.b, pass.clear.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (pass.clearFlags == CameraClear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const Program* current = nullptr;
    const Material* currentMaterial = nullptr;
    // Sets just what differs from the previous draw, which is why the opaque list is sorted by
    // shader and material. Null means the program could not be built, and the draw is skipped.
    auto use = [&](const Material& material) -> const Program* {
        Program* program = GetProgram(material);
        if (!program) return nullptr;
        if (program != current) {
            glUseProgram(program->id);
            current = program;
            // Uniforms belong to a program, so after a switch the material has to be applied even
            // if it is the same one.
            currentMaterial = nullptr;
        }
        if (program->passStamp != stamp) {
            Program* p = program;
            p->passStamp = stamp;
            glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
            glUniform3f(p->cameraPosition, pass.position.x, pass.position.y, pass.position.z);
            glUniform3f(p->lightDirection, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
            glUniform3f(p->lightColor, f.lightColor.x, f.lightColor.y, f.lightColor.z);
            const auto& a = f.lighting.ambientColor;
            glUniform3f(p->ambient, a.r, a.g, a.b);
            glUniform4f(p->fogColor, fog.color.r, fog.color.g, fog.color.b, fog.color.a);
            glUniform3f(p->fogParams, fog.density, fog.startDistance, fog.endDistance);
        }
        if (&material != currentMaterial) {
            ApplyMaterial(*program, material, globals);
            currentMaterial = &material;
            if (material.doubleSided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            if (material.blend == BlendMode::Opaque) {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            } else {
                glEnable(GL_BLEND);
                // Transparent surfaces are tested against depth but do not write it, so they
                // cannot hide one another.
                glDepthMask(GL_FALSE);
                if (material.blend == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        return program;
    };

    auto draw = [&](const DrawItem& item) {
        const Program* program = use(*item.material);
        if (!program) return;
        glUniformMatrix4fv(program->model, 1, GL_FALSE, glm::value_ptr(item.model));
        // A shader without the bone array has location -1. The palette is one array for the pass,
        // and firstBone marks where this mesh's matrices begin.
        if (item.boneCount > 0 && program->bones >= 0)
            glUniformMatrix4fv(program->bones, static_cast<GLsizei>(item.boneCount), GL_FALSE,
                               glm::value_ptr(pass.bones[item.firstBone]));
        auto* mesh = GetMesh(*item.mesh);
        if (item.kind != DrawKind::Instanced) {
            glBindVertexArray(mesh->vao);
            glDrawElements(GL_TRIANGLES, mesh->indexCount, mesh->indexType, nullptr);
            ++stats.drawCalls;
            stats.triangles += static_cast<std::size_t>(mesh->indexCount / 3);
            return;
        }
        const InstanceBuffer& buffer = *item.buffer;
        const GLuint vao = GetInstancedVao(buffer, *mesh, *item.mesh, f);
        if (!vao) return;
        glBindVertexArray(vao);
        // The buffer binding is not part of the vertex array, and PointInstances records whichever
        // buffer is bound when it runs.
        glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo(buffer));
        const std::size_t count = buffer.Count();
        std::size_t first = 0, instances = count;
        GLsizei indexCount = mesh->indexCount;
        std::size_t firstIndex = 0;
        if (const auto& args = item.args) {
            // Clamps the request to what the buffer holds: with 100 instances, a first of 90 and a
            // count of 50 leave 10. An index count of 0 means the whole mesh.
            first = std::min<std::size_t>(args->firstInstance, count);
            instances = std::min<std::size_t>(args->instanceCount, count - first);
            if (args->indexCount) indexCount = std::min<GLsizei>(static_cast<GLsizei>(args->indexCount), mesh->indexCount);
            firstIndex = std::min<std::size_t>(args->firstIndex, static_cast<std::size_t>(mesh->indexCount));
            // Cuts the count to what follows firstIndex: a mesh of 36 indices started at 30 draws
            // at most 6.
            indexCount = std::min<GLsizei>(indexCount, mesh->indexCount - static_cast<GLsizei>(firstIndex));
        }
        if (instances == 0 || indexCount <= 0) return;
        PointInstances(first, GpuInstanceFloats(buffer));
        const std::size_t indexSize = mesh->indexType == GL_UNSIGNED_SHORT ? 2 : 4;
        // GL takes the start as a byte offset: index 30 is byte 60 with 16-bit indices and byte
        // 120 with 32-bit ones.
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, mesh->indexType, reinterpret_cast<void*>(firstIndex * indexSize),
                                static_cast<GLsizei>(instances));
        ++stats.drawCalls;
        stats.instances += instances;
        stats.triangles += static_cast<std::size_t>(indexCount / 3) * instances;
    };

    // Held and Rest split the opaque list between them by its index after sorting, so the list
    // must not be reordered once the layer has been planned.
    for (std::size_t i = 0; i < pass.opaque.size(); ++i)
        if (part == PassPart::All || layer.Held(index, i) == (part == PassPart::Held)) draw(pass.opaque[i]);
    // Transparent draws and billboards stay out of the layer; they blend over the finished opaque
    // picture in the Rest part.
    if (part == PassPart::Held) return;
    for (const auto& item : pass.transparent) draw(item);

    for (const auto& run : pass.billboards) {
        if (!use(*run.material)) continue;
        // Comes after use, which may have just turned culling on for this material.
        glDisable(GL_CULL_FACE);
        glBindVertexArray(dynamicVao);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++stats.drawCalls;
    }
}

// UI batches over the cameras' images, in pixels from the top-left corner.
void GlDevice::DrawUi(const Frame& f, const ShaderValues& globals, RenderStats& stats) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Program* plain = GetProgram(f.defaults.ui);
    Program* masked = GetProgram(f.defaults.uiOccluded);
    // Without the plain program no UI is drawn. Without the masked one, occluded batches fall back
    // to the plain program and are drawn whole.
    if (plain) {
        for (Program* program : {plain, masked}) {
            if (!program) continue;
            glUseProgram(program->id);
            glUniform2f(program->screenSize, static_cast<float>(f.frameWidth), static_cast<float>(f.frameHeight));
            ApplyMaterial(*program, program == plain ? f.defaults.ui : f.defaults.uiOccluded, globals);
            // The occluder sampler has the u_ prefix, so GetProgram gave it no unit.
            if (program == masked) glUniform1i(program->occluderTex, OccluderUnit);
        }
        glBindVertexArray(uiVao);
        // Every batch's vertices in one upload, each batch then drawn from its own run.
        std::vector<float>& v = uiScratch;
        v.clear();
        uiRuns.clear();
        for (const auto& batch : f.ui) {
            const std::size_t first = v.size() / UiFloats;
            const bool occluded = batch.occluder != nullptr;
            for (std::size_t i = 0; i < batch.vertices.size(); ++i) {
                const auto& u = batch.vertices[i];
                // A triangle clear at all three corners blends to exactly what is under it:
                // its pixels are not worth shading (faded panels, hidden widgets).
                if (i % 3 == 0 && i + 2 < batch.vertices.size() && u.color.a <= 0 && batch.vertices[i + 1].color.a <= 0 &&
                    batch.vertices[i + 2].color.a <= 0) {
                    // With the loop's own step this moves on by three, which keeps i on triangle
                    // corners.
                    i += 2;
                    continue;
                }
                // Vertices without an occluder coordinate get (-1, -1), a point outside the 0 to 1
                // range.
                const Vector2 c = occluded && i < batch.occluderCoords.size() ? batch.occluderCoords[i] : Vector2(-1, -1);
                const float x[UiFloats] = {u.position.x, u.position.y, 0,         u.uv.x, u.uv.y, u.color.r,
                                           u.color.g,    u.color.b,    u.color.a, c.x,    c.y};
                v.insert(v.end(), x, x + UiFloats);
            }
            // Added even when the run is empty, because the drawing loop pairs uiRuns with f.ui by
            // index.
            uiRuns.emplace_back(first, v.size() / UiFloats - first);
        }
        if (!v.empty()) UploadDynamic(v.data(), v.size());
        const Program* current = nullptr;
        for (std::size_t b = 0; b < f.ui.size(); ++b) {
            const auto& batch = f.ui[b];
            const auto [first, count] = uiRuns[b];
            if (count == 0) continue;
            const Program* program = batch.occluder && masked ? masked : plain;
            if (program != current) {
                glUseProgram(program->id);
                current = program;
            }
            // Unit 0 is the one GetProgram gives to a program's first material sampler. A batch
            // without a texture gets the white texel, leaving its vertex colours.
            BindTexture(0, batch.texture);
            if (program == masked) {
                BindTexture(OccluderUnit, batch.occluder);
                glUniform4f(program->occluderUv, batch.occluderUv.x, batch.occluderUv.y, batch.occluderUv.z, batch.occluderUv.w);
            }
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
            ++stats.drawCalls;
            ++stats.uiBatches;
        }
    }
    glEnable(GL_DEPTH_TEST);
}

void GlDevice::BlitToWindow(int width, int height) {
    // The passes went straight into the window's frame buffer, so there is nothing to copy.
    if (direct) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mainFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlDevice::Finish() { glFinish(); }

void GlDevice::EndFrame() {
    // Sweeps at frames 120, 240 and so on. It belongs after the drawing, since Submit works with
    // pointers into the maps that Sweep erases from.
    if (++frameCount % 120 == 0) Sweep();
}

bool GlDevice::ReadFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    // False until a frame buffer has been set up, and the outputs are then left untouched.
    if (!mainReady) return false;
    width = mainWidth;
    height = mainHeight;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mainFbo);
    // When drawing direct the picture is in the window's back buffer, so it has to be read before
    // the buffers are swapped.
    if (direct) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows start at the bottom; images start at the top.
    rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Output row 0 takes GL row height - 1: in an image 4 rows high, rows 0 to 3 come from rows 3
    // to 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<std::size_t>(height - 1 - y) * row], row, &rgba[static_cast<std::size_t>(y) * row]);
    return true;
}

} // namespace Engine::RenderDetail
