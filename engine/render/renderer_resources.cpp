// The renderer's GPU resources: images (with their textures and, when drawn
// into, framebuffers), meshes, shaders, storage buffers and materials, from
// creation through upload to removal. Drawing a frame is renderer.cpp.
#include "engine/render/renderer_state.hpp"

#include <algorithm>

namespace engine::render {

using namespace gpu;

// A failed build still gets an id: its slot keeps the error and an empty program, which
// `material_ready` reads as not ready. Callers need no separate path for broken shaders.
ShaderId Renderer::State::store_shader(Expected<gl::Program> program) {
    ShaderId id{take_id()};
    ShaderSlot& slot = shaders[id];
    if (program) {
        slot.program = std::move(program.value());
    } else {
        slot.error = program.error();
        logger()->error("{}", slot.error);
    }
    return id;
}

// Samplers are shared by description: a linear search finds an equal one and only a miss creates
// another. The default is looked up on each call, so a new default counts from the next call on.
GLuint Renderer::State::sampler_for(const std::optional<gl::SamplerDesc>& wanted) {
    const gl::SamplerDesc& desc = wanted ? *wanted : default_sampler;
    for (const gl::Sampler& s : samplers) {
        if (s.desc() == desc) return s.get();
    }
    samplers.emplace_back(desc);
    return samplers.back().get();
}

// The texture first appears in `upload_image`, so an image just added, or only reserved, gives
// null until `upload_changes` has run with its content set.
const ImageSlot* Renderer::State::drawable_image(std::uint32_t id) const {
    auto it = images.find(ImageId{id});
    if (it == images.end() || !it->second.texture) return nullptr;
    return &it->second;
}

// `slot.cpu` must hold an image. Without pixels the texture is still created or resized from the
// image's dimensions, which is how a blank render target gets its storage.
void Renderer::State::upload_image(ImageSlot& slot) {
    Image& cpu = *slot.cpu;
    const bool has_pixels = cpu.has_pixels();
    std::span<const std::uint8_t> pixels = has_pixels ? cpu.pixels() : std::span<const std::uint8_t>{};
    if (!slot.texture) {
        slot.texture.emplace(cpu.width(), cpu.height(), pixels);
    } else if (slot.texture->width() != cpu.width() || slot.texture->height() != cpu.height()) {
        slot.texture->resize(cpu.width(), cpu.height(), pixels);
        // Attached again after the resize so that cameras draw into the texture at its new size.
        // An image no camera has drawn into has no framebuffer yet.
        if (slot.framebuffer) slot.framebuffer->attach(*slot.texture);
    } else if (has_pixels) {
        // With the same size and no pixels nothing is written, so what cameras drew into the
        // texture stays.
        slot.texture->upload(pixels);
    }
    if (has_pixels) slot.premultiplied = false;
    // Must follow the uploads, which read the image's bytes through the `pixels` span.
    cpu.release_pixels();
    slot.dirty = false;
}

void Renderer::State::upload_changes() {
    for (auto& [id, slot] : images) {
        if (slot.dirty && slot.cpu) upload_image(slot);
    }
    for (auto& [id, slot] : storage) {
        if (!slot.pending) continue;
        slot.buffer.replace(*slot.pending);
        slot.pending.reset();
        // Stays true from here on: a later replacement leaves materials ready, and the buffer
        // keeps its old bytes until the next upload.
        slot.uploaded = true;
    }
}

// The answer is worked out once per frame and kept in the slot. If two batches in frame 7 use the
// same material, the first runs the checks and sets `checked_frame` to 7, and the second returns
// `ready` at once.
bool Renderer::State::material_ready(std::uint32_t id) {
    auto it = materials.find(MaterialId{id});
    if (it == materials.end()) return false;
    MaterialSlot& m = it->second;
    if (m.checked_frame == frame) return m.ready;
    m.checked_frame = frame;
    // Set before the checks so that every early return below leaves false as the kept answer.
    m.ready = false;
    auto shader = shaders.find(m.desc.shader);
    if (shader == shaders.end() || !shader->second.program) return false;
    for (const TextureBinding& t : m.desc.textures) {
        if (!drawable_image(t.image.value)) return false;
    }
    for (const StorageBinding& b : m.desc.storage) {
        auto s = storage.find(b.buffer);
        if (s == storage.end() || !s->second.uploaded) return false;
    }
    for (const UniformBinding& u : m.desc.uniforms) {
        if (u.binding == kViewBinding) {
            // Logged once rather than every frame; `edit_material` clears the flag, so a material
            // that is still wrong after an edit is reported again.
            if (!m.reported_invalid) {
                logger()->error("material {}: uniform binding {} is reserved for the view block; not drawn", id,
                                kViewBinding);
                m.reported_invalid = true;
            }
            return false;
        }
    }
    // Reached only when all else is ready, so a material waiting for a texture stays `modified`
    // and uploads its uniforms on the first check that passes.
    if (m.modified) {
        m.uniforms.clear();
        for (const UniformBinding& u : m.desc.uniforms) {
            gl::Buffer buffer;
            buffer.replace(u.bytes, GL_STATIC_DRAW);
            m.uniforms.emplace_back(u.binding, std::move(buffer));
        }
        m.modified = false;
    }
    m.ready = true;
    return true;
}

// Image framebuffers are made on first use, so images that are only shown never own one. 0 also
// names GL's default framebuffer, so callers must test for it before binding.
GLuint Renderer::State::target_framebuffer(const RenderTarget& target) {
    if (target.is_window()) return window_framebuffer ? window_framebuffer->get() : 0;
    auto it = images.find(target.image);
    if (it == images.end() || !it->second.texture) return 0;
    ImageSlot& slot = it->second;
    if (!slot.framebuffer) slot.framebuffer.emplace(*slot.texture);
    return slot.framebuffer->get();
}

// Reports the texture's size, not the CPU image's: a 64×64 target resized to 128×128 still counts
// as 64×64 until `upload_changes` runs.
platform::Size Renderer::State::target_size(const RenderTarget& target) const {
    if (target.is_window()) return {window_texture.width(), window_texture.height()};
    auto it = images.find(target.image);
    if (it == images.end() || !it->second.texture) return {};
    return {it->second.texture->width(), it->second.texture->height()};
}

void Renderer::State::ensure_window_target() {
    platform::Size size = window->drawable_size();
    // A window may report a zero drawable size; at least 1×1 keeps the texture and its framebuffer
    // valid.
    size.width = std::max(size.width, 1);
    size.height = std::max(size.height, 1);
    if (window_framebuffer && window_texture.width() == size.width && window_texture.height() == size.height) {
        return;
    }
    if (!window_framebuffer) {
        window_texture = gl::Texture2D(size.width, size.height, {});
        window_framebuffer.emplace(window_texture);
    } else {
        window_texture.resize(size.width, size.height);
        window_framebuffer->attach(window_texture);
    }
}

ImageId Renderer::add_image(Image image) {
    ImageId id{s_->take_id()};
    ImageSlot& slot = s_->images[id];
    slot.cpu = std::move(image);
    slot.dirty = true;
    return id;
}

ImageId Renderer::reserve_image() {
    ImageId id{s_->take_id()};
    s_->images[id];
    return id;
}

// An unknown id is ignored, so content that arrives after `remove_image` is dropped. An existing
// texture keeps showing the old content until the next upload.
void Renderer::set_image(ImageId id, Image image) {
    auto it = s_->images.find(id);
    if (it == s_->images.end()) return;
    it->second.cpu = std::move(image);
    it->second.dirty = true;
}

const Image* Renderer::image(ImageId id) const {
    auto it = s_->images.find(id);
    if (it == s_->images.end() || !it->second.cpu) return nullptr;
    return &*it->second.cpu;
}

bool Renderer::image_premultiplied(ImageId id) const {
    auto it = s_->images.find(id);
    if (it == s_->images.end() || !it->second.premultiplied) return false;
    const ImageSlot& slot = it->second;
    // New pixels waiting for upload replace what the cameras drew.
    return !(slot.dirty && slot.cpu && slot.cpu->has_pixels());
}

// Null for a reserved image without content. The pointer leads into the slot: it dies with
// `remove_image`, and writes made after the next upload need a new call to mark the image dirty
// again.
Image* Renderer::edit_image(ImageId id) {
    auto it = s_->images.find(id);
    if (it == s_->images.end() || !it->second.cpu) return nullptr;
    it->second.dirty = true;
    return &*it->second.cpu;
}

void Renderer::resize_image(ImageId id, int width, int height) {
    if (Image* image = edit_image(id)) image->resize(width, height);
}

// Erasing the slot drops its texture and framebuffer too. Materials that still name the id fail
// their next readiness check and are not drawn.
void Renderer::remove_image(ImageId id) { s_->images.erase(id); }

void Renderer::set_default_sampler(const gl::SamplerDesc& desc) { s_->default_sampler = desc; }

// Unlike images, the data goes to the GPU at once. The vertex array records the whole layout:
// binding 0 advances per vertex, binding 1 per instance.
MeshId Renderer::add_mesh(Mesh mesh) {
    MeshId id{s_->take_id()};
    MeshSlot& slot = s_->meshes[id];
    slot.vertices.replace(std::as_bytes(std::span(mesh.vertices)), GL_STATIC_DRAW);
    slot.indices.replace(std::as_bytes(std::span(mesh.indices)), GL_STATIC_DRAW);
    slot.index_count = static_cast<GLsizei>(mesh.indices.size());

    glBindVertexArray(slot.vao.get());
    glBindVertexBuffer(0, slot.vertices.get(), 0, sizeof(MeshVertex));
    float_attribute(0, 2, offsetof(MeshVertex, position), 0);
    float_attribute(1, 2, offsetof(MeshVertex, uv), 0);

    // The vertex array stores this buffer's name, not its content: one instance buffer serves
    // every mesh and may be refilled, but must keep its name while meshes exist.
    glBindVertexBuffer(1, s_->mesh_instances.get(), 0, sizeof(MeshInstance));
    glVertexBindingDivisor(1, 1);
    float_attribute(2, 4, offsetof(MeshInstance, linear), 1);
    float_attribute(3, 2, offsetof(MeshInstance, translation), 1);
    glEnableVertexAttribArray(4);
    glVertexAttribIFormat(4, 1, GL_UNSIGNED_INT, offsetof(MeshInstance, tag));
    glVertexAttribBinding(4, 1);
    // The index buffer binding is part of the vertex array's state, so it has to be set while the
    // array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.indices.get());
    glBindVertexArray(0);
    return id;
}

void Renderer::remove_mesh(MeshId id) { s_->meshes.erase(id); }

ShaderId Renderer::add_shader(std::string_view name, std::string_view source) {
    return s_->store_shader(gl::Program::build(name, source, mesh_shader_prelude()));
}

ShaderId Renderer::load_shader(const std::filesystem::path& path) {
    return s_->store_shader(gl::Program::load(path, mesh_shader_prelude()));
}

const std::string& Renderer::shader_error(ShaderId id) const {
    // Static because the function returns a reference, which must outlive the call for unknown ids
    // as well.
    static const std::string unknown = "unknown shader";
    auto it = s_->shaders.find(id);
    return it == s_->shaders.end() ? unknown : it->second.error;
}

StorageBufferId Renderer::add_storage_buffer(std::span<const std::byte> bytes) {
    StorageBufferId id = reserve_storage_buffer();
    replace_storage_buffer(id, bytes);
    return id;
}

StorageBufferId Renderer::reserve_storage_buffer() {
    StorageBufferId id{s_->take_id()};
    s_->storage[id];
    return id;
}

// The bytes are copied, so the caller's span may end with the call. Of several replacements before
// an upload only the last reaches the GPU.
void Renderer::replace_storage_buffer(StorageBufferId id, std::span<const std::byte> bytes) {
    auto it = s_->storage.find(id);
    if (it == s_->storage.end()) return;
    it->second.pending.emplace(bytes.begin(), bytes.end());
}

void Renderer::remove_storage_buffer(StorageBufferId id) { s_->storage.erase(id); }

MaterialId Renderer::add_material(MaterialDesc desc) {
    MaterialId id{s_->take_id()};
    s_->materials[id].desc = std::move(desc);
    return id;
}

MaterialDesc* Renderer::edit_material(MaterialId id) {
    auto it = s_->materials.find(id);
    if (it == s_->materials.end()) return nullptr;
    it->second.modified = true;
    it->second.reported_invalid = false;
    // Forces a new check even when the material was already checked in the current frame.
    it->second.checked_frame = 0;
    return &it->second.desc;
}

void Renderer::mark_material_modified(MaterialId id) { (void)edit_material(id); }

void Renderer::remove_material(MaterialId id) { s_->materials.erase(id); }

platform::Size Renderer::target_size(const RenderTarget& target) const { return s_->target_size(target); }

}  // namespace engine::render
