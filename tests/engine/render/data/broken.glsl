#version 430 core
#ifdef VERTEX
void main() { gl_Position = vec4(0.0); }
#endif
#ifdef FRAGMENT
out vec4 color;
void main() { color = vec4(1.0) + undefined_name; }
#endif
