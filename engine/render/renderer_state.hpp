#pragma once
// What the renderer holds on the GPU, shared by the two halves of the
// renderer: renderer_resources.cpp (images, meshes, shaders, storage buffers
// and materials: creating, uploading, freeing) and renderer.cpp (drawing a
// frame from the cameras' lists). Private to engine/render.
#include "engine/log/log.hpp"
#include "engine/render/gl/buffer.hpp"
#include "engine/render/gl/program.hpp"
#include "engine/render/gl/texture.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/renderer.hpp"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::render {

namespace gpu {

inline const std::shared_ptr<spdlog::logger>& logger() {
    static auto l = log::target("engine::render");
    return l;
}

struct SpriteInstance {
    float linear[4];
    float translation[2];
    float color[4];
    float uv[4];
    // Texels; above 0: this instance draws the rim of that width in `color`
    // rather than the image (a sprite with a rim has one instance of each).
    float outline_width;
};
static_assert(sizeof(SpriteInstance) == 60);

struct MeshInstance {
    float linear[4];
    float translation[2];
    std::uint32_t tag;
    std::uint32_t pad;
};
static_assert(sizeof(MeshInstance) == 32);
struct ImageSlot {
    std::optional<Image> cpu;  // none: reserved, no content yet
    bool dirty = false;
    // Drawing with straight alpha into an image leaves its colours multiplied
    // by alpha (over a transparent clear, a half-covered pixel holds half its
    // colour); showing such an image must divide that out again, or soft
    // edges of what was drawn into it turn dark.
    bool premultiplied = false;
    std::optional<gl::Texture2D> texture;
    std::optional<gl::Framebuffer> framebuffer;
};

struct MeshSlot {
    gl::Buffer vertices;
    gl::Buffer indices;
    gl::VertexArray vao;
    GLsizei index_count = 0;
};

struct ShaderSlot {
    std::optional<gl::Program> program;
    std::string error;
};

struct StorageSlot {
    std::optional<std::vector<std::byte>> pending;  // bytes not uploaded yet
    bool uploaded = false;
    gl::Buffer buffer;
};

struct MaterialSlot {
    MaterialDesc desc;
    bool modified = true;
    std::vector<std::pair<std::uint32_t, gl::Buffer>> uniforms;
    std::uint64_t checked_frame = 0;
    bool ready = false;
    bool reported_invalid = false;
};

// One camera's work in the frame.
struct Pass {
    const CameraDraw* camera;
    TransparentPhase* phase;
    std::uint32_t sprite_base;
    std::uint32_t mesh_base;
    std::size_t view_offset;
};

// Vertex attribute `index` reads `components` floats at `offset` of the
// vertex array's buffer binding `binding`.
inline void float_attribute(GLuint index, GLint components, GLuint offset, GLuint binding) {
    glEnableVertexAttribArray(index);
    glVertexAttribFormat(index, components, GL_FLOAT, GL_FALSE, offset);
    glVertexAttribBinding(index, binding);
}

}  // namespace gpu

struct Renderer::State {
    platform::Window* window = nullptr;
    std::uint32_t next_id = 1;
    std::uint64_t frame = 0;
    std::size_t draw_calls = 0;

    std::unordered_map<ImageId, gpu::ImageSlot> images;
    std::unordered_map<MeshId, gpu::MeshSlot> meshes;
    std::unordered_map<ShaderId, gpu::ShaderSlot> shaders;
    std::unordered_map<StorageBufferId, gpu::StorageSlot> storage;
    std::unordered_map<MaterialId, gpu::MaterialSlot> materials;

    gl::SamplerDesc default_sampler;
    std::vector<gl::Sampler> samplers;
    std::unordered_set<std::uint32_t> warned;  // images warned about as feedback targets

    gl::Program sprite_program;
    gl::VertexArray sprite_vao;
    gl::Buffer sprite_instances;
    gl::Buffer mesh_instances;
    gl::Buffer view_blocks;
    GLint ubo_alignment = 256;
    gl::Texture2D white;

    gl::Texture2D window_texture;
    std::optional<gl::Framebuffer> window_framebuffer;

    // Reused every frame.
    std::vector<std::unique_ptr<TransparentPhase>> phases;
    std::vector<gpu::SpriteInstance> sprite_data;
    std::vector<gpu::MeshInstance> mesh_data;
    std::vector<std::byte> view_data;
    std::vector<gpu::Pass> passes;

    std::uint32_t take_id() { return next_id++; }

    // Resources (renderer_resources.cpp).
    ShaderId store_shader(Expected<gl::Program> program);
    GLuint sampler_for(const std::optional<gl::SamplerDesc>& wanted);
    // An image with a texture, or null.
    const gpu::ImageSlot* drawable_image(std::uint32_t id) const;
    void upload_image(gpu::ImageSlot& slot);
    void upload_changes();
    // Whether a material's shader, textures and buffers are all on the GPU;
    // re-uploads its uniforms when it was modified.
    bool material_ready(std::uint32_t id);
    // The framebuffer of a target, or 0 with nothing to draw into.
    GLuint target_framebuffer(const RenderTarget& target);
    platform::Size target_size(const RenderTarget& target) const;
    void ensure_window_target();

    // Drawing (renderer.cpp).
    void append_sprites(const CameraDraw& camera, const TransparentPhase& phase);
    void append_meshes(const CameraDraw& camera, const TransparentPhase& phase);
    void draw_pass(const gpu::Pass& pass);
    void draw_mesh_batch(const Batch& batch, std::uint32_t base, GLuint target_image, GLuint& bound_program);
};

}  // namespace engine::render
