/*
 * Loads a glTF model and flattens its node tree into one Mesh. LoadModelFile reads and parses the
 * bytes, then a Reader walks the scene's nodes, multiplying transforms on the way down, and turns
 * each glTF primitive it meets into a Mesh::Primitive with its vertices already transformed.
 * ReadFloats and ReadIndices unpack the accessors, whatever their stride or component type, into
 * plain arrays for it. The first failure sets `error` and ends the whole load, except that a
 * base-colour texture that cannot be used is simply left out.
 */
#include "host/model_file.h"

#include <cmath>
#include <cstring>

#include <tiny_gltf.h>

#include "host/regular_file.h"

namespace seeker {

namespace {

// A column-major 4 x 4 matrix, as glTF writes node matrices.
struct Affine {
  // Element (row, column) is m[column * 4 + row], so the translation sits in m[12] to m[14]. The
  // default is the identity.
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The product applies `b` first and then `a`, so a node's matrix in model space is
  // Multiply(parent, node).
  static Affine Multiply(const Affine& a, const Affine& b) {
    Affine r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        double s = 0;
        for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
        r.m[c * 4 + row] = s;
      }
    return r;
  }
  // Computed in double and narrowed only at the end, so rounding does not build up through nested
  // nodes.
  Vector3 Point(Vector3 p) const {
    return {static_cast<float>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
            static_cast<float>(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
            static_cast<float>(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14])};
  }
  // Normals go through the inverse transpose; for the rotations and scales of a model's
  // nodes, scaling by the reciprocal scales and normalising does the same.
  Vector3 Normal(Vector3 n) const {
    const Vector3 cols[3] = {{static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2])},
                             {static_cast<float>(m[4]), static_cast<float>(m[5]), static_cast<float>(m[6])},
                             {static_cast<float>(m[8]), static_cast<float>(m[9]), static_cast<float>(m[10])}};
    Vector3 out{0, 0, 0};
    const float k[3] = {n.x, n.y, n.z};
    for (int i = 0; i < 3; ++i) {
      const float sq = Vector3::Dot(cols[i], cols[i]);
      // A column's squared length is the squared scale of that axis. With scale (2, 1, 1) the
      // normal (1, 1, 0) gives (2, 0, 0) * 1/4 + (0, 1, 0) = (0.5, 1, 0) before normalising. An
      // axis scaled to zero is skipped, since dividing by its length would give infinities.
      if (sq > 0) out = out + cols[i] * (k[i] / sq);
    }
    return out.Normalized();
  }
};

// A full matrix of 16 numbers wins; otherwise the matrix is translation * rotation * scale, so
// scale acts first.
Affine NodeMatrix(const tinygltf::Node& node) {
  Affine a;
  if (node.matrix.size() == 16) {
    for (int i = 0; i < 16; ++i) a.m[i] = node.matrix[i];
    return a;
  }
  // Parts that the node leaves out keep these values, which change nothing; the quaternion is in
  // x, y, z, w order.
  double t[3] = {0, 0, 0}, s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < 3 && i < node.translation.size(); ++i) t[i] = node.translation[i];
  for (std::size_t i = 0; i < 3 && i < node.scale.size(); ++i) s[i] = node.scale[i];
  for (std::size_t i = 0; i < 4 && i < node.rotation.size(); ++i) q[i] = node.rotation[i];
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  // The rotation matrix of a unit quaternion, one column per row of text. A quarter turn about z
  // has z = w = 0.7071, so the first column is (0, 1, 0): the x axis turns onto y.
  const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                       2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                       2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
  // Each column is multiplied by the scale of its own axis, which puts the scale before the
  // rotation.
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) a.m[c * 4 + row] = r[c * 3 + row] * s[c];
  for (int i = 0; i < 3; ++i) a.m[12 + i] = t[i];
  return a;
}

// Reads an accessor's elements as floats (normalised integers mapped to 0..1), `width`
// components each; false when the accessor does not lie within its buffer.
bool ReadFloats(const tinygltf::Model& model, int index, int width, std::vector<float>& out) {
  if (index < 0 || index >= static_cast<int>(model.accessors.size())) return false;
  const tinygltf::Accessor& acc = model.accessors[index];
  if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(acc.type)) != width) return false;
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(model.bufferViews.size())) return false;
  const tinygltf::BufferView& view = model.bufferViews[acc.bufferView];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return false;
  const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc.componentType));
  if (size <= 0) return false;
  // A view stride of 0 means tightly packed elements: three floats then lie 12 bytes apart.
  const std::size_t stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(size) * width;
  const std::size_t start = view.byteOffset + acc.byteOffset;
  // The last element has to end within both the buffer and the view. Ten packed float triples end
  // 9 * 12 + 12 = 120 bytes after the start. The last element needs no stride after it, so
  // interleaved data may stop short of a full stride. With a count of 0 the test is skipped,
  // because count - 1 would wrap around.
  if (acc.count > 0 && (start + (acc.count - 1) * stride + static_cast<std::size_t>(size) * width > data.size() ||
                        acc.byteOffset + (acc.count - 1) * stride + static_cast<std::size_t>(size) * width >
                            view.byteLength))
    return false;
  out.resize(acc.count * width);
  for (std::size_t i = 0; i < acc.count; ++i)
    for (int k = 0; k < width; ++k) {
      const unsigned char* p = data.data() + start + i * stride + static_cast<std::size_t>(k) * size;
      float v = 0;
      switch (acc.componentType) {
        // Copied and not read through a cast pointer, because the byte offset need not suit a
        // float's alignment.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
        // A normalised 255 becomes 1.0; without the flag it stays 255.
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = acc.normalized ? p[0] / 255.0f : p[0]; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t u;
          std::memcpy(&u, p, 2);
          v = acc.normalized ? u / 65535.0f : u;
          break;
        }
        // `out` has already been resized by now, so its content means nothing after a false
        // return.
        default: return false;
      }
      out[i * width + k] = v;
    }
  return true;
}

// Widens indices of 1, 2 or 4 bytes to 32 bits. Whether they fit the vertices is not known here;
// AddPrimitive compares them with its vertex count.
bool ReadIndices(const tinygltf::Model& model, int index, std::vector<std::uint32_t>& out) {
  if (index < 0 || index >= static_cast<int>(model.accessors.size())) return false;
  const tinygltf::Accessor& acc = model.accessors[index];
  if (acc.type != TINYGLTF_TYPE_SCALAR) return false;
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(model.bufferViews.size())) return false;
  const tinygltf::BufferView& view = model.bufferViews[acc.bufferView];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return false;
  const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc.componentType));
  if (size != 1 && size != 2 && size != 4) return false;
  const std::size_t stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(size);
  const std::size_t start = view.byteOffset + acc.byteOffset;
  if (acc.count > 0 && (start + (acc.count - 1) * stride + size > data.size() ||
                        acc.byteOffset + (acc.count - 1) * stride + size > view.byteLength))
    return false;
  out.resize(acc.count);
  for (std::size_t i = 0; i < acc.count; ++i) {
    const unsigned char* p = data.data() + start + i * stride;
    std::uint32_t v = 0;
    if (size == 1) v = p[0];
    if (size == 2) {
      std::uint16_t u;
      std::memcpy(&u, p, 2);
      v = u;
    }
    if (size == 4) std::memcpy(&v, p, 4);
    out[i] = v;
  }
  return true;
}

// Null when the material has no texture or its image is not 8-bit RGB or RGBA of full size; the
// primitive is then loaded without a texture.
std::unique_ptr<Texture> BaseColorTexture(const tinygltf::Model& model, const tinygltf::Material& material,
                                          const std::string& name) {
  const int t = material.pbrMetallicRoughness.baseColorTexture.index;
  if (t < 0 || t >= static_cast<int>(model.textures.size())) return nullptr;
  const int source = model.textures[t].source;
  if (source < 0 || source >= static_cast<int>(model.images.size())) return nullptr;
  const tinygltf::Image& image = model.images[source];
  if (image.width <= 0 || image.height <= 0 || image.bits != 8 || (image.component != 3 && image.component != 4))
    return nullptr;
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  if (image.image.size() < pixels * image.component) return nullptr;
  // Filled with 255 so that RGB images come out opaque: pixel 2 of such an image copies bytes 6 to
  // 8 into 8 to 10 and leaves byte 11 at 255.
  std::vector<std::uint8_t> rgba(pixels * 4, 255);
  for (std::size_t i = 0; i < pixels; ++i)
    for (int k = 0; k < image.component; ++k) rgba[i * 4 + k] = image.image[i * image.component + k];
  return std::make_unique<Texture>(name, image.width, image.height, std::move(rgba));
}

// Collects primitives over one load. It keeps a reference to the model, which therefore has to
// outlive it. After a failed call `primitives` may hold part of the model and should be dropped,
// as LoadModelFile does.
class Reader {
 public:
  Reader(const tinygltf::Model& model, std::string name) : model_(model), name_(std::move(name)) {}

  // Adds the node's mesh and then its children, depth first. Nodes that form a loop would recurse
  // without end, so nesting is cut off: the top node has depth 0 and anything deeper than 32 is an
  // error.
  bool AddNode(int index, const Affine& parent, int depth, std::string& error) {
    if (index < 0 || index >= static_cast<int>(model_.nodes.size()) || depth > 32) {
      error = "a node that does not exist, or nodes nested in a loop";
      return false;
    }
    const tinygltf::Node& node = model_.nodes[index];
    const Affine m = Affine::Multiply(parent, NodeMatrix(node));
    // A negative index means a node without a mesh, which may still place its children.
    if (node.mesh >= 0 && !AddMesh(node.mesh, m, error)) return false;
    for (int child : node.children)
      if (!AddNode(child, m, depth + 1, error)) return false;
    return true;
  }

  // Expects an index of 0 or more, which both callers ensure. A mesh placed by two nodes is added
  // twice, once with each transform.
  bool AddMesh(int index, const Affine& m, std::string& error) {
    if (index >= static_cast<int>(model_.meshes.size())) {
      error = "a mesh that does not exist";
      return false;
    }
    for (const tinygltf::Primitive& p : model_.meshes[index].primitives)
      if (!AddPrimitive(p, m, error)) return false;
    return true;
  }

  std::vector<Mesh::Primitive> primitives;

 private:
  bool AddPrimitive(const tinygltf::Primitive& p, const Affine& m, std::string& error) {
    // A mode of -1 is one that was never set, and glTF's default is triangles.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
      error = "a primitive of other than triangles";
      return false;
    }
    // Gives -1 for an attribute that is absent. ReadFloats refuses that index, so missing
    // positions are an error, while the optional attributes are tested for it first.
    auto attribute = [&](const char* key) {
      auto it = p.attributes.find(key);
      return it == p.attributes.end() ? -1 : it->second;
    };
    std::vector<float> positions, normals, uvs, colours;
    if (!ReadFloats(model_, attribute("POSITION"), 3, positions)) {
      error = "a primitive without readable positions";
      return false;
    }
    // The positions fix the vertex count; every other attribute must have exactly as many
    // elements, since the loop below reads them by the same index.
    const std::size_t count = positions.size() / 3;
    const bool hasNormals = attribute("NORMAL") >= 0;
    if (hasNormals && (!ReadFloats(model_, attribute("NORMAL"), 3, normals) || normals.size() != count * 3)) {
      error = "normals that cannot be read";
      return false;
    }
    if (attribute("TEXCOORD_0") >= 0 &&
        (!ReadFloats(model_, attribute("TEXCOORD_0"), 2, uvs) || uvs.size() != count * 2)) {
      error = "texture coordinates that cannot be read";
      return false;
    }
    int colourWidth = 0;
    if (const int c = attribute("COLOR_0"); c >= 0) {
      // Colours may be RGB or RGBA. An index past the accessors falls to width 4 here and is then
      // refused by ReadFloats.
      colourWidth = c < static_cast<int>(model_.accessors.size()) && model_.accessors[c].type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
      if (!ReadFloats(model_, c, colourWidth, colours) || colours.size() != count * colourWidth) {
        error = "vertex colours that cannot be read";
        return false;
      }
    }
    Mesh::Primitive out;
    out.vertices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      Mesh::Vertex& v = out.vertices[i];
      v.position = m.Point({positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]});
      if (hasNormals) v.normal = m.Normal({normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]});
      if (!uvs.empty()) v.uv = {uvs[i * 2], uvs[i * 2 + 1]};
      if (colourWidth) {
        const float* c = &colours[i * colourWidth];
        v.color = {c[0], c[1], c[2], colourWidth == 4 ? c[3] : 1.0f};
      }
    }
    if (p.indices >= 0) {
      if (!ReadIndices(model_, p.indices, out.indices)) {
        error = "indices that cannot be read";
        return false;
      }
    } else {
      // Without indices the vertices are taken three at a time in file order, so the indices are
      // 0, 1, 2 and so on.
      out.indices.resize(count);
      for (std::size_t i = 0; i < count; ++i) out.indices[i] = static_cast<std::uint32_t>(i);
    }
    if (out.indices.size() % 3 != 0) {
      error = "a triangle list whose length is not a multiple of three";
      return false;
    }
    // This has to come before FlatNormals, which uses the indices to reach into the vertices
    // unchecked.
    for (std::uint32_t i : out.indices)
      if (i >= count) {
        error = "an index past the primitive's vertices";
        return false;
      }
    // The positions are already transformed at this point, so these normals need no transform of
    // their own.
    if (!hasNormals) FlatNormals(out);
    if (p.material >= 0 && p.material < static_cast<int>(model_.materials.size())) {
      const tinygltf::Material& material = model_.materials[p.material];
      const std::vector<double>& f = material.pbrMetallicRoughness.baseColorFactor;
      if (f.size() == 4)
        out.baseColor = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                         static_cast<float>(f[3])};
      // The suffix is the number of primitives added before this one: the first of "ship.glb" gets
      // "ship_0". It keeps texture names within a model distinct.
      out.texture = BaseColorTexture(model_, material, name_ + "_" + std::to_string(primitives.size()));
    }
    primitives.push_back(std::move(out));
    return true;
  }

  // Each vertex takes the normal of the last triangle that uses it: exact for models that
  // give every face its own vertices, as low-poly models do.
  static void FlatNormals(Mesh::Primitive& p) {
    for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
      Mesh::Vertex& a = p.vertices[p.indices[t]];
      Mesh::Vertex& b = p.vertices[p.indices[t + 1]];
      Mesh::Vertex& c = p.vertices[p.indices[t + 2]];
      // The order of the corners decides which side the normal points to.
      const Vector3 n = Vector3::Cross(b.position - a.position, c.position - a.position).Normalized();
      a.normal = b.normal = c.normal = n;
    }
  }

  const tinygltf::Model& model_;
  std::string name_;
};

}  // namespace

std::unique_ptr<Mesh> LoadModelFile(const std::filesystem::path& file, std::string& error) {
  tinygltf::TinyGLTF gltf;
  tinygltf::Model model;
  std::string err, warn;
  std::string ext = file.extension().string();
  // Lower-cased so that ".GLB" is read as binary too; every other extension is parsed as glTF
  // text.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string bytes;
  if (!ReadRegularFile(file, kMaxAssetFileBytes, bytes, error)) return nullptr;
  // Lets the parser find buffers and images that the model names by relative path.
  const std::string folder = file.parent_path().string();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned>(bytes.size());
  const bool ok = ext == ".glb" ? gltf.LoadBinaryFromMemory(&model, &err, &warn, data, size, folder)
                                : gltf.LoadASCIIFromString(&model, &err, &warn, bytes.data(), size, folder);
  if (!ok) {
    // The parser's messages may end in line breaks, which are trimmed so that the text fits into a
    // longer message.
    error = err.empty() ? "not a glTF model" : err;
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return nullptr;
  }
  const std::string name = file.stem().string();
  Reader reader(model, name);
  // When the file names no default scene, the first one is used.
  const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
  if (scene < static_cast<int>(model.scenes.size())) {
    for (int node : model.scenes[scene].nodes)
      if (!reader.AddNode(node, Affine{}, 0, error)) return nullptr;
  } else {
    // No scene: every mesh as it stands.
    for (int i = 0; i < static_cast<int>(model.meshes.size()); ++i)
      if (!reader.AddMesh(i, Affine{}, error)) return nullptr;
  }
  // A scene whose nodes only group or position things adds no primitives, and counts as a failure.
  if (reader.primitives.empty()) {
    error = "no triangles";
    return nullptr;
  }
  return std::make_unique<Mesh>(name, std::move(reader.primitives));
}

}  // namespace seeker
