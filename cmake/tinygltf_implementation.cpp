// Debian's tinygltf comes compiled; for the browser build its implementation is compiled here
// (stb's own implementations are in stb_implementation.c).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
