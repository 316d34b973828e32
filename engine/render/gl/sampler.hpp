#pragma once
// Sampler descriptions and GL sampler objects. The default is nearest
// filtering with edges clamped, which keeps pixel art sharp.
#include "engine/render/gl/gl.hpp"

#include <cstdint>

namespace engine::render::gl {

enum class Filter : std::uint8_t { Nearest, Linear };
enum class Wrap : std::uint8_t { ClampToEdge, Repeat, MirroredRepeat };

struct SamplerDesc {
    Filter mag = Filter::Nearest;
    Filter min = Filter::Nearest;
    Filter mipmap = Filter::Nearest;
    Wrap wrap_u = Wrap::ClampToEdge;
    Wrap wrap_v = Wrap::ClampToEdge;
    float lod_min = 0;
    float lod_max = 32;

    static SamplerDesc nearest() { return {}; }
    static SamplerDesc linear() { return {Filter::Linear, Filter::Linear, Filter::Linear}; }
    friend bool operator==(const SamplerDesc&, const SamplerDesc&) = default;
};

class Sampler {
public:
    Sampler() = default;
    explicit Sampler(const SamplerDesc& desc);
    GLuint get() const { return name_.get(); }
    const SamplerDesc& desc() const { return desc_; }

private:
    SamplerName name_;
    SamplerDesc desc_;
};

}  // namespace engine::render::gl
