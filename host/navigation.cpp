/*
 * Builds a navigation mesh from a scene's colliders with Recast, keeps it in Detour and plans
 * paths on it. GatherFromScene yields triangles and a list of floats that describes the colliders;
 * Build cuts the triangles into tiles, computes them on several threads and adds them to one mesh.
 * SaveBaked and LoadBaked store such a mesh with a fingerprint of colliders and settings, so that
 * BuildForLevel can skip the build while the fingerprint still matches. Agents queue through
 * Request, and PlanRequested lets each of them plan in turn. The mesh, its query and the planning
 * buffers live in Impl, which is swapped whole when another mesh takes over.
 */
#include "host/navigation.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/components/physics.h"
#include "core/kernel/log.h"
#include "core/kernel/scene.h"
#include "host/shapes.h"

namespace seeker {

namespace {

// Size of the polygon buffer in Impl. A longer route is cut off, its last polygon is then not the
// goal's, and Plan reports it as partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// How far from the mesh an end of a path may lie and still be snapped onto it.
constexpr float kStartReach[3] = {4, 8, 4};
constexpr float kEndReach[3] = {3, 6, 3};

// One finished tile in memory from Detour's allocator. Whoever holds it must pass it to the mesh
// or release it with dtFree; null data means that the tile has nothing to walk on.
struct TileData {
  unsigned char* data = nullptr;
  int size = 0;
};

// What all tiles are built from. It is complete before the worker threads start and only read by
// them, so they need no lock.
struct Input {
  // Flattened x, y, z for all the soup's vertices, even unused ones, so that the soup's indices
  // stay valid here.
  std::vector<float> vertices;
  std::vector<int> triangles;
  std::vector<unsigned char> areas;
  std::vector<float> triBounds;  // minx, minz, maxx, maxz per triangle
  float bmin[3];
  float bmax[3];
};

// Runs Recast's steps for one tile, from voxels to regions, contours, polygons and height detail,
// and packs the outcome for Detour. `tris` and `areas` are scratch space that is cleared here and
// passed in only so that a thread can reuse the memory. The result is empty when nothing walkable
// remains or a step fails.
TileData BuildTile(const Input& in, const NavMeshSettings& s, int tx, int ty, std::vector<int>& tris,
                   std::vector<unsigned char>& areas) {
  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Recast counts in whole cells, and the rounding goes against the agent: height and radius up,
  // step down. With cells 0.25 high, a height of 1.8 takes 8 cells and a step of 0.4 only 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.stepHeight / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileSize;
  // Each tile is built with a margin, so that erosion and filters near its edge see the
  // neighbouring geometry and adjoining tiles agree. With a radius of 2 cells and tiles of 64, the
  // margin is 5 and the grid 74 cells wide.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  // No sampling (0) crashes this Recast build in rcBuildPolyMeshDetail.
  cfg.detailSampleDist = 6 * cfg.cs;
  cfg.detailSampleMaxError = cfg.ch;
  const float tileWorld = s.tileSize * s.cellSize;
  // The bounds include the margin on x and z. On y they span the whole geometry, so there is one
  // layer of tiles.
  cfg.bmin[0] = in.bmin[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
  cfg.bmin[1] = in.bmin[1];
  cfg.bmin[2] = in.bmin[2] + ty * tileWorld - cfg.borderSize * cfg.cs;
  cfg.bmax[0] = in.bmin[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
  cfg.bmax[1] = in.bmax[1];
  cfg.bmax[2] = in.bmin[2] + (ty + 1) * tileWorld + cfg.borderSize * cfg.cs;

  tris.clear();
  areas.clear();
  const int ntris = static_cast<int>(in.triangles.size() / 3);
  for (int i = 0; i < ntris; ++i) {
    const float* b = &in.triBounds[i * 4];
    // Skips triangles whose x and z bounds miss the padded tile. One that crosses a border goes
    // into each tile it may touch.
    if (b[2] < cfg.bmin[0] || b[0] > cfg.bmax[0] || b[3] < cfg.bmin[2] || b[1] > cfg.bmax[2]) continue;
    tris.insert(tris.end(), {in.triangles[i * 3], in.triangles[i * 3 + 1], in.triangles[i * 3 + 2]});
    areas.push_back(in.areas[i]);
  }
  if (tris.empty()) return {};
  const int n = static_cast<int>(areas.size());
  const int nverts = static_cast<int>(in.vertices.size() / 3);

  TileData result;
  // All handles are declared before the first exit, and those not yet allocated are null, which
  // the free functions at the end accept.
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  // Runs once; it lets any failed step break to the shared cleanup.
  do {
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) break;
    // Walkable layers keep their flag only where the slope allows.
    std::vector<unsigned char> slopeAreas(areas.size(), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.vertices.data(), nverts, tris.data(), n,
                            slopeAreas.data());
    // Triangles of unwalkable colliders are still rasterised, with the null area, so they block
    // the way without being walked on.
    for (int i = 0; i < n; ++i) slopeAreas[i] = areas[i] ? slopeAreas[i] : RC_NULL_AREA;
    if (!rcRasterizeTriangles(&ctx, in.vertices.data(), nverts, tris.data(), slopeAreas.data(), n, *solid,
                              cfg.walkableClimb))
      break;
    // The order counts: this pass first makes low obstacles within the step height walkable, and
    // the next two then take away ledges and places with too little headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    chf = rcAllocCompactHeightfield();
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) break;
    // Pulls the walkable area in by the agent's radius, so a path may treat the agent as a point.
    // It has to happen before the regions are formed from that area.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) break;
    if (!rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) break;
    cset = rcAllocContourSet();
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) break;
    if (cset->nconts == 0) break;
    pmesh = rcAllocPolyMesh();
    if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) break;
    dmesh = rcAllocPolyMeshDetail();
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) break;
    if (pmesh->npolys == 0) break;
    // Flag 1 marks a polygon as walkable and is the bit that the query filter includes; polygons
    // with 0 are never searched.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour wants these three in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.stepHeight;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &result.data, &result.size)) result = {};
  } while (false);
  // The intermediate stages go in any case; result.data is a separate buffer and outlives them.
  rcFreeHeightField(solid);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
  return result;
}

// The tiles a mesh can address (14 bits of a 22-bit polygon reference).
constexpr int kMaxTiles = 1 << 14;

// The smallest r with 2^r >= v: 1 gives 0, 5 gives 3 and 16384 gives 14.
int Log2Ceil(unsigned v) {
  int r = 0;
  while (r < 31 && (1u << r) < v) ++r;
  return r;
}

}  // namespace

struct NavigationMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  int tiles = 0;
  // Scratch space that Plan overwrites on each call, so two plans on the same mesh must not run at
  // once.
  dtPolyRef polys[kMaxPathPolys];
  float straight[kMaxCorners * 3];
  ~Impl() { Free(); }
  void Free() {
    // The query points into the mesh and goes first. The pointers are nulled afterwards, so Free
    // may run again, as it does in the destructor after a Clear.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    tiles = 0;
  }
};

NavigationMesh::NavigationMesh(NavMeshSettings settings) : settings_(settings), impl_(std::make_unique<Impl>()) {
  // Has to match the flag that BuildTile gives walkable polygons, or no search would find any.
  // Free leaves the filter alone, so it is set once per Impl.
  impl_->filter.setIncludeFlags(1);
  impl_->filter.setExcludeFlags(0);
  requests_.reserve(8);
}

NavigationMesh::~NavigationMesh() = default;

// Drops the mesh and the problem text but keeps the settings and the waiting requests.
void NavigationMesh::Clear() {
  impl_->Free();
  problem_.clear();
}

bool NavigationMesh::Empty() const { return impl_->tiles == 0; }
int NavigationMesh::TileCount() const { return impl_->tiles; }

// Takes three indices per triangle and one `walkable` entry per triangle. The old mesh goes first,
// so every early return leaves an empty one; problem_ is set only when the geometry is too large.
void NavigationMesh::Build(const TriangleSoup& soup, const std::vector<bool>& walkable) {
  Clear();
  Input in;
  in.vertices.reserve(soup.vertices.size() * 3);
  for (const Vector3& v : soup.vertices) in.vertices.insert(in.vertices.end(), {v.x, v.y, v.z});
  // A corner that is no finite point (a collider at a NaN position) would spoil the
  // bounds of the whole mesh: its triangle is left out.
  auto finite = [](const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  for (std::size_t i = 0; i + 2 < soup.indices.size(); i += 3) {
    const int a = soup.indices[i], b = soup.indices[i + 1], c = soup.indices[i + 2];
    if (!finite(soup.vertices[a]) || !finite(soup.vertices[b]) || !finite(soup.vertices[c])) continue;
    in.triangles.insert(in.triangles.end(), {a, b, c});
    // Looked up by the triangle's place in the soup and not by the number kept so far, so a
    // triangle left out does not shift the flags of the rest.
    in.areas.push_back(walkable[i / 3] ? RC_WALKABLE_AREA : RC_NULL_AREA);
  }
  if (in.triangles.empty()) return;
  const int ntris = static_cast<int>(in.triangles.size() / 3);
  in.triBounds.resize(ntris * 4);
  for (int k = 0; k < 3; ++k) {
    in.bmin[k] = INFINITY;
    in.bmax[k] = -INFINITY;
  }
  for (int i = 0; i < ntris; ++i) {
    float* b = &in.triBounds[i * 4];
    b[0] = b[1] = INFINITY;
    b[2] = b[3] = -INFINITY;
    for (int k = 0; k < 3; ++k) {
      // Only corners of the triangles that were kept count towards the bounds; a stray unused
      // vertex cannot stretch the mesh.
      const float* v = &in.vertices[static_cast<std::size_t>(in.triangles[i * 3 + k]) * 3];
      rcVmin(in.bmin, v);
      rcVmax(in.bmax, v);
      b[0] = std::min(b[0], v[0]);
      b[1] = std::min(b[1], v[2]);
      b[2] = std::max(b[2], v[0]);
      b[3] = std::max(b[3], v[2]);
    }
  }
  // Headroom above the highest point, so that an agent standing on the topmost surface still fits
  // inside the bounds.
  in.bmax[1] += settings_.agentHeight;
  const float tileWorld = settings_.tileSize * settings_.cellSize;
  // Tiles are addressed by 14 bits of a polygon reference, and heights are kept in
  // 13 bits of cells: geometry beyond that is refused whole rather than built in part.
  const double tilesAcross = std::ceil((double{in.bmax[0]} - in.bmin[0]) / tileWorld);
  const double tilesDown = std::ceil((double{in.bmax[2]} - in.bmin[2]) / tileWorld);
  const double cellsHigh = (double{in.bmax[1]} - in.bmin[1]) / settings_.cellHeight;
  if (tilesAcross * tilesDown > kMaxTiles) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the navmesh covers at most %d tiles of %g units, and the solid colliders span %.0f by %.0f units",
                  kMaxTiles, double{tileWorld}, double{in.bmax[0]} - in.bmin[0], double{in.bmax[2]} - in.bmin[2]);
    problem_ = text;
    return;
  }
  if (cellsHigh > RC_SPAN_MAX_HEIGHT) {
    char text[200];
    std::snprintf(text, sizeof text, "the navmesh covers at most %.0f units of height, and the solid colliders span %.0f",
                  RC_SPAN_MAX_HEIGHT * double{settings_.cellHeight}, double{in.bmax[1]} - in.bmin[1]);
    problem_ = text;
    return;
  }
  // Geometry without extent on an axis, such as a wall at a single x, gives 0 there and still
  // needs one tile.
  const int tw = std::max(1, static_cast<int>(tilesAcross));
  const int th = std::max(1, static_cast<int>(tilesDown));
  // Tile and polygon numbers share 22 bits. A grid of 7 by 5 has 35 tiles, which takes 6 bits; the
  // other 16 allow 65536 polygons in each tile. More tiles therefore mean fewer polygons per tile.
  const int tileBits = Log2Ceil(static_cast<unsigned>(tw * th));
  const int polyBits = 22 - tileBits;

  impl_->mesh = dtAllocNavMesh();
  dtNavMeshParams params{};
  rcVcopy(params.orig, in.bmin);
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  if (dtStatusFailed(impl_->mesh->init(&params))) {
    Clear();
    return;
  }

  // One slot per tile, sized before the threads start. Each worker writes only the slots whose
  // numbers it drew, so the vector needs no lock.
  std::vector<TileData> results(static_cast<std::size_t>(tw * th));
  std::atomic<int> next{0};
  auto work = [&] {
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    // The counter hands out tiles one by one, so a thread with cheap tiles takes more of them.
    // Tiles are numbered row by row: with 7 across, tile 9 is column 2 of row 1.
    for (int i = next++; i < tw * th; i = next++) results[i] = BuildTile(in, settings_, i % tw, i / tw, tris, areas);
  };
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
  // thread.
  int threads = settings_.threads > 0 ? settings_.threads
                                      : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  threads = std::min(threads, tw * th);
#ifdef SEEKER_NO_THREADS
  threads = 1;
#endif
  std::vector<std::thread> pool;
  // Starts from 1 because the calling thread does its share of the work as well.
  for (int i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();

  // The mesh is filled by one thread after all have joined, in tile order, so the outcome does not
  // depend on which worker finished first.
  for (TileData& tile : results) {
    if (!tile.data) continue;
    // With DT_TILE_FREE_DATA the mesh owns the tile's memory from here on; if it refuses the tile,
    // the memory is still ours to free.
    if (dtStatusSucceed(impl_->mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr)))
      ++impl_->tiles;
    else
      dtFree(tile.data);
  }
  impl_->query = dtAllocNavMeshQuery();
  // The second argument caps the nodes that one search may visit. A mesh without a working query
  // is of no use, so a failure here clears both.
  if (dtStatusFailed(impl_->query->init(impl_->mesh, 4096))) Clear();
}

namespace {
// True also when `o` is `under` itself.
bool Within(const SceneObject& o, const SceneObject* under) {
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (p == under) return true;
  return false;
}
}  // namespace

// Returns the colliders' description as floats and, if asked, their triangles. Without triangles
// the call is cheaper and still enough for a fingerprint. A null `under` takes the whole scene.
NavMeshSource NavigationMesh::GatherFromScene(const Scene& scene, const SceneObject* under, bool triangles) {
  NavMeshSource source;
  TriangleSoup& soup = source.soup;
  std::vector<float>& key = source.colliders;
  for (const Component* c : scene.AllComponents()) {
    const auto* collider = dynamic_cast<const Collider*>(c);
    if (!collider || !collider->IsAlive() || collider->isTrigger || !collider->Enabled()) continue;
    if (under && !Within(collider->Owner(), under)) continue;
    // Colliders on these layers give neither triangles nor floats, so changing them leaves a baked
    // mesh valid.
    switch (collider->layer) {
      case Layer::Player:
      case Layer::Target:
      case Layer::IgnoreRaycast:
      case Layer::UI:
      case Layer::Trigger: continue;
      default: break;
    }
    // Everything AppendColliderTriangles reads, in the order the colliders come.
    const Transform& t = collider->GetTransform();
    const Vector3 scale = t.LossyScale(), position = t.Position(), center = collider->center;
    const Quaternion rotation = t.Rotation();
    // 15 floats that every shape has, followed by its own: a box adds 3 and comes to 18, a sphere
    // 1, a capsule 2, a mesh 1. A new property that affects the triangles has to be added here, or
    // baked meshes would not notice when it changes.
    key.insert(key.end(), {static_cast<float>(collider->Shape()), static_cast<float>(collider->layer), scale.x,
                           scale.y, scale.z, position.x, position.y, position.z, rotation.x, rotation.y, rotation.z,
                           rotation.w, center.x, center.y, center.z});
    switch (collider->Shape()) {
      case ColliderShape::Box: {
        const Vector3 size = static_cast<const BoxCollider*>(collider)->size;
        key.insert(key.end(), {size.x, size.y, size.z});
        break;
      }
      case ColliderShape::Sphere: key.push_back(static_cast<const SphereCollider*>(collider)->radius); break;
      case ColliderShape::Capsule: {
        const auto* capsule = static_cast<const CapsuleCollider*>(collider);
        key.insert(key.end(), {capsule->radius, capsule->height});
        break;
      }
      case ColliderShape::Mesh: {
        const MeshRenderer* renderer = collider->Owner().GetComponent<MeshRenderer>();
        // -1 stands for a mesh collider without a renderer, so adding or removing one changes the
        // key as well.
        key.push_back(renderer ? static_cast<float>(renderer->shape) : -1.0f);
        break;
      }
    }
    if (!triangles) continue;
    const std::size_t before = soup.indices.size();
    if (!AppendColliderTriangles(*collider, soup)) continue;
    const bool walk = collider->layer == Layer::Default || collider->layer == Layer::Ground;
    // One flag for each triangle just appended keeps `walkable` in step with the soup. Colliders
    // on other layers are added as well, as obstacles.
    source.walkable.insert(source.walkable.end(), (soup.indices.size() - before) / 3, walk);
  }
  return source;
}

void NavigationMesh::BuildFromScene(const Scene& scene, const SceneObject* under) {
  Build(GatherFromScene(scene, under));
}

bool NavMeshSource::SameColliders(const NavMeshSource& other) const {
  // Compares bits and not numbers: a NaN equals the same NaN, while 0 and -0 differ. The empty
  // case is kept away from memcmp because data() may then be null.
  return colliders.size() == other.colliders.size() &&
         (colliders.empty() ||
          std::memcmp(colliders.data(), other.colliders.data(), colliders.size() * sizeof(float)) == 0);
}

namespace {

// Bump when BuildTile's recipe changes: every baked file then reads as stale.
constexpr std::uint32_t kBuildRecipe = 1;
constexpr char kBakedMagic[8] = {'S', 'E', 'E', 'K', 'N', 'A', 'V', '\n'};
// The version of the file's layout; the recipe number above covers how the content is made.
constexpr std::uint32_t kBakedFormat = 1;

// Eight bytes a step: a baked file is read on every level load.
class Hasher {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      Mix(word);
    }
    // The tail starts from the size, so the length counts as well as the bytes: 20 bytes are two
    // full words and a last one made of 20 and the 4 left over.
    std::uint64_t tail = size;
    for (; i < size; ++i) tail = (tail << 8) | bytes[i];
    Mix(tail);
  }
  template <typename T>
  void AddValue(const T& value) {
    // Hashes the raw bytes of the value, so it suits numbers but not structs with padding.
    Add(&value, sizeof value);
  }
  std::uint64_t Value() const { return hash_ ^ (hash_ >> 31); }

 private:
  void Mix(std::uint64_t word) {
    hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ull;
    hash_ ^= hash_ >> 29;
  }
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Written to disk byte for byte, so the order and size of the fields are part of the format; a
// change to them needs a new kBakedFormat.
struct BakedHeader {
  char magic[8];
  std::uint32_t format;
  // The number of tile records after the header. 0 is valid and means that no tiles were saved.
  std::uint32_t tiles;
  std::uint64_t fingerprint;
  std::uint64_t colliderFloats;
  // Over everything after the header.
  std::uint64_t contentHash;
  float orig[3];
  float tileWidth;
  float tileHeight;
  std::int32_t maxTiles;
  std::int32_t maxPolys;
};

}  // namespace

// Covers what shapes the mesh: recipe, settings and colliders. The thread count is left out
// because it does not change the result.
std::uint64_t NavMeshSource::Fingerprint(const NavMeshSettings& s) const {
  Hasher h;
  h.AddValue(kBuildRecipe);
  for (float f : {s.agentRadius, s.agentHeight, s.stepHeight, s.maxSlope, s.cellSize, s.cellHeight}) h.AddValue(f);
  h.AddValue(s.tileSize);
  // As 64 bits on every platform: a file baked on one opens on the others.
  h.AddValue(static_cast<std::uint64_t>(colliders.size()));
  h.Add(colliders.data(), colliders.size() * sizeof(float));
  return h.Value();
}

// "levels/cave.json" gives "levels/cave.navmesh".
std::filesystem::path BakedNavMeshPath(const std::filesystem::path& levelFile) {
  std::filesystem::path baked = levelFile;
  baked.replace_extension(".navmesh");
  return baked;
}

// Writes the header and then, for each tile, its size in 4 bytes and its data. An empty mesh gives
// a file with the header alone.
bool NavigationMesh::SaveBaked(const std::filesystem::path& file, const NavMeshSource& source,
                               std::string& error) const {
  BakedHeader header{};
  std::memcpy(header.magic, kBakedMagic, sizeof kBakedMagic);
  header.format = kBakedFormat;
  header.fingerprint = source.Fingerprint(settings_);
  header.colliderFloats = source.colliders.size();
  std::vector<unsigned char> content;
  auto append = [&content](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    content.insert(content.end(), bytes, bytes + size);
  };
  if (const dtNavMesh* mesh = impl_->mesh) {
    const dtNavMeshParams& params = *mesh->getParams();
    std::memcpy(header.orig, params.orig, sizeof header.orig);
    header.tileWidth = params.tileWidth;
    header.tileHeight = params.tileHeight;
    header.maxTiles = params.maxTiles;
    header.maxPolys = params.maxPolys;
    // The mesh has a power of two of slots, so many may be unused: 35 tiles leave 29 of 64 empty.
    // Those are skipped, and header.tiles counts what is really written.
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
      const dtMeshTile* tile = mesh->getTile(i);
      if (!tile || !tile->header || tile->dataSize <= 0) continue;
      const auto size = static_cast<std::uint32_t>(tile->dataSize);
      append(&size, sizeof size);
      append(tile->data, size);
      ++header.tiles;
    }
  }
  Hasher h;
  h.Add(content.data(), content.size());
  header.contentHash = h.Value();

  // Written under another name and renamed once complete, so a failed write does not spoil an
  // earlier baked file.
  std::filesystem::path temporary = file;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    // Closed before the test, so that an error in flushing the last bytes is noticed too.
    out.close();
    if (!out) {
      error = "cannot write " + temporary.string();
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    error = "cannot write " + file.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

// Builds everything in a separate Impl and swaps it in at the very end, so any result other than
// Loaded leaves the current mesh as it was.
BakedNavMesh NavigationMesh::LoadBaked(const std::filesystem::path& file, const NavMeshSource& source) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return BakedNavMesh::Missing;
  BakedHeader header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.magic, kBakedMagic, sizeof kBakedMagic) != 0)
    return BakedNavMesh::Damaged;
  // Compared before the content is read, so a stale file costs only its header. A file of another
  // format counts as stale, not damaged.
  if (header.format != kBakedFormat || header.colliderFloats != source.colliders.size() ||
      header.fingerprint != source.Fingerprint(settings_))
    return BakedNavMesh::Stale;
  const std::streamoff start = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  in.seekg(start);
  if (start < 0 || end < start) return BakedNavMesh::Damaged;
  std::vector<unsigned char> content(static_cast<std::size_t>(end - start));
  if (!in.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size())))
    return BakedNavMesh::Damaged;
  Hasher h;
  h.Add(content.data(), content.size());
  // Comes before any record is parsed, so a truncated or altered body stops here. The hash does
  // not cover the header, whose numbers are checked on their own below.
  if (h.Value() != header.contentHash) return BakedNavMesh::Damaged;

  auto built = std::make_unique<Impl>();
  built->filter.setIncludeFlags(1);
  built->filter.setExcludeFlags(0);
  if (header.tiles > 0) {
    if (header.maxTiles <= 0 || header.maxTiles > kMaxTiles || header.tiles > static_cast<std::uint32_t>(header.maxTiles))
      return BakedNavMesh::Damaged;
    built->mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    std::memcpy(params.orig, header.orig, sizeof params.orig);
    params.tileWidth = header.tileWidth;
    params.tileHeight = header.tileHeight;
    params.maxTiles = header.maxTiles;
    params.maxPolys = header.maxPolys;
    if (!built->mesh || dtStatusFailed(built->mesh->init(&params))) return BakedNavMesh::Damaged;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < header.tiles; ++i) {
      std::uint32_t size = 0;
      // `at` never passes the end, so this subtraction cannot wrap; adding to `at` instead could
      // overflow.
      if (content.size() - at < sizeof size) return BakedNavMesh::Damaged;
      std::memcpy(&size, content.data() + at, sizeof size);
      at += sizeof size;
      if (size < sizeof(dtMeshHeader) || content.size() - at < size) return BakedNavMesh::Damaged;
      // Each tile needs its own block from Detour's allocator, because the mesh will release it
      // with dtFree; memory inside `content` could not be handed over.
      auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
      if (!data) return BakedNavMesh::Damaged;
      std::memcpy(data, content.data() + at, size);
      at += size;
      if (dtStatusFailed(built->mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return BakedNavMesh::Damaged;
      }
      ++built->tiles;
    }
    // Bytes left after the last tile mean that the count and the content disagree.
    if (at != content.size()) return BakedNavMesh::Damaged;
    built->query = dtAllocNavMeshQuery();
    if (!built->query || dtStatusFailed(built->query->init(built->mesh, 4096))) return BakedNavMesh::Damaged;
  } else if (!content.empty()) {
    return BakedNavMesh::Damaged;
  }
  // The previous mesh moves into `built` and is freed when this method returns.
  std::swap(impl_, built);
  problem_.clear();
  return BakedNavMesh::Loaded;
}

// Returns what became of the baked file; anything but Loaded means that the mesh was built here.
// `source` then holds triangles too, while after Loaded it holds only the colliders' floats.
BakedNavMesh NavigationMesh::BuildForLevel(const Scene& scene, const std::filesystem::path& levelFile,
                                           NavMeshSource& source) {
  source = GatherFromScene(scene, nullptr, /*triangles=*/false);
  const std::filesystem::path baked = BakedNavMeshPath(levelFile);
  BakedNavMesh how = BakedNavMesh::Missing;
  // Without colliders there is nothing to look up, and the answer stays Missing.
  if (!source.colliders.empty()) how = LoadBaked(baked, source);
  if (how == BakedNavMesh::Loaded) return how;
  if (how == BakedNavMesh::Stale)
    Log::Info("Level file " + levelFile.string() + ": its baked navmesh " + baked.filename().string() +
              " was made from other colliders or settings; building the navmesh anew (seeker bake " +
              levelFile.string() + " bakes it again)");
  else if (how == BakedNavMesh::Damaged)
    Log::Warning("Level file " + levelFile.string() + ": its baked navmesh " + baked.filename().string() +
                 " cannot be read; building the navmesh anew (seeker bake " + levelFile.string() +
                 " bakes it again)");
  // The first pass left the triangles out, so the scene is gathered again in full.
  source = GatherFromScene(scene);
  Build(source);
  return how;
}

// Takes over the mesh and problem text of `built`, then clears it, which frees the mesh this
// object had before. Settings and waiting requests stay with each object. The text must be copied
// before Clear empties it.
void NavigationMesh::Adopt(NavigationMesh& built) {
  std::swap(impl_, built.impl_);
  problem_ = built.problem_;
  built.Clear();
}

void NavigationMesh::Plan(Vector3 from, Vector3 to, NavPath& out) {
  // Set first, so that every early return below reports an invalid path without corners.
  out.status = NavMeshPathStatus::PathInvalid;
  out.corners.clear();
  Impl& m = *impl_;
  if (!m.query) return;
  const float start[3] = {from.x, from.y, from.z};
  const float end[3] = {to.x, to.y, to.z};
  dtPolyRef startRef = 0, endRef = 0;
  float startPt[3], endPt[3];
  m.query->findNearestPoly(start, kStartReach, &m.filter, &startRef, startPt);
  m.query->findNearestPoly(end, kEndReach, &m.filter, &endRef, endPt);
  // A reference of 0 means that no walkable polygon lies within reach of that end.
  if (!startRef || !endRef) return;
  int npolys = 0;
  const dtStatus status = m.query->findPath(startRef, endRef, startPt, endPt, &m.filter, m.polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(status) || npolys == 0) return;
  // When the goal cannot be reached, the search returns the way to the polygon nearest to it, so
  // the last polygon differs from the goal's.
  bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || m.polys[npolys - 1] != endRef;
  float target[3] = {endPt[0], endPt[1], endPt[2]};
  // The goal lies outside the last polygon then, so the path ends at the point of that polygon
  // closest to it.
  if (partial) m.query->closestPointOnPoly(m.polys[npolys - 1], endPt, target, nullptr);
  int ncorners = 0;
  if (dtStatusFailed(m.query->findStraightPath(startPt, target, m.polys, npolys, m.straight, nullptr, nullptr,
                                               &ncorners, kMaxCorners)))
    return;
  for (int i = 0; i < ncorners; ++i)
    out.corners.push_back({m.straight[i * 3], m.straight[i * 3 + 1], m.straight[i * 3 + 2]});
  out.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

bool NavigationMesh::NearestPoint(Vector3 point, float reach, Vector3& onMesh) {
  if (!impl_->query) return false;
  const float p[3] = {point.x, point.y, point.z};
  // Half the size of the search box, twice as far up and down as sideways: a reach of 2 looks 2
  // units along x and z and 4 along y. `onMesh` is left alone when nothing is found.
  const float ext[3] = {reach, reach * 2, reach};
  dtPolyRef ref = 0;
  float nearest[3];
  impl_->query->findNearestPoly(p, ext, &impl_->filter, &ref, nearest);
  if (!ref) return false;
  onMesh = {nearest[0], nearest[1], nearest[2]};
  return true;
}

// Only queues the agent; an agent that asks twice before the next PlanRequested is planned twice.
void NavigationMesh::Request(NavMeshAgent& agent) { requests_.emplace_back(&agent); }

void NavigationMesh::PlanRequested() {
  // Planning may not add requests, but keep to indices all the same.
  for (std::size_t i = 0; i < requests_.size(); ++i)
    if (NavMeshAgent* agent = requests_[i].Get()) agent->PlanNow(*this);
  requests_.clear();
}

}  // namespace seeker
