// Draws what the scene holds: meshes with their material and vertex colours under one light (with
// a sky and soft sun shadows when the scene has an Environment), lines, and sprites as billboards,
// seen from the main camera.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/GlProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/render/ViewCamera.h"
#include "engine/visual/Color.h"
#include "engine/visual/Mesh.h"

namespace engine {

class Environment;
class MeshRenderer;
class Scene;

struct RenderStats {
  std::size_t batchedMeshes = 0;   // small opaque meshes merged into one buffer
  std::size_t batchVertices = 0;
  std::size_t separateMeshes = 0;  // large or see-through meshes drawn one by one
  std::size_t lines = 0;
  std::size_t sprites = 0;
  bool rebuilt = false;            // the merged buffer was laid out anew this frame
  std::size_t rewritten = 0;       // meshes rewritten in place this frame
  std::size_t culledMeshes = 0;    // merged meshes outside the view, facing away or hidden this frame
  std::size_t hiddenMeshes = 0;    // of those, the ones behind a solid sphere (the far side of a planet)
  bool shadows = false;            // a shadow map was drawn this frame
  std::size_t shadowCasters = 0;   // merged meshes drawn into it
  std::size_t movingCasters = 0;   // of those, the ones that changed lately (drawn over the still ones)
  bool stillShadowsDrawn = false;  // the still casters' map was drawn anew this frame
  bool shadowFrameKept = false;    // the sun's frame of the last map was kept for this view
};

class SceneRenderer {
 public:
  /// Meshes with more vertices than this are drawn on their own with a model matrix.
  static constexpr std::size_t kBatchMaxVertices = 4096;

  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Compiles the shaders; false with the driver's message. Needs a current GL 3.3 context.
  bool Init(std::string& error);
  /// Draws one frame into the bound framebuffer of `pixels` size; `screen` is the size in interface
  /// points (the main camera's viewport is set to it, so WorldToScreenPoint matches the HUD).
  void Render(Scene& scene, const glm::ivec2& pixels, const glm::vec2& screen);

  const ViewCamera& View() const { return view_; }
  /// True when something drawn this frame lies in front of `world` (reads the bound depth buffer).
  bool Occluded(const glm::vec3& world) const;
  const RenderStats& Stats() const { return stats_; }
  TextureCache& Textures() { return textures_; }

  Color background{0.55f, 0.75f, 0.93f, 1.0f};
  /// Culls faces seen from behind (the engine's winding: clockwise faces the viewer), and skips
  /// whole meshes whose normals all face away. Off by default: open or inside-out meshes stay
  /// visible from both sides (a merged mesh that says its backs are never seen is culled either
  /// way). Meshes outside the view are always skipped.
  bool cullBackFaces = false;
  /// Light direction in the camera's frame, so the side in view is always lit.
  glm::vec3 lightFromCamera{0.35f, -0.6f, 1.0f};
  Color lightColor{0.75f, 0.75f, 0.72f, 1.0f};
  Color ambient{0.38f, 0.40f, 0.45f, 1.0f};
  /// Texels along each side of the sun's shadow map (0: no shadows even where asked for).
  int shadowMapSize = 1024;
  /// Keeps the still casters' shadow map from frame to frame while the sun turns less than this
  /// (radians) and the map still holds the ground in view; only what moves is drawn each frame.
  /// 0 draws every caster anew each frame (the older way, for comparing).
  float shadowHoldAngle = 0.02f;
  /// Merged meshes whose triangles each have one normal and one colour (tiles) are shaded once per
  /// triangle, and only their shadow per pixel. False shades every pixel in full (the older way,
  /// for comparing).
  bool flatShading = true;

  struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    std::uint32_t rgba;
  };

 private:
  struct BatchEntry {
    const MeshRenderer* renderer = nullptr;
    std::shared_ptr<const Mesh> mesh;  // held so its address stays unique while listed
    std::uint64_t meshVersion = 0;
    unsigned transformVersion = 0;
    float drawScale = 1.0f;
    Color color;
    std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    std::uint32_t indexRoom = 0;  // indices kept for it, so its triangles can grow in place
    // World bounding sphere and the cone holding every normal (for skipping what cannot show).
    glm::vec3 center{0.0f};
    float radius = 0.0f;
    glm::vec3 axis{0.0f};
    float spread = 2.0f;  // radians from the axis to the furthest normal; >= pi/2 never culls
    bool clear = false;   // see-through this frame: kept in place, drawn on its own
    bool oneSided = false;  // its back faces are never seen
    bool frontCaster = false;  // its faces turned from the sun need not be drawn into the shadow map
    bool caster = true;        // drawn into the shadow map at all
    bool flat = false;         // every triangle has one normal and one colour: shaded once per triangle
    std::int64_t changed = -(std::int64_t{1} << 40);  // the frame it last moved or changed in
  };
  // What this frame's scene says of one small mesh: compared with its entry, so a frame where
  // nothing changed copies no mesh pointers and builds no new list.
  struct Probe {
    const MeshRenderer* renderer = nullptr;
    const std::shared_ptr<Mesh>* mesh = nullptr;  // the filter's own pointer, good for this frame
    std::uint64_t meshVersion = 0;
    unsigned transformVersion = 0;
    float drawScale = 1.0f;
    Color color;
    std::uint32_t vertexCount = 0, indexCount = 0;
    bool oneSided = false, frontCaster = false, caster = true;
  };
  struct GpuMesh {
    std::weak_ptr<const Mesh> mesh;
    std::uint64_t version = 0;
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    std::int64_t lastUsed = 0;
  };
  struct Separate {
    const MeshRenderer* renderer;
    std::shared_ptr<const Mesh> mesh;
    Color color;
    float distance;
  };

  void UpdateBatch();
  /// Lays the merged buffer out anew for this frame's probes.
  void RebuildBatch();
  void WriteEntry(BatchEntry& e);
  /// Indices of the merged meshes that can show from the current view, by group (see `Group`);
  /// false when all can and all are of one group, so the whole buffer can be drawn as it is.
  bool SelectVisible();
  /// The groups merged meshes are drawn in: one-sided ones first (drawn without back faces), and
  /// within each, the flat ones (drawn with the per-triangle shading) first.
  int Group(const BatchEntry& e) const { return (e.oneSided ? 0 : 2) + (e.flat && flatShading ? 0 : 1); }
  /// This frame's light, camera and shadow map into one of the mesh programs.
  void SetFrameUniforms(GlProgram& program, const Environment* env);
  /// The casters of the still (or the moving) merged meshes into `out`; returns how many.
  /// The ones whose faces turned from the sun may be skipped come first: `frontOnly` indices.
  std::size_t SelectCasters(bool moving, std::vector<std::uint32_t>& out, std::size_t& frontOnly);
  bool Moving(const BatchEntry& e) const;
  void DrawCasters(unsigned vao, std::size_t count, std::size_t frontOnly);
  /// The sun's direction and the shadow map's frame for this view; false when nothing to shade.
  void PlaceSun(const Environment* env);
  void DrawShadowMap(const std::vector<Separate>& separate);
  void DrawSky(const Environment& env);
  bool EnsureShadowTargets();
  void ReleaseShadowTargets();
  GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh);
  void DrawSeparate(const Separate& s);
  void DrawLines(Scene& scene);
  void DrawSprites(Scene& scene);
  void SetMeshUniforms(GlProgram& program, const glm::mat4& model, const Color& tint, bool unlit);

  GlProgram meshPlain_, meshLit_, meshShadowed_, flatPlain_, flatLit_, flatShadowed_, spriteProgram_, shadowProgram_, skyProgram_;
  GlProgram* mesh_ = &meshPlain_;  // the kind this frame draws with
  GlProgram* flat_ = &flatPlain_;  // and its kind for flat meshes
  // Depth maps: the still casters alone, and (when something moves) two copies of it with the
  // moving casters drawn over it, taking turns. The main pass samples `sampledShadow_`, one of them.
  unsigned stillFbo_ = 0, stillTexture_ = 0, sampledShadow_ = 0;
  unsigned moverFbo_[2] = {0, 0}, moverTexture_[2] = {0, 0};
  int moverFront_ = 0;             // the copy drawn last
  std::int64_t moverDrawnIn_ = -1;  // the frame it was drawn in
  int shadowTextureSize_ = 0;
  unsigned casterVao_ = 0, casterEbo_ = 0, movingVao_ = 0, movingEbo_ = 0;
  std::vector<std::uint32_t> casterIndices_, movingIndices_;
  std::size_t stillFrontOnly_ = 0, movingFrontOnly_ = 0;
  bool castersChanged_ = true;     // something merged moved, changed, came or went
  bool stillChanged_ = true;       // the still casters are not those in the still map
  bool stillDrawn_ = false;        // the still map holds the still casters for the kept frame
  bool shadowCurrent_ = false;     // the sampled map is right for this frame
  std::int64_t stillChosen_ = 0;   // the frame the still casters were last chosen in
  std::size_t lastStillCasters_ = 0, lastMovingCasters_ = 0;
  // The sun's frame the shadow maps were drawn for.
  struct ShadowFrame {
    glm::mat4 clip{0.0f};
    glm::vec3 light{0.0f};
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    float texel = 0.0f;
    int size = 0;
    bool valid = false;
  };
  ShadowFrame shadowFrame_;
  bool shadowFrameNew_ = true;
  // This frame's sun: the direction its light travels, and the shadow map's frame.
  glm::vec3 lightDirection_{0.0f, -1.0f, 0.0f};
  glm::vec3 upFrom_{0.0f};
  bool radialUp_ = false;
  glm::mat4 lightClip_{1.0f};
  float shadowTexelWorld_ = 0.0f;
  bool shadowsOn_ = false;
  // The solid sphere of this frame (radius 0: none).
  glm::vec3 solidCenter_{0.0f};
  float solidRadius_ = 0.0f;
  glm::vec4 selectedSolid_{0.0f};
  unsigned batchVao_ = 0, batchVbo_ = 0, batchEbo_ = 0;
  unsigned visibleVao_ = 0, visibleEbo_ = 0;
  std::vector<std::uint32_t> visibleIndices_, groupIndices_[4];
  std::size_t groupCount_[4] = {0, 0, 0, 0};  // visibleIndices_ holds each group's in turn
  int allGroup_ = 3;  // the group of every merged mesh when all are visible
  bool batchChanged_ = true;
  bool allVisible_ = true;
  glm::mat4 selectedFor_{0.0f};
  std::size_t lastCulled_ = 0, lastHidden_ = 0;
  bool selectedCulling_ = false;
  bool selectedFlat_ = true;
  std::size_t batchVboCapacity_ = 0, batchEboCapacity_ = 0;
  unsigned lineVao_ = 0, lineVbo_ = 0;
  unsigned quadVao_ = 0, quadVbo_ = 0;
  std::vector<BatchEntry> entries_;
  std::vector<Probe> probes_;
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<Vertex> lineVertices_;
  Bounds sceneBounds_;
  std::unordered_map<const Mesh*, GpuMesh> gpuMeshes_;
  TextureCache textures_;
  ViewCamera view_;
  RenderStats stats_;
  std::int64_t frame_ = 0;
  glm::mat4 viewProjection_{1.0f};
  glm::ivec2 pixels_{0, 0};
};

}  // namespace engine
