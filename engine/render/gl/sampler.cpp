/*
 * Turns a sampler description into a GL sampler object. The constructor creates the object and
 * sets each parameter once, with two helpers that map the engine's enums to GL's.
 */
#include "engine/render/gl/sampler.hpp"

namespace engine::render::gl {

namespace {
GLint wrap_mode(Wrap wrap) {
    switch (wrap) {
        case Wrap::Repeat: return GL_REPEAT;
        case Wrap::MirroredRepeat: return GL_MIRRORED_REPEAT;
        default: return GL_CLAMP_TO_EDGE;
    }
}
GLint min_mode(Filter min, Filter mip) {
    // GL folds both choices into one enum: a Linear min with a Nearest mip gives
    // GL_LINEAR_MIPMAP_NEAREST, smooth within a level but with a hard step between levels.
    if (min == Filter::Nearest) return mip == Filter::Nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR;
    return mip == Filter::Nearest ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}
}  // namespace

Sampler::Sampler(const SamplerDesc& desc) : desc_(desc) {
    GLuint id = 0;
    glGenSamplers(1, &id);
    name_ = SamplerName(id);
    glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, desc.mag == Filter::Nearest ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, min_mode(desc.min, desc.mipmap));
    glSamplerParameteri(id, GL_TEXTURE_WRAP_S, wrap_mode(desc.wrap_u));
    glSamplerParameteri(id, GL_TEXTURE_WRAP_T, wrap_mode(desc.wrap_v));
    glSamplerParameterf(id, GL_TEXTURE_MIN_LOD, desc.lod_min);
    glSamplerParameterf(id, GL_TEXTURE_MAX_LOD, desc.lod_max);
}

}  // namespace engine::render::gl
