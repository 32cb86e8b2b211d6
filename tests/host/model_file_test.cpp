// Models read from glTF files: the shipped ones as the renderer gets them, a hand-written
// file with several primitives and node transforms, files that are not models, and levels
// that name a mesh the assets lack.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/components/render.h"
#include "host/assets.h"
#include "host/level_loader.h"
#include "host/model_file.h"
#include "support/level_folder.h"

namespace {

using namespace seeker;
using ::testing::HasSubstr;

const std::filesystem::path kModels = std::filesystem::path(SEEKER_SOURCE_DIR) / "assets" / "Models";

TEST(ModelFile, AShippedModelHasFlatFacesColouredByItsVertices) {
  std::string error;
  auto pine = LoadModelFile(kModels / "pine.glb", error);
  ASSERT_NE(pine, nullptr) << error;
  EXPECT_EQ(pine->Name(), "pine");
  ASSERT_EQ(pine->Primitives().size(), 1u);
  const Mesh::Primitive& p = pine->Primitives()[0];
  ASSERT_FALSE(p.indices.empty());
  EXPECT_EQ(p.indices.size() % 3, 0u);
  EXPECT_EQ(p.texture, nullptr);
  // Stands on the ground round its origin, taller than wide.
  EXPECT_NEAR(pine->LocalBounds().min.y, 0, 1e-4);
  EXPECT_GT(pine->LocalBounds().max.y, 5);
  EXPECT_LT(pine->LocalBounds().max.x, 3);
  // A brown trunk and green crowns; every normal of length 1 and at right angles to its face.
  bool brown = false, green = false;
  for (const Mesh::Vertex& v : p.vertices) {
    brown = brown || (v.color.r > v.color.g && v.color.g > v.color.b);
    green = green || (v.color.g > v.color.r && v.color.g > v.color.b);
    EXPECT_NEAR(v.normal.Magnitude(), 1, 1e-3);
  }
  EXPECT_TRUE(brown);
  EXPECT_TRUE(green);
  for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
    const Mesh::Vertex& a = p.vertices[p.indices[t]];
    const Mesh::Vertex& b = p.vertices[p.indices[t + 1]];
    const Mesh::Vertex& c = p.vertices[p.indices[t + 2]];
    const Vector3 face = Vector3::Cross(b.position - a.position, c.position - a.position);
    if (face.Magnitude() < 1e-6f) continue;
    ASSERT_GT(Vector3::Dot(face.Normalized(), a.normal), 0.999f) << "triangle " << t / 3;
  }
}

// Faces wound counter-clockwise seen from outside enclose a positive volume: a model turned
// inside out would be lit, and shadowed, from within.
TEST(ModelFile, EveryShippedModelFacesOutward) {
  int models = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kModels)) {
    std::string error;
    auto mesh = LoadModelFile(entry.path(), error);
    ASSERT_NE(mesh, nullptr) << entry.path() << ": " << error;
    ++models;
    double volume = 0;
    for (const Mesh::Primitive& p : mesh->Primitives())
      for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const Vector3 a = p.vertices[p.indices[t]].position, b = p.vertices[p.indices[t + 1]].position,
                      c = p.vertices[p.indices[t + 2]].position;
        volume += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
      }
    EXPECT_GT(volume, 0) << entry.path().filename();
    // Small enough for a phone's download: the browser build's data file holds them all.
    EXPECT_LT(std::filesystem::file_size(entry.path()), 32u * 1024) << entry.path().filename();
  }
  EXPECT_GE(models, 30);
}

TEST(ModelFile, TheCrateCarriesItsPictureAndTextureCoordinates) {
  std::string error;
  auto crate = LoadModelFile(kModels / "crate.glb", error);
  ASSERT_NE(crate, nullptr) << error;
  const Mesh::Primitive& p = crate->Primitives().at(0);
  ASSERT_NE(p.texture, nullptr);
  EXPECT_EQ(p.texture->Width(), 32);
  EXPECT_EQ(p.texture->Pixels().size(), 32u * 32 * 4);
  float maxU = 0;
  for (const Mesh::Vertex& v : p.vertices) maxU = std::max(maxU, v.uv.x);
  EXPECT_FLOAT_EQ(maxU, 1);
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = 0;
    for (std::size_t j = 0; j < 3; ++j) v = v << 8 | (j < n ? bytes[i + j] : 0);
    for (std::size_t j = 0; j < 4; ++j) out += j <= n ? k[(v >> (18 - 6 * j)) & 63] : '=';
  }
  return out;
}

// One triangle of three float positions, no normals: two primitives of it (the second
// with its own material colour), under a parent node moved up 2 and a child turned and
// scaled.
std::string TwoPrimitiveModel() {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 0, -1};
  std::vector<unsigned char> buffer(sizeof positions);
  std::memcpy(buffer.data(), positions, sizeof positions);
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"translation": [0, 2, 0], "children": [1]},
              {"mesh": 0, "scale": [2, 2, 2], "rotation": [0, 0.7071068, 0, 0.7071068]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}},
                               {"attributes": {"POSITION": 0}, "material": 0}]}],
    "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [0, 0, -1], "max": [1, 0, 0]}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}],
    "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer) + R"("}]})";
}

TEST(ModelFile, NodesPlaceEveryPrimitiveAndFacesWithoutNormalsGetFlatOnes) {
  seeker::testing::LevelFolder folder("model_nodes");
  const auto file = folder.root / "assets" / "tri.gltf";
  std::ofstream(file) << TwoPrimitiveModel();
  std::string error;
  auto mesh = LoadModelFile(file, error);
  ASSERT_NE(mesh, nullptr) << error;
  ASSERT_EQ(mesh->Primitives().size(), 2u);
  const Mesh::Primitive& first = mesh->Primitives()[0];
  // Turned a quarter about y: +x goes to -z; (0, 0, -1) to (-1, 0, 0); scaled by 2, lifted 2.
  const Vector3 b = first.vertices[1].position, c = first.vertices[2].position;
  EXPECT_NEAR(b.x, 0, 1e-5);
  EXPECT_NEAR(b.y, 2, 1e-5);
  EXPECT_NEAR(b.z, -2, 1e-5);
  EXPECT_NEAR(c.x, -2, 1e-5);
  EXPECT_NEAR(c.z, 0, 1e-5);
  EXPECT_NEAR(first.vertices[0].normal.y, 1, 1e-5);  // counter-clockwise seen from above
  EXPECT_EQ(first.baseColor, (Color{1, 1, 1, 1}));
  EXPECT_EQ(mesh->Primitives()[1].baseColor, (Color{1, 0, 0, 1}));
  EXPECT_NEAR(mesh->LocalBounds().min.x, -2, 1e-5);
  EXPECT_NEAR(mesh->LocalBounds().max.y, 2, 1e-5);
}

TEST(ModelFile, FilesThatAreNotModelsSayWhy) {
  seeker::testing::LevelFolder folder("model_bad");
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"text.glb", "not a model", ""},
      {"empty.gltf", R"({"asset": {"version": "2.0"}})", "no triangles"},
      {"lines.gltf",
       R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "mode": 1}]}],
           "accessors": [{"bufferView": 0, "componentType": 5126, "count": 2, "type": "VEC3"}],
           "bufferViews": [{"buffer": 0, "byteLength": 24}],
           "buffers": [{"byteLength": 24, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}]})",
       "other than triangles"},
  };
  for (const Case& c : cases) {
    std::ofstream(folder.root / "assets" / c.name) << c.text;
    std::string error;
    EXPECT_EQ(LoadModelFile(folder.root / "assets" / c.name, error), nullptr) << c.name;
    EXPECT_THAT(error, HasSubstr(c.why)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

const ComponentRegistry& Registry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.Add(MeshRenderer::StaticType());
    return r;
  }();
  return registry;
}

std::string Renderer(const std::string& mesh) {
  return R"({"objects": [{"name": "Tree", "components": [{"type": "MeshRenderer",
      "fields": {"shape": "Mesh", "mesh": ")" + mesh + R"("}}]}]})";
}

TEST(ModelFile, ALevelDrawsTheMeshItNamesAndRefusesOneTheAssetsLack) {
  seeker::testing::LevelFolder folder("model_level");
  std::filesystem::create_directories(folder.root / "assets" / "Models");
  std::filesystem::copy_file(kModels / "pine.glb", folder.root / "assets" / "Models" / "pine.glb");
  std::ofstream(folder.root / "assets" / "Models" / "broken.glb") << "not a model";
  auto assets = CreateFileAssets(folder.root / "assets");
  {
    Host host;
    Scene scene(host);
    LoadLevelText(scene, Registry(), assets.get(), Renderer("Models/pine"), "trees.json");
    const auto* r = scene.FindPath("Tree")->GetComponent<MeshRenderer>();
    ASSERT_NE(r->mesh.Get(), nullptr);
    EXPECT_EQ(r->mesh->Name(), "pine");
    // Its bounds are the model's, not a unit box's.
    EXPECT_GT(r->WorldBounds().max.y, 5);
  }
  const std::pair<const char*, const char*> refused[] = {
      {"Models/palm", "unknown asset \"Models/palm\""},
      // A file that cannot be read is no mesh (its reason goes to the log).
      {"Models/broken", "unknown asset \"Models/broken\""},
  };
  for (const auto& [mesh, problem] : refused) {
    Host host;
    Scene scene(host);
    try {
      LoadLevelText(scene, Registry(), assets.get(), Renderer(mesh), "trees.json");
      ADD_FAILURE() << mesh << " loaded";
    } catch (const LevelError& e) {
      ASSERT_EQ(e.Problems().size(), 1u);
      EXPECT_THAT(e.Problems()[0].ToString(), HasSubstr("Tree: MeshRenderer.mesh"));
      EXPECT_THAT(e.Problems()[0].ToString(), HasSubstr(problem));
    }
  }
}

}  // namespace
