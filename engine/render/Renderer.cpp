#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/SdlEventPump.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/TerrainRenderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <map>
#include <unordered_map>
#include <utility>

namespace Engine {
namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int MeshFloats = 12;      // position 3, normal 3, uv 2, colour 4

// Position, normal, uv and colour of the bound vertex buffer, in attribute slots 0 to 3.
void BindMeshAttributes() {
    const GLsizei stride = MeshFloats * sizeof(float);
    const GLint sizes[4] = {3, 3, 2, 4};
    std::size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<std::size_t>(sizes[a]) * sizeof(float);
    }
}
constexpr int InstanceFloats = 20;  // matrix 16, colour 4
constexpr int BillboardFloats = 9;  // position 3, uv 2, colour 4

template <typename T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
template <typename T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

enum class DrawKind : std::uint8_t { Mesh, Instanced, Terrain };

struct DrawItem {
    DrawKind kind;
    const Material* material;
    const Mesh* mesh;
    const InstanceBuffer* buffer;
    std::optional<IndirectDrawArgs> args;
    Matrix4 model;
    float distance;
};

struct ImmediateDraw {
    MeshPtr mesh;
    MaterialPtr material;
    InstanceBufferPtr buffer;
    Bounds bounds;
    int layer;
    std::optional<IndirectDrawArgs> args;
};

struct UiBatch {
    std::vector<UiVertex> vertices;
    TexturePtr texture;
};

} // namespace

struct Renderer::Frame {
    struct Pass {
        Camera* camera = nullptr;
        TexturePtr target;
        int width = 0, height = 0;
        Matrix4 viewProjection{1};
        Vector3 position{0};
        Color clear;
        CameraClear clearFlags = CameraClear::SolidColor;
        std::vector<DrawItem> opaque;
        std::vector<DrawItem> transparent;
        struct BillboardRun {
            const Material* material;
            std::size_t first, count;  // vertices
        };
        std::vector<BillboardRun> billboards;
    };
    std::vector<Pass> passes;
    std::vector<float> billboards;
    std::vector<std::pair<InstanceBufferPtr, std::vector<float>>> instanceUploads;
    std::vector<ImmediateDraw> immediate;
    std::vector<UiBatch> ui;
    Vector3 lightDirection{0, -1, 0};
    Vector3 lightColor{0};
    SceneLighting lighting;
    int frameWidth = 0, frameHeight = 0;
};

// Everything that holds GL objects. Lives only while the context does.
struct Renderer::Device {
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLenum indexType = GL_UNSIGNED_SHORT;
        GLsizei indexCount = 0;
        std::uint32_t version = 0;
        std::weak_ptr<Mesh> owner;
    };
    struct GpuTexture {
        GLuint texture = 0, fbo = 0, depth = 0;
        int width = 0, height = 0;
        std::uint32_t version = 0;
        std::weak_ptr<Texture> owner;
    };
    struct GpuInstanceBuffer {
        GLuint vbo = 0;
        std::uint32_t version = ~0u;
        std::weak_ptr<InstanceBuffer> owner;
    };
    // A mesh's vertices and an instance buffer bound together.
    struct GpuInstancedVao {
        GLuint vao = 0;
        std::uint32_t meshVersion = 0;
    };
    struct Uniform {
        std::string name;
        GLint location;
        GLenum type;
        int unit;
    };
    struct Program {
        GLuint id = 0;
        std::vector<Uniform> materialUniforms;  // names not starting with u_
        GLint model = -1, viewProjection = -1, cameraPosition = -1, lightDirection = -1, lightColor = -1,
              ambient = -1, fogMode = -1, fogColor = -1, fogParams = -1, screenSize = -1;
        int passStamp = -1;
    };

    bool gles = false;
    std::unordered_map<std::string, Program> programs;
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<std::uint64_t, GpuInstanceBuffer> instanceBuffers;
    std::map<std::pair<std::uint64_t, std::uint64_t>, GpuInstancedVao> instancedVaos;  // (buffer, mesh)
    GLuint white = 0;
    GLuint mainFbo = 0, mainColor = 0, mainDepth = 0;
    int mainWidth = 0, mainHeight = 0;
    GLuint dynamicVao = 0, dynamicVbo = 0;
    std::size_t dynamicCapacity = 0;
    Material defaultParticles{ShaderKind::Particles};
    Material defaultUi{ShaderKind::Ui};
    Material defaultLit{ShaderKind::Lit};
    int frameCount = 0;

    Device() {
        defaultParticles.blend = BlendMode::Alpha;
        defaultUi.blend = BlendMode::Alpha;
        // The engine's own materials are not tinted by global values.
        defaultParticles.SetColor({1, 1, 1, 1});
        defaultUi.SetColor({1, 1, 1, 1});
    }

    void Create(bool isGles) {
        gles = isGles;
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
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
        glBindVertexArray(0);
    }

    void DestroyAll() {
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
        glDeleteBuffers(1, &dynamicVbo);
        DeleteMain();
    }

    static void DeleteMesh(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    static void DeleteTexture(GpuTexture& t) {
        glDeleteTextures(1, &t.texture);
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
    void DeleteMain() {
        if (mainFbo) glDeleteFramebuffers(1, &mainFbo);
        if (mainColor) glDeleteRenderbuffers(1, &mainColor);
        if (mainDepth) glDeleteRenderbuffers(1, &mainDepth);
        mainFbo = mainColor = mainDepth = 0;
    }

    // Drops GPU copies whose meshes and textures are gone.
    void Sweep() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.owner.expired()) {
                DeleteMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = instanceBuffers.begin(); it != instanceBuffers.end();) {
            if (it->second.owner.expired()) {
                glDeleteBuffers(1, &it->second.vbo);
                it = instanceBuffers.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = instancedVaos.begin(); it != instancedVaos.end();) {
            if (!instanceBuffers.count(it->first.first) || !meshes.count(it->first.second)) {
                glDeleteVertexArrays(1, &it->second.vao);
                it = instancedVaos.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.owner.expired()) {
                DeleteTexture(it->second);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void EnsureMain(int width, int height) {
        if (mainFbo && mainWidth == width && mainHeight == height) return;
        DeleteMain();
        mainWidth = width;
        mainHeight = height;
        glGenFramebuffers(1, &mainFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, mainFbo);
        glGenRenderbuffers(1, &mainColor);
        glBindRenderbuffer(GL_RENDERBUFFER, mainColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mainColor);
        glGenRenderbuffers(1, &mainDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, mainDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mainDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("[Render] The frame buffer is incomplete");
    }

    static GLuint Compile(GLenum stage, const std::string& source, const std::string& name) {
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

    Program* GetProgram(const Material& material) {
        std::string key = ShaderKindName(material.Shader());
        for (const auto& k : material.Keywords()) key += "|" + k;
        auto it = programs.find(key);
        if (it != programs.end()) return it->second.id ? &it->second : nullptr;

        std::string header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
        if (material.Shader() == ShaderKind::Instanced) header += "#define INSTANCED 1\n";
        for (const auto& k : material.Keywords()) {
            // Keywords become preprocessor names; anything else would break the source.
            if (!k.empty() && std::all_of(k.begin(), k.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
                header += "#define " + k + " 1\n";
        }
        Program program;
        const GLuint vs = Compile(GL_VERTEX_SHADER, header + ShaderSources::Vertex(material.Shader()), key);
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, header + ShaderSources::Fragment(material.Shader()), key);
        program.id = glCreateProgram();
        glAttachShader(program.id, vs);
        glAttachShader(program.id, fs);
        glLinkProgram(program.id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
            Log::Error("[Render] Shader {} failed to link: {}", key, log);
            glDeleteProgram(program.id);
            programs[key] = Program{};
            return nullptr;
        }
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
            if (n.rfind("u_", 0) == 0) continue;
            Uniform u{n, location, type, -1};
            if (type == GL_SAMPLER_2D) {
                u.unit = unit++;
                glUniform1i(location, u.unit);
            }
            program.materialUniforms.push_back(u);
        }
        auto loc = [&](const char* n) { return glGetUniformLocation(program.id, n); };
        program.model = loc("u_Model");
        program.viewProjection = loc("u_ViewProjection");
        program.cameraPosition = loc("u_CameraPosition");
        program.lightDirection = loc("u_LightDirection");
        program.lightColor = loc("u_LightColor");
        program.ambient = loc("u_Ambient");
        program.fogMode = loc("u_FogMode");
        program.fogColor = loc("u_FogColor");
        program.fogParams = loc("u_FogParams");
        program.screenSize = loc("u_ScreenSize");
        return &(programs[key] = program);
    }

    GpuMesh* GetMesh(const Mesh& mesh) {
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
            glBindVertexArray(gpu.vao);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        }
        std::vector<float> vertices(mesh.VertexCount() * MeshFloats);
        for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
            float* v = &vertices[i * MeshFloats];
            const Vector3 p = mesh.positions[i];
            const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
            const Vector2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0);
            const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color();
            const float values[MeshFloats] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
            std::copy(values, values + MeshFloats, v);
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
        // Indices past the vertex array would read out of bounds on some drivers: drop the triangle.
        std::vector<std::uint32_t> indices;
        indices.reserve(mesh.indices.size());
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
        gpu.indexCount = static_cast<GLsizei>(indices.size());
        gpu.version = mesh.Version();
        return &gpu;
    }

    GpuTexture* GetTexture(const TexturePtr& texture) {
        auto& gpu = textures[texture->Id()];
        gpu.owner = texture;
        const bool sized = gpu.width == texture->Width() && gpu.height == texture->Height();
        if (gpu.texture && gpu.version == texture->Version() && sized) return &gpu;
        if (!gpu.texture) glGenTextures(1, &gpu.texture);
        glBindTexture(GL_TEXTURE_2D, gpu.texture);
        const bool linear = texture->filter == TextureFilter::Linear;
        const bool mips = texture->mipmaps && !texture->IsRenderTarget();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mips ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (linear ? GL_LINEAR : GL_NEAREST));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        const GLint wrap = texture->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->IsRenderTarget() ? nullptr : texture->Pixels().data());
        if (mips) glGenerateMipmap(GL_TEXTURE_2D);
        if (texture->IsRenderTarget()) {
            if (!gpu.fbo) glGenFramebuffers(1, &gpu.fbo);
            if (!gpu.depth) glGenRenderbuffers(1, &gpu.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, texture->Width(), texture->Height());
            glBindFramebuffer(GL_FRAMEBUFFER, gpu.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
        }
        gpu.width = texture->Width();
        gpu.height = texture->Height();
        gpu.version = texture->Version();
        return &gpu;
    }

    // The vertex array of a mesh drawn from an instance buffer, uploading what is stale.
    GLuint GetInstancedVao(const InstanceBuffer& buffer, const GpuMesh& mesh, const Mesh& cpuMesh, const Frame& frame) {
        auto& gpuBuffer = instanceBuffers[buffer.Id()];
        if (!gpuBuffer.vbo) glGenBuffers(1, &gpuBuffer.vbo);
        if (gpuBuffer.version != buffer.Version()) {
            for (const auto& [owner, data] : frame.instanceUploads) {
                if (owner.get() != &buffer) continue;
                glBindBuffer(GL_ARRAY_BUFFER, gpuBuffer.vbo);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
                gpuBuffer.version = buffer.Version();
                gpuBuffer.owner = owner;
            }
        }
        if (gpuBuffer.version != buffer.Version()) return 0;
        auto& vao = instancedVaos[{buffer.Id(), cpuMesh.Id()}];
        if (vao.vao && vao.meshVersion == cpuMesh.Version()) return vao.vao;
        if (!vao.vao) glGenVertexArrays(1, &vao.vao);
        glBindVertexArray(vao.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
        BindMeshAttributes();
        glBindBuffer(GL_ARRAY_BUFFER, gpuBuffer.vbo);
        for (GLuint a = 4; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        vao.meshVersion = cpuMesh.Version();
        return vao.vao;
    }

    GLuint InstanceVbo(const InstanceBuffer& buffer) const { return instanceBuffers.at(buffer.Id()).vbo; }

    // Points the instance attributes at a run of the buffer (GL 3.3 has no base instance).
    static void PointInstances(std::size_t firstInstance) {
        const GLsizei stride = InstanceFloats * sizeof(float);
        const std::size_t base = firstInstance * InstanceFloats * sizeof(float);
        for (GLuint a = 0; a < 5; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
    }

    void BindTexture(int unit, const TexturePtr& texture) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture ? GetTexture(texture)->texture : white);
    }

    void ApplyMaterial(const Program& program, const Material& material, const ShaderValues& globals) {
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

    void UploadDynamic(const float* data, std::size_t floats) {
        glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
        const std::size_t bytes = floats * sizeof(float);
        if (bytes > dynamicCapacity) {
            dynamicCapacity = std::max(bytes, dynamicCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
};

Renderer::Renderer(Runtime& runtime, const WindowSettings& settings)
    : _runtime(&runtime), _device(std::make_unique<Device>()), _frame(std::make_unique<Frame>()) {
    auto* pump = runtime.GetSystem<SdlEventPump>();
    if (!pump) pump = &runtime.AddSystem<SdlEventPump>(runtime);
    _window = std::make_unique<Window>(settings, pump);
    if (_window->HasContext()) _device->Create(_window->IsGles());
    RegisterExisting();
}

Renderer::~Renderer() {
    if (_window->HasContext()) {
        _window->MakeCurrent();
        _device->DestroyAll();
    }
}

void Renderer::RegisterExisting() {
    auto& scenes = _runtime->Scenes();
    for (std::size_t i = 0; i < scenes.SceneCount(); ++i) {
        const Scene& scene = scenes.SceneAt(i);
        auto add = [&](auto* sample) {
            using T = std::remove_pointer_t<decltype(sample)>;
            std::vector<T*> found;
            scene.FindComponents<T>(found);
            for (auto* c : found)
                if (c->IsActiveAndEnabled()) Register(*c);
        };
        add(static_cast<Camera*>(nullptr));
        add(static_cast<Light*>(nullptr));
        add(static_cast<RenderSettings*>(nullptr));
        add(static_cast<MeshRenderer*>(nullptr));
        add(static_cast<InstancedRenderer*>(nullptr));
        add(static_cast<ParticleSystem*>(nullptr));
        add(static_cast<TerrainRenderer*>(nullptr));
    }
}

void Renderer::Register(Camera& c) { AddOnce(_cameras, &c); }
void Renderer::Unregister(Camera& c) { EraseOne(_cameras, &c); }
void Renderer::Register(Light& l) { AddOnce(_lights, &l); }
void Renderer::Unregister(Light& l) { EraseOne(_lights, &l); }
void Renderer::Register(RenderSettings& s) { AddOnce(_settings, &s); }
void Renderer::Unregister(RenderSettings& s) { EraseOne(_settings, &s); }
void Renderer::Register(MeshRenderer& r) { AddOnce(_meshes, &r); }
void Renderer::Unregister(MeshRenderer& r) { EraseOne(_meshes, &r); }
void Renderer::Register(InstancedRenderer& r) { AddOnce(_instanced, &r); }
void Renderer::Unregister(InstancedRenderer& r) { EraseOne(_instanced, &r); }
void Renderer::Register(ParticleSystem& p) { AddOnce(_particles, &p); }
void Renderer::Unregister(ParticleSystem& p) { EraseOne(_particles, &p); }
void Renderer::Register(TerrainRenderer& t) { AddOnce(_terrains, &t); }
void Renderer::Unregister(TerrainRenderer& t) { EraseOne(_terrains, &t); }

const SceneLighting& Renderer::ActiveLighting() const {
    const Scene* active = _runtime->Scenes().ActiveScene();
    for (auto* s : _settings)
        if (&s->GetScene() == active) return s->settings;
    return _defaultLighting;
}

SceneLighting& Renderer::ActiveLighting() {
    return const_cast<SceneLighting&>(std::as_const(*this).ActiveLighting());
}

void Renderer::DrawMeshInstanced(MeshPtr mesh, MaterialPtr material, InstanceBufferPtr buffer, const Bounds& worldBounds,
                                 int layer, std::optional<IndirectDrawArgs> args) {
    _frame->immediate.push_back({std::move(mesh), std::move(material), std::move(buffer), worldBounds, layer, args});
}

Camera* Renderer::MainCamera() const {
    Camera* best = nullptr;
    for (auto* c : _cameras) {
        if (c->GetGameObject().CompareTag("MainCamera")) return c;
        if (!c->targetTexture && (!best || c->depth < best->depth)) best = c;
    }
    return best;
}

int Renderer::AddBeginCameraRendering(std::function<void(Camera&)> callback) {
    _beginCamera.emplace_back(_nextCallback, std::move(callback));
    return _nextCallback++;
}

void Renderer::RemoveBeginCameraRendering(int id) {
    std::erase_if(_beginCamera, [id](const auto& entry) { return entry.first == id; });
}

void Renderer::SubmitUi(std::vector<UiVertex> triangles, TexturePtr texture) {
    _frame->ui.push_back({std::move(triangles), std::move(texture)});
}

Matrix4 Renderer::WorldMatrix(const GameObject& object, float interpolation) const {
    const auto& t = object.GetTransform();
    if (!_poseSource) return t.LocalToWorld();
    Vector3 p;
    Quaternion q;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (!_poseSource->InterpolatedPose(*o, interpolation, p, q)) continue;
        const auto& ot = o->GetTransform();
        const Matrix4 pose = glm::translate(Matrix4(1), p) * glm::mat4_cast(q) * glm::scale(Matrix4(1), ot.LossyScale());
        if (o == &object) return pose;
        // A child of an interpolated body keeps its offset from that body.
        return pose * glm::inverse(ot.LocalToWorld()) * t.LocalToWorld();
    }
    return t.LocalToWorld();
}

void Renderer::PrepareFrame(float interpolation) {
    Frame& f = *_frame;
    f.passes.clear();
    f.billboards.clear();
    f.instanceUploads.clear();
    f.frameWidth = std::max(_window->Width(), 1);
    f.frameHeight = std::max(_window->Height(), 1);
    f.lighting = ActiveLighting();

    const Light* light = nullptr;
    for (auto* l : _lights)
        if (!light || l->intensity > light->intensity) light = l;
    f.lightColor = light ? Vector3(light->color.r, light->color.g, light->color.b) * light->intensity : Vector3(0);
    f.lightDirection = light ? glm::normalize(light->GetTransform().Forward()) : Vector3(0, -1, 0);

    // Instance data changes rarely; pack it here only for buffers whose GPU copy is stale.
    auto pack = [&](const InstanceBufferPtr& buffer) {
        auto it = _device->instanceBuffers.find(buffer->Id());
        if (it != _device->instanceBuffers.end() && it->second.version == buffer->Version()) return;
        for (const auto& upload : f.instanceUploads)
            if (upload.first == buffer) return;
        std::vector<float> data(buffer->Count() * InstanceFloats);
        for (std::size_t i = 0; i < buffer->Count(); ++i) {
            float* v = &data[i * InstanceFloats];
            const float* m = glm::value_ptr(buffer->Matrices()[i]);
            std::copy(m, m + 16, v);
            const Color& c = buffer->Colors()[i];
            v[16] = c.r;
            v[17] = c.g;
            v[18] = c.b;
            v[19] = c.a;
        }
        f.instanceUploads.emplace_back(buffer, std::move(data));
    };
    for (auto* r : _instanced)
        if (r->InstanceCount() > 0) pack(r->Buffer());
    for (const auto& draw : f.immediate)
        if (draw.buffer && draw.buffer->Count() > 0) pack(draw.buffer);

    std::vector<Camera*> cameras = _cameras;
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    _stats.culled = 0;
    for (Camera* camera : cameras) {
        if (!_beginCamera.empty()) {
            // Copy: a callback may add or remove callbacks, or switch objects on and off.
            auto callbacks = _beginCamera;
            for (auto& [id, callback] : callbacks) callback(*camera);
            if (std::find(_cameras.begin(), _cameras.end(), camera) == _cameras.end()) continue;
        }
        Frame::Pass pass;
        pass.camera = camera;
        pass.target = camera->targetTexture;
        pass.width = pass.target ? pass.target->Width() : f.frameWidth;
        pass.height = pass.target ? pass.target->Height() : f.frameHeight;
        const auto& ct = camera->GetTransform();
        pass.position = ct.Position();
        const Matrix4 view = camera->ViewMatrix();
        pass.viewProjection =
            camera->ProjectionMatrix(static_cast<float>(pass.width) / static_cast<float>(pass.height)) * view;
        pass.clear = camera->backgroundColor;
        pass.clearFlags = camera->clearFlags;
        const Frustum frustum(pass.viewProjection);

        auto push = [&](DrawKind kind, const Material* material, const Mesh* mesh, const InstanceBuffer* buffer,
                        const std::optional<IndirectDrawArgs>& args, const Matrix4& model, const Bounds& world) {
            if (!frustum.Intersects(world)) {
                ++_stats.culled;
                return;
            }
            const float distance = glm::length(world.Center() - pass.position);
            DrawItem item{kind, material, mesh, buffer, args, model, distance};
            if (material->blend == BlendMode::Opaque) pass.opaque.push_back(item);
            else pass.transparent.push_back(item);
        };

        for (auto* r : _meshes) {
            const auto& mesh = r->GetMesh();
            if (!mesh || mesh->indices.empty() || !camera->Renders(r->GetGameObject().Layer())) continue;
            const Matrix4 model = WorldMatrix(r->GetGameObject(), interpolation);
            const Material* material = r->SharedMaterial() ? r->SharedMaterial().get() : &_device->defaultLit;
            push(DrawKind::Mesh, material, mesh.get(), nullptr, std::nullopt, model, mesh->GetBounds().Transformed(model));
        }
        for (auto* t : _terrains) {
            const auto& mesh = t->GetMesh();
            if (!mesh || mesh->indices.empty() || !camera->Renders(t->GetGameObject().Layer())) continue;
            const Matrix4 model = t->GetTransform().LocalToWorld();
            push(DrawKind::Terrain, t->GetMaterial().get(), mesh.get(), nullptr, std::nullopt, model,
                 mesh->GetBounds().Transformed(model));
        }
        for (auto* r : _instanced) {
            const auto& mesh = r->GetMesh();
            if (!mesh || !r->GetMaterial() || r->InstanceCount() == 0 || !camera->Renders(r->GetGameObject().Layer())) continue;
            const Matrix4 model = r->GetTransform().LocalToWorld();
            push(DrawKind::Instanced, r->GetMaterial().get(), mesh.get(), r->Buffer().get(), r->IndirectArgs(), model,
                 r->LocalBounds().Transformed(model));
        }
        for (const auto& draw : f.immediate) {
            if (!draw.mesh || !draw.material || !draw.buffer || draw.buffer->Count() == 0 || !camera->Renders(draw.layer))
                continue;
            push(DrawKind::Instanced, draw.material.get(), draw.mesh.get(), draw.buffer.get(), draw.args, Matrix4(1),
                 draw.bounds);
        }
        // Opaque by shader, then material, then mesh, to change state as little as possible.
        std::sort(pass.opaque.begin(), pass.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.material->Shader() != b.material->Shader()) return a.material->Shader() < b.material->Shader();
            if (a.material != b.material) return a.material < b.material;
            return a.mesh < b.mesh;
        });
        // Transparent back to front, queue first.
        std::sort(pass.transparent.begin(), pass.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
            return a.distance > b.distance;
        });

        // Billboards face the camera: build them with its right and up axes.
        const Vector3 right = ct.Right(), up = ct.Up();
        for (auto* ps : _particles) {
            if (ps->ParticleCount() == 0 || !camera->Renders(ps->GetGameObject().Layer())) continue;
            const Material* material = ps->material ? ps->material.get() : &_device->defaultParticles;
            const std::size_t first = f.billboards.size() / BillboardFloats;
            const bool local = ps->main.simulationSpace == SimulationSpace::Local;
            const Matrix4& m = ps->GetTransform().LocalToWorld();
            for (const auto& p : ps->Particles()) {
                const Vector3 c = local ? Vector3(m * Vector4(p.position, 1)) : p.position;
                const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
                const Vector3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
                const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                const int order[6] = {0, 1, 2, 0, 2, 3};
                for (int k : order) {
                    const float v[BillboardFloats] = {corners[k].x, corners[k].y, corners[k].z, uvs[k].x, uvs[k].y,
                                                      p.color.r,    p.color.g,    p.color.b,    p.color.a};
                    f.billboards.insert(f.billboards.end(), v, v + BillboardFloats);
                }
            }
            const std::size_t count = f.billboards.size() / BillboardFloats - first;
            // Systems sharing a material draw together.
            if (!pass.billboards.empty() && pass.billboards.back().material == material)
                pass.billboards.back().count += count;
            else
                pass.billboards.push_back({material, first, count});
        }
        f.passes.push_back(std::move(pass));
    }

}

void Renderer::Render(float interpolation) {
    if (!_window->HasContext() || !_drawing) {
        _frame->ui.clear();
        _frame->immediate.clear();
        return;
    }
    Frame& f = *_frame;
    Device& d = *_device;
    _window->MakeCurrent();
    const auto start = Clock::now();
    PrepareFrame(interpolation);
    const auto prepared = Clock::now();

    d.EnsureMain(f.frameWidth, f.frameHeight);
    _stats.drawCalls = 0;
    _stats.triangles = 0;
    _stats.instances = 0;
    _stats.particles = f.billboards.size() / BillboardFloats / 6;
    _stats.cameras = static_cast<int>(f.passes.size());
    _stats.uiBatches = 0;
    _stats.programs = static_cast<int>(d.programs.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Our view matrix mirrors z, so counter-clockwise faces reach the screen clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    const auto& fog = f.lighting.fog;
    const int fogMode = fog.enabled ? static_cast<int>(fog.mode) : 0;
    int passIndex = 0;
    if (!f.billboards.empty()) {
        d.UploadDynamic(f.billboards.data(), f.billboards.size());
    }
    for (auto& pass : f.passes) {
        ++passIndex;
        const int stamp = d.frameCount * 64 + passIndex;
        if (pass.target) {
            auto* gpu = d.GetTexture(pass.target);
            glBindFramebuffer(GL_FRAMEBUFFER, gpu->fbo);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, d.mainFbo);
        }
        glViewport(0, 0, pass.width, pass.height);
        glDepthMask(GL_TRUE);
        if (pass.clearFlags == CameraClear::SolidColor) {
            glClearColor(pass.clear.r, pass.clear.g, pass.clear.b, pass.clear.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clearFlags == CameraClear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        const Device::Program* current = nullptr;
        const Material* currentMaterial = nullptr;
        auto use = [&](const Material& material) -> const Device::Program* {
            Device::Program* program = d.GetProgram(material);
            if (!program) return nullptr;
            if (program != current) {
                glUseProgram(program->id);
                current = program;
                currentMaterial = nullptr;
            }
            if (program->passStamp != stamp) {
                Device::Program* p = program;
                p->passStamp = stamp;
                glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
                glUniform3f(p->cameraPosition, pass.position.x, pass.position.y, pass.position.z);
                glUniform3f(p->lightDirection, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
                glUniform3f(p->lightColor, f.lightColor.x, f.lightColor.y, f.lightColor.z);
                const auto& a = f.lighting.ambientColor;
                glUniform3f(p->ambient, a.r, a.g, a.b);
                glUniform1i(p->fogMode, fogMode);
                glUniform4f(p->fogColor, fog.color.r, fog.color.g, fog.color.b, fog.color.a);
                glUniform3f(p->fogParams, fog.density, fog.startDistance, fog.endDistance);
            }
            if (&material != currentMaterial) {
                d.ApplyMaterial(*program, material, _globals);
                currentMaterial = &material;
                if (material.doubleSided) glDisable(GL_CULL_FACE);
                else glEnable(GL_CULL_FACE);
                if (material.blend == BlendMode::Opaque) {
                    glDisable(GL_BLEND);
                    glDepthMask(GL_TRUE);
                } else {
                    glEnable(GL_BLEND);
                    glDepthMask(GL_FALSE);
                    if (material.blend == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                }
            }
            return program;
        };

        auto draw = [&](const DrawItem& item) {
            const Device::Program* program = use(*item.material);
            if (!program) return;
            glUniformMatrix4fv(program->model, 1, GL_FALSE, glm::value_ptr(item.model));
            auto* mesh = d.GetMesh(*item.mesh);
            if (item.kind != DrawKind::Instanced) {
                glBindVertexArray(mesh->vao);
                glDrawElements(GL_TRIANGLES, mesh->indexCount, mesh->indexType, nullptr);
                ++_stats.drawCalls;
                _stats.triangles += static_cast<std::size_t>(mesh->indexCount / 3);
                return;
            }
            const InstanceBuffer& buffer = *item.buffer;
            const GLuint vao = d.GetInstancedVao(buffer, *mesh, *item.mesh, f);
            if (!vao) return;
            glBindVertexArray(vao);
            glBindBuffer(GL_ARRAY_BUFFER, d.InstanceVbo(buffer));
            const std::size_t count = buffer.Count();
            std::size_t first = 0, instances = count;
            GLsizei indexCount = mesh->indexCount;
            std::size_t firstIndex = 0;
            if (const auto& args = item.args) {
                first = std::min<std::size_t>(args->firstInstance, count);
                instances = std::min<std::size_t>(args->instanceCount, count - first);
                if (args->indexCount) indexCount = std::min<GLsizei>(static_cast<GLsizei>(args->indexCount), mesh->indexCount);
                firstIndex = std::min<std::size_t>(args->firstIndex, static_cast<std::size_t>(mesh->indexCount));
                indexCount = std::min<GLsizei>(indexCount, mesh->indexCount - static_cast<GLsizei>(firstIndex));
            }
            if (instances == 0 || indexCount <= 0) return;
            Device::PointInstances(first);
            const std::size_t indexSize = mesh->indexType == GL_UNSIGNED_SHORT ? 2 : 4;
            glDrawElementsInstanced(GL_TRIANGLES, indexCount, mesh->indexType,
                                    reinterpret_cast<void*>(firstIndex * indexSize), static_cast<GLsizei>(instances));
            ++_stats.drawCalls;
            _stats.instances += instances;
            _stats.triangles += static_cast<std::size_t>(indexCount / 3) * instances;
        };

        for (const auto& item : pass.opaque) draw(item);
        for (const auto& item : pass.transparent) draw(item);

        for (const auto& run : pass.billboards) {
            if (!use(*run.material)) continue;
            glDisable(GL_CULL_FACE);
            glBindVertexArray(d.dynamicVao);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
            ++_stats.drawCalls;
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, d.mainFbo);
    glViewport(0, 0, f.frameWidth, f.frameHeight);
    if (f.passes.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!f.ui.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (auto* program = d.GetProgram(d.defaultUi)) {
            glUseProgram(program->id);
            glUniform2f(program->screenSize, static_cast<float>(f.frameWidth), static_cast<float>(f.frameHeight));
            d.ApplyMaterial(*program, d.defaultUi, _globals);
            glBindVertexArray(d.dynamicVao);
            for (const auto& batch : f.ui) {
                std::vector<float> v;
                v.reserve(batch.vertices.size() * BillboardFloats);
                for (const auto& u : batch.vertices) {
                    const float x[BillboardFloats] = {u.position.x, u.position.y, 0, u.uv.x, u.uv.y,
                                                      u.color.r,    u.color.g,    u.color.b, u.color.a};
                    v.insert(v.end(), x, x + BillboardFloats);
                }
                if (v.empty()) continue;
                d.UploadDynamic(v.data(), v.size());
                d.BindTexture(0, batch.texture);
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.vertices.size()));
                ++_stats.drawCalls;
                ++_stats.uiBatches;
            }
        }
        f.ui.clear();
        glEnable(GL_DEPTH_TEST);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (_overlay) {
        _overlay();
        glBindFramebuffer(GL_FRAMEBUFFER, d.mainFbo);
    }

    if (!_window->IsHeadless()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.mainFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, f.frameWidth, f.frameHeight, 0, 0, f.frameWidth, f.frameHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        _window->Present();
    } else {
        // Nobody sees a headless frame; finishing keeps the timing honest.
        glFinish();
    }
    _rendered = true;
    f.immediate.clear();
    if (++d.frameCount % 120 == 0) d.Sweep();
    const auto end = Clock::now();
    _stats.prepareSeconds = Seconds(start, prepared);
    _stats.submitSeconds = Seconds(prepared, end);
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!_window->HasContext() || !_rendered || !_device->mainFbo) return false;
    _window->MakeCurrent();
    width = _device->mainWidth;
    height = _device->mainHeight;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _device->mainFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows start at the bottom; images start at the top.
    rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<std::size_t>(height - 1 - y) * row], row, &rgba[static_cast<std::size_t>(y) * row]);
    return true;
}

bool Renderer::SaveScreenshot(const std::filesystem::path& file) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        Log::Warning("[Render] No frame to save as {}: nothing was rendered", file.string());
        return false;
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (!stbi_write_png(file.string().c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("[Render] Could not write the screenshot {}", file.string());
        return false;
    }
    Log::Info("[Render] Screenshot {}x{} written to {}", w, h, file.string());
    return true;
}

} // namespace Engine
