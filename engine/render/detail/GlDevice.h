#pragma once
// Private to engine/render: everything that holds GL objects, and the GL half of a frame. Lives
// only while the context does; every call needs the context current.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderValues.h"
#include "engine/render/Texture.h"
#include "engine/render/detail/FramePreparation.h"
#include "engine/render/detail/StillLayer.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine::RenderDetail {

// The next smaller mip level of an RGBA8 image whose sides are powers of two: each texel the
// mean of its 2 × 2 block, rounded pair by pair (across, then down) as a bilinear blit rounds.
// A side of 1 stays 1.
std::vector<std::uint8_t> HalveRgba8(const std::vector<std::uint8_t>& pixels, int width, int height);

class GlDevice {
public:
    void Create(bool isGles);
    void DestroyAll();

    // Whether the GPU holds the buffer's current instance data.
    bool HasCurrent(const InstanceBuffer& buffer) const;
    // Straight into the window's back buffer: no off-screen colour buffer and no copy, but the
    // frame can only be read back before it is presented.
    void SetDirect(bool direct);
    bool IsDirect() const { return direct; }
    // Off: every frame draws all of its passes, still or not.
    void SetStillLayer(bool on);
    // Draws every pass of the frame and its UI into the frame buffer (off-screen, or the
    // window's when direct); counts the draws, triangles, instances, particles and cameras.
    void Submit(const Frame& frame, const ShaderValues& globals, RenderStats& stats);
    // Copies the off-screen colour buffer to the window's; nothing to do when direct.
    void BlitToWindow(int width, int height);
    // Waits for the GPU, for frames nobody sees.
    void Finish();
    // Counts the frame; now and then drops GPU copies whose meshes and textures are gone.
    void EndFrame();
    // The last frame, RGBA, top row first. False when there is none.
    bool ReadFrame(std::vector<std::uint8_t>& rgba, int& width, int& height);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0, skinVbo = 0;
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
        // A render target's last pass drew nothing over a clear of this colour.
        bool clearedEmpty = false;
        Color emptyClear;
        std::uint32_t emptyVersion = 0;
        // A render target not made yet whose passes so far drew nothing over a clear of this
        // colour: it is made, and cleared to it, when something first samples it.
        bool clearPending = false;
        Color pendingClear;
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
        int floats = 0;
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
        GLint model = -1, viewProjection = -1, cameraPosition = -1, lightDirection = -1, lightColor = -1, ambient = -1,
              bones = -1, fogColor = -1, fogParams = -1, screenSize = -1, occluderTex = -1, occluderUv = -1;
        int passStamp = -1;
    };

    static void DeleteMesh(const GpuMesh& m);
    static void DeleteTexture(const GpuTexture& t);
    void DeleteMain();
    void Sweep();
    void EnsureMain(int width, int height);
    static GLuint Compile(GLenum stage, const std::string& source, const std::string& name);
    Program* GetProgram(const Material& material);
    GpuMesh* GetMesh(const Mesh& mesh);
    GpuTexture* GetTexture(const TexturePtr& texture);
    GLuint GetInstancedVao(const InstanceBuffer& buffer, const GpuMesh& mesh, const Mesh& cpuMesh, const Frame& frame);
    GLuint InstanceVbo(const InstanceBuffer& buffer) const { return instanceBuffers.at(buffer.Id()).vbo; }
    static void PointInstances(std::size_t firstInstance, int floats);
    void BindTexture(int unit, const TexturePtr& texture);
    void ApplyMaterial(const Program& program, const Material& material, const ShaderValues& globals);
    void UploadDynamic(const float* data, std::size_t floats);
    // Which of a screen pass's draws to make: all, those the still layer holds, or the others.
    enum class PassPart : std::uint8_t { All, Held, Rest };
    void DrawPass(const Pass& pass, std::size_t index, PassPart part, GLuint fbo, int stamp, const Frame& frame,
                  const ShaderValues& globals, RenderStats& stats);
    bool EnsureLayer(int width, int height);
    void DeleteLayer();
    bool CopyLayer(int width, int height);
    void DrawUi(const Frame& frame, const ShaderValues& globals, RenderStats& stats);

    bool gles = false;
    bool direct = false;
    std::vector<float> uiScratch; // the UI's vertices as the GPU reads them, kept between frames
    std::vector<std::pair<std::size_t, std::size_t>> uiRuns; // each UI batch's first vertex and count
    std::unordered_map<std::string, Program> programs;
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<std::uint64_t, GpuInstanceBuffer> instanceBuffers;
    std::map<std::pair<std::uint64_t, std::uint64_t>, GpuInstancedVao> instancedVaos;  // (buffer, mesh)
    GLuint white = 0;
    GLuint mainFbo = 0, mainColor = 0, mainDepth = 0;  // mainFbo is 0, the window's, when direct
    int mainWidth = 0, mainHeight = 0;
    bool mainReady = false;
    StillLayer layer;
    bool layerOn = true;
    GLuint layerFbo = 0, layerColor = 0, layerDepth = 0;
    int layerWidth = 0, layerHeight = 0;
    GLuint dynamicVao = 0, dynamicVbo = 0;
    GLuint uiVao = 0; // the dynamic buffer read as UI vertices with their occluder coordinates
    std::size_t dynamicCapacity = 0;
    int frameCount = 0;
    int fogVariant = 0;                         // the fog the frame's programs are built for
    const ShaderValues* programGlobals = nullptr; // the frame's global values, while it is drawn
    std::string programKey;                     // kept to build each draw's program key without allocating
};

} // namespace Engine::RenderDetail
