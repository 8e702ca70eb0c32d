// The one translation unit that compiles tinygltf. Images are decoded by our own
// loader (gltf_loader.cpp), so tinygltf is built without its stb copies.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
