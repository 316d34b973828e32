// Drawing a frame: the cameras' lists sorted into phases, instance data
// written once for all cameras, then one pass per camera. The GPU objects
// drawn with are renderer_resources.cpp's.
#include "engine/render/renderer_state.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace engine::render {

namespace {

// The view block every shader of the renderer declares.
constexpr std::string_view kViewBlock = R"(layout(std140, binding = 0) uniform View {
    mat4 clip_from_world;
    vec4 target;
} view;
)";

// The two columns in `instance_linear` are (a, b) and (c, d), as fill_linear writes them. The
// translation has had the camera's position subtracted on the CPU, so mesh_to_camera yields
// camera-relative units and must not subtract it again. The locations are a contract with the
// vertex array that feeds MeshInstance.
constexpr std::string_view kMeshInputs = R"(#ifdef VERTEX
layout(location = 0) in vec2 vertex_position;
layout(location = 1) in vec2 vertex_uv;
layout(location = 2) in vec4 instance_linear;
layout(location = 3) in vec2 instance_translation;
layout(location = 4) in uint instance_mesh_tag;
vec2 mesh_to_camera(vec2 local) {
    return mat2(instance_linear.xy, instance_linear.zw) * local + instance_translation;
}
vec4 camera_to_clip(vec2 p) { return view.clip_from_world * vec4(p, 0.0, 1.0); }
#endif
)";

}  // namespace

// The view block comes first because camera_to_clip uses `view`. The string is built on the first
// call and lives until the program ends, so the returned view stays valid.
std::string_view mesh_shader_prelude() {
    static const std::string prelude = std::string(kViewBlock) + std::string(kMeshInputs);
    return prelude;
}

using namespace gpu;

namespace {

// Built with kViewBlock as its prelude. An instance with a rim width draws
// a sprite's rim (SpriteOutline) in its colour: its quad grows by the rim's
// width on every side and takes the rim from the ink of its own part of the
// image. The sprite's image is another instance, after the rims of its piece
// (TransparentPhase).
constexpr std::string_view kSpriteShader = R"(#ifdef VERTEX
layout(location = 0) in vec4 instance_linear;
layout(location = 1) in vec2 instance_translation;
layout(location = 2) in vec4 instance_color;
layout(location = 3) in vec4 instance_uv;  // top-left and bottom-right corners
layout(location = 4) in float instance_outline_width;  // texels; above 0: a rim
layout(binding = 0) uniform sampler2D image;
out vec2 uv;
out vec4 tint;
flat out vec2 rim_step;  // the rim's width in texture coordinates; 0: an image
flat out vec4 own_part;  // the shown part of the image: lowest, highest corner
void main() {
    const vec2 corners[4] = vec2[4](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5), vec2(0.5, 0.5));
    vec2 c = corners[gl_VertexID];
    rim_step = vec2(0.0);
    if (instance_outline_width > 0.0) {
        vec2 texel = 1.0 / vec2(textureSize(image, 0));
        vec2 shown = abs(instance_uv.zw - instance_uv.xy) / texel;
        if (shown.x > 0.0 && shown.y > 0.0) {
            c *= (shown + 2.0 * instance_outline_width) / shown;
            rim_step = instance_outline_width * texel;
        } else {
            c = vec2(0.0);  // no ink to draw a rim round: an empty quad
        }
    }
    vec2 p = mat2(instance_linear.xy, instance_linear.zw) * c + instance_translation;
    gl_Position = view.clip_from_world * vec4(p, 0.0, 1.0);
    uv = mix(instance_uv.xy, instance_uv.zw, vec2(c.x + 0.5, 0.5 - c.y));
    tint = instance_color;
    own_part = vec4(min(instance_uv.xy, instance_uv.zw), max(instance_uv.xy, instance_uv.zw));
}
#endif
#ifdef FRAGMENT
in vec2 uv;
in vec4 tint;
flat in vec2 rim_step;
flat in vec4 own_part;
layout(binding = 0) uniform sampler2D image;
// The image was drawn into by a camera: its colours are multiplied by alpha.
layout(location = 0) uniform bool premultiplied;
out vec4 color;
bool in_own_part(vec2 at) { return all(greaterThanEqual(at, own_part.xy)) && all(lessThan(at, own_part.zw)); }
// The rim's alpha from the ink `at`: none outside the sprite's own part.
float rim_from(vec2 at) { return in_own_part(at) ? tint.a * texture(image, at).a : 0.0; }
void main() {
    if (rim_step.x > 0.0) {
        // Four copies laid one over another: each covers what the ones
        // before it left uncovered.
        float a = rim_from(uv + vec2(rim_step.x, 0.0));
        a += rim_from(uv - vec2(rim_step.x, 0.0)) * (1.0 - a);
        a += rim_from(uv + vec2(0.0, rim_step.y)) * (1.0 - a);
        a += rim_from(uv - vec2(0.0, rim_step.y)) * (1.0 - a);
        if (a <= 0.0) discard;
        color = vec4(tint.rgb, a);
        return;
    }
    vec4 texel = texture(image, uv);
    if (premultiplied && texel.a > 0.0) texel.rgb /= texel.a;
    color = texel * tint;
}
#endif
)";

// Matches the std140 block in kViewBlock byte for byte: 64 bytes of matrix, then 16 of target,
// with no padding. A new field must be added in both places and follow std140 alignment.
struct ViewBlock {
    float clip_from_world[16];
    float target[4];
};

// The span only borrows the memory; the data must outlive the upload it is passed to.
std::span<const std::byte> as_bytes_of(const void* data, std::size_t size) {
    return {static_cast<const std::byte*>(data), size};
}

}  // namespace

namespace {

// Column-major matrix mapping camera-relative world units to clip space.
// Targets keep their top row first, so y is flipped.
ViewBlock make_view_block(const CameraView& view, platform::Size target, float scale_factor) {
    const OrthographicProjection& p = view.projection;
    // `scale` is world units per projection unit: a width of 800 at scale 2 shows 1600 units. A
    // zero width, height or scale would divide by zero below, so the projection must have none.
    double w = static_cast<double>(p.width) * p.scale;
    double h = static_cast<double>(p.height) * p.scale;
    // The origin is the fraction of the view that lies left of and below the camera. At 0.5 and a
    // width of 800, left is −400, so x −400 maps to −1 and x 400 to 1.
    double left = -w * p.viewport_origin.x;
    double bottom = -h * p.viewport_origin.y;
    ViewBlock block{};
    block.clip_from_world[0] = static_cast<float>(2.0 / w);
    block.clip_from_world[5] = static_cast<float>(-2.0 / h);
    block.clip_from_world[12] = static_cast<float>(-2.0 * left / w - 1.0);
    // With y negated, y = bottom gives −2·bottom/h + 2·bottom/h + 1 = 1 and the top edge gives −1.
    // The view's top thus lands in row 0 of the target.
    block.clip_from_world[13] = static_cast<float>(2.0 * bottom / h + 1.0);
    // The third column stays zero, so depth has no influence on the position.
    block.clip_from_world[15] = 1.0f;
    block.target[0] = static_cast<float>(target.width);
    block.target[1] = static_cast<float>(target.height);
    block.target[2] = scale_factor;
    return block;
}

// Folds the item's size into the matrix: sx scales the x axis (a, b) and sy the y axis (c, d). The
// shader can then use one unit quad for sprites of any size.
void fill_linear(float out[4], const Affine2& m, float sx, float sy) {
    out[0] = m.a * sx;
    out[1] = m.b * sx;
    out[2] = m.c * sy;
    out[3] = m.d * sy;
}

}  // namespace

// Appends one instance per entry of the sprite order, even for a rim that draws nothing. That
// keeps position i of the order at instance `sprite_base + i`, which the draw call counts on;
// skipping an entry would shift all later ones.
void Renderer::State::append_sprites(const CameraDraw& camera, const TransparentPhase& phase) {
    // The subtraction is done in double so that small offsets survive far from the origin. With tx
    // 10,000,000, an anchor shift of 0.25 and a camera at 9,999,990 the result is 9.75; in float
    // the quarter would be rounded away and give 10.
    const double cx = camera.view.position.x, cy = camera.view.position.y;
    const auto& order = phase.sprite_order();
    for (const Batch& batch : phase.batches()) {
        if (batch.kind != ItemKind::Sprite) continue;
        // Stays 1 × 1 for plain colour, so such a sprite without a custom size is one unit wide
        // before its transform.
        Vec2 image_size{1, 1};
        if (const ImageSlot* img = drawable_image(batch.key)) {
            image_size = {static_cast<float>(img->texture->width()), static_cast<float>(img->texture->height())};
        }
        for (std::uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
            // The top bit is a flag and not part of the index, so it is masked off before
            // `camera.sprites` is read.
            const bool rim_draw = (order[i] & kRimDraw) != 0;
            const SpriteItem& s = camera.sprites[order[i] & ~kRimDraw];
            SpriteInstance& out = sprite_data.emplace_back();
            Vec2 size = image_size;
            if (s.rect) {
                size = {s.rect->width, s.rect->height};
                // Texels become fractions of the whole image: x 32 and width 16 in an image 128
                // wide give 0.25 and 0.375.
                out.uv[0] = s.rect->x / image_size.x;
                out.uv[1] = s.rect->y / image_size.y;
                out.uv[2] = (s.rect->x + s.rect->width) / image_size.x;
                out.uv[3] = (s.rect->y + s.rect->height) / image_size.y;
            } else {
                out.uv[0] = out.uv[1] = 0;
                out.uv[2] = out.uv[3] = 1;
            }
            // Changes the size in the world but not the part of the image shown. It comes after
            // the rect, whose size it overrides, and before the matrix and anchor, which both use
            // the final size.
            if (s.custom_size) size = *s.custom_size;
            fill_linear(out.linear, s.transform, size.x, size.y);
            // The anchor is a fraction of the size measured from the centre. The quad is drawn
            // about its centre, so moving it back by the transformed anchor puts the anchor point
            // on the entity's position.
            Vec2 shift = s.transform.apply_linear(s.anchor.mul(size));
            out.translation[0] = static_cast<float>(static_cast<double>(s.transform.tx) - shift.x - cx);
            out.translation[1] = static_cast<float>(static_cast<double>(s.transform.ty) - shift.y - cy);
            Color color = s.color;
            out.outline_width = 0;
            if (rim_draw) {
                // The phase lists rims only of sprites that refer to one; a
                // rim without width draws nothing.
                const SpriteOutline* rim =
                    s.outline <= camera.outlines.size() ? &camera.outlines[s.outline - 1] : nullptr;
                // An outline number past the end of the list gives a null rim, and it is handled
                // like one without width: a transparent instance that blending leaves invisible.
                const bool drawn = rim && rim->width > 0;
                color = drawn ? rim->color : Color::transparent();
                // The rim fades with its sprite: a rim alpha of 0.8 on a sprite at 0.5 gives 0.4.
                color.a *= s.color.a;
                out.outline_width = drawn ? rim->width : 0.0f;
            }
            out.color[0] = color.r;
            out.color[1] = color.g;
            out.color[2] = color.b;
            out.color[3] = color.a;
        }
    }
}

// Follows the mesh order from start to end, so a batch's `first` counts straight into these
// instances once the pass's base is added. A mesh's vertices already carry its size, hence the
// scale of 1.
void Renderer::State::append_meshes(const CameraDraw& camera, const TransparentPhase& phase) {
    const double cx = camera.view.position.x, cy = camera.view.position.y;
    for (std::uint32_t index : phase.mesh_order()) {
        const MeshItem& m = camera.meshes[index];
        MeshInstance& out = mesh_data.emplace_back();
        fill_linear(out.linear, m.transform, 1, 1);
        out.translation[0] = static_cast<float>(static_cast<double>(m.transform.tx) - cx);
        out.translation[1] = static_cast<float>(static_cast<double>(m.transform.ty) - cy);
        out.tag = m.tag;
        out.pad = 0;
    }
}

void Renderer::State::draw_mesh_batch(const Batch& batch, std::uint32_t base, GLuint target_image,
                                      GLuint& bound_program) {
    // The phase asks for readiness by material alone, so a mesh may still be absent here. The
    // batch is then skipped and its instances stay unused.
    auto mesh = meshes.find(MeshId{batch.mesh});
    if (mesh == meshes.end()) return;
    // Looked up without a check because the phase leaves out items whose material is not ready.
    // The same holds for the images, shader and buffers used below: material_ready has to vouch
    // for each of them.
    MaterialSlot& m = materials.find(MaterialId{batch.key})->second;
    for (const TextureBinding& t : m.desc.textures) {
        const ImageSlot* img = drawable_image(t.image.value);
        // OpenGL leaves the result undefined when a texture is sampled while it is being drawn
        // into. The test runs before any state is bound, so leaving here disturbs nothing.
        if (img->texture->get() == target_image) {
            // `insert` reports true just the first time, which limits the warning to one per
            // image. Sprites share the set, so an image already reported there is not reported
            // again here.
            if (warned.insert(t.image.value).second) {
                logger()->warn("material {} samples image {}, the target it draws into; not drawn", batch.key,
                               t.image.value);
            }
            return;
        }
    }
    GLuint program = shaders.find(m.desc.shader)->second.program->get();
    // `bound_program` is shared with the sprite path in draw_pass. Both must update it when they
    // switch, or the next batch would draw with the wrong program.
    if (program != bound_program) {
        glUseProgram(program);
        bound_program = program;
    }
    for (const TextureBinding& t : m.desc.textures) {
        const ImageSlot* img = drawable_image(t.image.value);
        glActiveTexture(GL_TEXTURE0 + t.unit);
        glBindTexture(GL_TEXTURE_2D, img->texture->get());
        // The material's own sampler wins over the image's. If neither is set, sampler_for
        // receives an empty value.
        glBindSampler(t.unit, sampler_for(t.sampler ? t.sampler : img->cpu->sampler));
    }
    for (const auto& [binding, buffer] : m.uniforms) glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer.get());
    for (const StorageBinding& b : m.desc.storage) {
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, b.binding, storage.find(b.buffer)->second.buffer.get());
    }
    glBindVertexArray(mesh->second.vao.get());
    // The indices come from the element buffer recorded in the vertex array, so the pointer is an
    // offset of zero. If an earlier camera added 5 mesh instances and this batch starts at 2,
    // drawing starts at instance 7.
    glDrawElementsInstancedBaseInstance(GL_TRIANGLES, mesh->second.index_count, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(batch.count), base + batch.first);
    ++draw_calls;
}

// Needs the instance and view buffers already uploaded for the frame, since it draws from them by
// offset. The batches run in the phase's order, back to front; without a depth test that order
// alone decides what covers what.
void Renderer::State::draw_pass(const Pass& pass) {
    const CameraView& view = pass.camera->view;
    GLuint framebuffer = target_framebuffer(view.target);
    if (framebuffer == 0) return;  // an image target without content yet
    platform::Size size = target_size(view.target);
    // Found after the framebuffer check, since an image target must exist by now for the lookup to
    // be dereferenced. The batches compare their textures with this name.
    GLuint target_image = view.target.is_window() ? window_texture.get()
                                                  : images.find(view.target.image)->second.texture->get();

    // Blending multiplies colour by alpha as it writes: red 1.0 at alpha 0.5 over a transparent
    // target is stored as 0.5. The mark makes the sprite shader divide it out again when this
    // image is shown.
    if (!view.target.is_window()) images.find(view.target.image)->second.premultiplied = true;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    Viewport vp = view.viewport.value_or(Viewport{0, 0, size.width, size.height});
    glViewport(vp.x, vp.y, vp.width, vp.height);
    if (view.clear != ClearMode::None) {
        Color c = view.clear == ClearMode::Color ? view.clear_color : Color::transparent();
        // glClear ignores the viewport but obeys the scissor. Without it, a camera covering half
        // of the target would wipe what an earlier camera drew in the other half.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.width, vp.height);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // OpenGL accepts only offsets that are multiples of the uniform buffer alignment, which
    // render() provides through its stride.
    glBindBufferRange(GL_UNIFORM_BUFFER, kViewBinding, view_blocks.get(), static_cast<GLintptr>(pass.view_offset),
                      sizeof(ViewBlock));

    // Zero is no program in use here, so the first batch of a pass always binds its own, whatever
    // the previous pass left behind.
    GLuint bound_program = 0;
    for (const Batch& batch : pass.phase->batches()) {
        if (batch.kind == ItemKind::Mesh) {
            draw_mesh_batch(batch, pass.mesh_base, target_image, bound_program);
            continue;
        }
        // Key 0 is plain colour: it draws with the white texel, so the tint comes through
        // unchanged and the same shader serves both cases.
        const ImageSlot* img = batch.key ? drawable_image(batch.key) : nullptr;
        if (img && img->texture->get() == target_image) {
            if (warned.insert(batch.key).second) {
                logger()->warn("a sprite shows image {}, the target it is drawn into; not drawn", batch.key);
            }
            continue;
        }
        if (bound_program != sprite_program.get()) {
            glUseProgram(sprite_program.get());
            bound_program = sprite_program.get();
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, img ? img->texture->get() : white.get());
        glBindSampler(0, sampler_for(img ? img->cpu->sampler : std::nullopt));
        // A uniform keeps its value in the program between draws, so it is set for both outcomes;
        // otherwise a batch after a camera's image would be divided by alpha too. It must follow
        // glUseProgram.
        glUniform1i(0, img && img->premultiplied ? 1 : 0);
        glBindVertexArray(sprite_vao.get());
        // Four vertices make the quad, with corners chosen by gl_VertexID and no vertex buffer.
        // The base instance offsets the instance attributes into this camera's share of the common
        // buffer.
        glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.count),
                                          pass.sprite_base + batch.first);
        ++draw_calls;
    }
}

Renderer::Renderer(platform::Window& window) : s_(std::make_unique<State>()) { s_->window = &window; }

// Defined here, where State is a complete type, as the unique_ptr needs it to delete one.
Renderer::~Renderer() = default;

Expected<std::unique_ptr<Renderer>> Renderer::create(platform::Window& window) {
    // Has to come first: the version query and the GL objects made below act on the calling
    // thread's current context.
    window.make_current();
    int version = epoxy_gl_version();
    // The version is ten times the major number plus the minor, so 4.3 reads 43 and 4.6 reads 46.
    if (version < 43) {
        return Error{fmt::format("OpenGL 4.3 is needed, the context offers {}.{}", version / 10, version % 10)};
    }
    gl::install_debug_output();
    std::unique_ptr<Renderer> renderer(new Renderer(window));
    State& s = *renderer->s_;

    auto sprite = gl::Program::build("sprite", kSpriteShader, kViewBlock);
    if (!sprite) return Error{sprite.error()};
    s.sprite_program = std::move(sprite.value());

    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &s.ubo_alignment);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    s.white = gl::Texture2D(1, 1, white);

    glBindVertexArray(s.sprite_vao.get());
    glBindVertexBuffer(0, s.sprite_instances.get(), 0, sizeof(SpriteInstance));
    // Advances the attributes once per instance instead of once per vertex, so the four corners of
    // a quad share one SpriteInstance.
    glVertexBindingDivisor(0, 1);
    // The attribute numbers must match the locations in kSpriteShader. The vertex array remembers
    // the buffer bound above, so later uploads have to refill that buffer and not swap it for
    // another.
    float_attribute(0, 4, offsetof(SpriteInstance, linear), 0);
    float_attribute(1, 2, offsetof(SpriteInstance, translation), 0);
    float_attribute(2, 4, offsetof(SpriteInstance, color), 0);
    float_attribute(3, 4, offsetof(SpriteInstance, uv), 0);
    float_attribute(4, 1, offsetof(SpriteInstance, outline_width), 0);
    glBindVertexArray(0);
    s.ensure_window_target();
    return renderer;
}

// Works in two halves: first the phases and data of all cameras are gathered on the CPU, then they
// are uploaded once and drawn pass by pass. Drawing cannot start earlier, because the passes hold
// offsets into buffers shared by all cameras.
void Renderer::render(std::span<const CameraDraw> cameras) {
    State& s = *s_;
    ++s.frame;
    s.draw_calls = 0;
    // Must precede building the phases, whose readiness test looks at what is on the GPU now.
    s.upload_changes();
    s.ensure_window_target();

    // Sorts indices, leaving the caller's span untouched. Equal orders keep the order given, so a
    // later camera of the same order draws on top.
    std::vector<std::size_t> order(cameras.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return cameras[a].view.order < cameras[b].view.order; });
    while (s.phases.size() < cameras.size()) s.phases.push_back(std::make_unique<TransparentPhase>());

    s.sprite_data.clear();
    s.mesh_data.clear();
    s.view_data.clear();
    s.passes.clear();
    // Rounds the block's size up to a multiple of the alignment: 80 bytes take 256 when the
    // alignment is 256, and 128 when it is 64.
    const std::size_t view_stride =
        (sizeof(ViewBlock) + static_cast<std::size_t>(s.ubo_alignment) - 1) / s.ubo_alignment * s.ubo_alignment;
    const ReadyFn ready = [&s](ItemKind kind, std::uint32_t key) {
        if (kind == ItemKind::Sprite) return key == 0 || s.drawable_image(key) != nullptr;
        return s.material_ready(key);
    };
    for (std::size_t k = 0; k < order.size(); ++k) {
        const CameraDraw& camera = cameras[order[k]];
        TransparentPhase& phase = *s.phases[k];
        phase.build(camera.view, camera.sprites, camera.meshes, ready);
        // The bases are the sizes before this camera appends anything, which makes them the start
        // of its share. Taking them after the two appends would point past its data.
        Pass pass{&camera, &phase, static_cast<std::uint32_t>(s.sprite_data.size()),
                  static_cast<std::uint32_t>(s.mesh_data.size()), s.view_data.size()};
        s.append_sprites(camera, phase);
        s.append_meshes(camera, phase);
        float scale = camera.view.target.is_window() ? s.window->scale_factor() : camera.view.target_scale_factor;
        ViewBlock block = make_view_block(camera.view, s.target_size(camera.view.target), scale);
        // Grows by a whole stride although fewer bytes are copied; the rest is padding that puts
        // the next camera's block on an aligned offset.
        s.view_data.resize(s.view_data.size() + view_stride);
        std::memcpy(s.view_data.data() + pass.view_offset, &block, sizeof(block));
        s.passes.push_back(pass);
    }
    // The three uploads come after the loop, when the vectors have reached their final size, and
    // before the first pass reads them.
    s.sprite_instances.replace(as_bytes_of(s.sprite_data.data(), s.sprite_data.size() * sizeof(SpriteInstance)),
                               GL_STREAM_DRAW);
    s.mesh_instances.replace(as_bytes_of(s.mesh_data.data(), s.mesh_data.size() * sizeof(MeshInstance)),
                             GL_STREAM_DRAW);
    s.view_blocks.replace(s.view_data, GL_STREAM_DRAW);

    // The whole pipeline state, set once per frame: no depth, no culling (the
    // flipped projection turns triangles around), blending of straight alpha,
    // and sRGB encoding on write.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Colour is weighted by its alpha, but alpha itself is added with weight one. Alpha 0.5 over
    // 0.5 gives 0.5 + 0.5 × 0.5 = 0.75, the true coverage; weighting it too would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_FRAMEBUFFER_SRGB);
    // Passes point at the caller's cameras and at the phases, so they are good just for this call.
    for (const Pass& pass : s.passes) s.draw_pass(pass);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::present() {
    State& s = *s_;
    platform::Size size = s.window->drawable_size();
    // Without a window framebuffer there is nothing to copy, yet the buffers are still swapped.
    if (s.window_framebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.window_framebuffer->get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The bytes are sRGB already; copy them without conversion, and turn
        // the image over since the screen counts rows from the bottom.
        glDisable(GL_FRAMEBUFFER_SRGB);
        // The destination's y runs from height to 0, which turns the picture over. If the window's
        // size differs from the texture's, the copy is stretched to fit.
        glBlitFramebuffer(0, 0, s.window_texture.width(), s.window_texture.height(), 0, size.height, size.width, 0,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Restored so that the setting render() made is not lost to other drawing between frames.
        glEnable(GL_FRAMEBUFFER_SRGB);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    s.window->swap_buffers();
}

std::vector<std::uint8_t> Renderer::read_pixels(const RenderTarget& target) {
    State& s = *s_;
    // An empty result is the sign of failure: no framebuffer for the target, or a size of zero.
    // capture() turns it into an error text.
    GLuint framebuffer = s.target_framebuffer(target);
    platform::Size size = s.target_size(target);
    std::vector<std::uint8_t> pixels;
    if (framebuffer == 0 || size.width == 0 || size.height == 0) return pixels;
    pixels.resize(static_cast<std::size_t>(size.width) * size.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows are packed without gaps, as the buffer's size assumes. At an alignment of 8, a row of 3
    // pixels would take 16 bytes instead of 12 and overrun it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Row 0 is the top of the picture, since the projection draws targets that way up; the pixels
    // need no turning over before they are saved.
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}


// Counts instanced calls since the last render() began, so a batch of many sprites adds one and a
// skipped batch adds none.
std::size_t Renderer::last_draw_calls() const { return s_->draw_calls; }

}  // namespace engine::render
