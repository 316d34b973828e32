#version 430 core
layout(binding = 0) uniform sampler2D sheet;
#ifdef VERTEX
out vec2 uv;
void main() {
    uv = vertex_uv;
    gl_Position = camera_to_clip(mesh_to_camera(vertex_position));
}
#endif
#ifdef FRAGMENT
in vec2 uv;
out vec4 color;
void main() { color = texture(sheet, uv); }
#endif
