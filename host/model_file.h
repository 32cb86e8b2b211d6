#pragma once
// Models on disk: glTF 2.0 files (binary .glb, or .gltf with its buffers beside it)
// read into meshes of triangles.

#include <filesystem>
#include <memory>
#include <string>

#include "core/components/render.h"

namespace seeker {

/// Reads every mesh that the file's scene places (each node's transform applied) into
/// one Mesh named after the file's stem: a primitive for each glTF primitive, with its
/// positions, normals (made flat where the file has none), vertex colours, texture
/// coordinates, base colour and base-colour texture. Null, with `error` set, when the
/// file is not a glTF model of triangles.
std::unique_ptr<Mesh> LoadModelFile(const std::filesystem::path& file, std::string& error);

}  // namespace seeker
