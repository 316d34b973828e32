#version 430 core
// A mesh in one colour taken from a uniform block.
layout(std140, binding = 1) uniform Flat {
    vec4 color;
} flat_color;

#ifdef VERTEX
void main() {
    gl_Position = camera_to_clip(mesh_to_camera(vertex_position));
}
#endif

#ifdef FRAGMENT
out vec4 color;
void main() { color = flat_color.color; }
#endif
