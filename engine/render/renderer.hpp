#pragma once
// The drawing back end on OpenGL 4.3 core. It keeps the GPU side of images,
// meshes, shaders, materials and storage buffers under ids, and each frame
// draws the cameras' lists: cameras in ascending order into their targets,
// each camera's items in one transparent phase, back to front, alpha blended.
//
// Every target, the window included, is drawn top row first into an sRGB
// colour image; the window's image is copied to the screen by `present`.
// The renderer needs the window's GL context to be current on the calling
// thread for its whole life.
#include "engine/error/expected.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/draw_items.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

class Renderer {
public:
    static Expected<std::unique_ptr<Renderer>> create(platform::Window& window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Images. A reserved image exists but has no content yet (still
    // loading); what draws from it is skipped until `set_image`.
    ImageId add_image(Image image);
    ImageId reserve_image();
    void set_image(ImageId id, Image image);
    // Null when unknown or not set yet.
    const Image* image(ImageId id) const;
    // Whether a camera drew into the image since its pixels were last set
    // (counting pixels waiting to be uploaded): its colours are then
    // multiplied by alpha, and whatever shows it must divide that out.
    bool image_premultiplied(ImageId id) const;
    // Edit access; the image is uploaded again before the next frame.
    Image* edit_image(ImageId id);
    // New size, content zeros; a camera drawing into it follows the new size.
    void resize_image(ImageId id, int width, int height);
    void remove_image(ImageId id);
    // Sampler of images that set none. Nearest with clamped edges at start.
    void set_default_sampler(const gl::SamplerDesc& desc);

    MeshId add_mesh(Mesh mesh);
    void remove_mesh(MeshId id);

    // Builds a material shader from one GLSL file's text. Material shaders
    // get a prelude with the view block and the vertex inputs (see
    // mesh_shader_prelude()). A shader that does not build is logged with the
    // driver's message; materials using it draw nothing.
    ShaderId add_shader(std::string_view name, std::string_view source);
    ShaderId load_shader(const std::filesystem::path& path);
    // The build error of a shader, empty when it built.
    const std::string& shader_error(ShaderId id) const;

    // Storage buffers, replaced whole; a reserved one has no content yet.
    StorageBufferId add_storage_buffer(std::span<const std::byte> bytes);
    StorageBufferId reserve_storage_buffer();
    void replace_storage_buffer(StorageBufferId id, std::span<const std::byte> bytes);
    void remove_storage_buffer(StorageBufferId id);

    MaterialId add_material(MaterialDesc desc);
    // Edit access that marks the material modified: its uniform data is
    // uploaded again and its bindings resolved anew before it next draws.
    MaterialDesc* edit_material(MaterialId id);
    void mark_material_modified(MaterialId id);
    void remove_material(MaterialId id);

    // Draws one frame of every camera.
    void render(std::span<const CameraDraw> cameras);
    // Shows the window's image and swaps buffers.
    void present();

    // The target's pixels as RGBA8 (sRGB bytes), top row first; empty when
    // the target has no image.
    std::vector<std::uint8_t> read_pixels(const RenderTarget& target);
    // Size in physical pixels of a target (the window: its drawable size).
    platform::Size target_size(const RenderTarget& target) const;

    // Draw calls of the last frame, for tests and diagnostics.
    std::size_t last_draw_calls() const;

private:
    struct State;
    explicit Renderer(platform::Window& window);
    std::unique_ptr<State> s_;
};

// Declarations every material shader sees after its #version line:
//   uniform block `view` (binding 0): mat4 clip_from_world, vec4 target
//     (width, height in pixels, scale factor, 0);
//   vertex stage inputs: vertex_position (vec2, location 0), vertex_uv
//     (vec2, 1), instance_linear (vec4: the 2×2 part by columns, 2),
//     instance_translation (vec2, 3), instance_mesh_tag (uint, 4);
//   helpers mesh_to_camera(vec2 local), the vertex in world units relative
//   to the camera position (kept small for float precision far from the
//   origin), and camera_to_clip(vec2 p).
std::string_view mesh_shader_prelude();

}  // namespace engine::render
