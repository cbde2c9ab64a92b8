// Draws what the scene holds: meshes with their material colour under one light, lines, and
// sprites as billboards, seen from the main camera.
#include "engine/render/SceneRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "engine/events/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Environment.h"
#include "engine/visual/InterfaceLayer.h"
#include "engine/visual/LineRenderer.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/SpriteRenderer.h"
#include "engine/visual/LabelGroup.h"

namespace engine {
namespace {

// With SHADOWS, the point's place in the shadow map is worked out here rather than per pixel,
// pushed off the surface along its normal (further where the sun grazes it) against self-shadowing.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
#ifdef SHADOWS
uniform mat4 uLightMatrix;
uniform vec3 uLightDirection;
uniform float uNormalBias;
out vec3 vShadow;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vColor = aColor;
  gl_Position = uViewProjection * world;
#ifdef SHADOWS
  float len = length(vNormal);
  vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0);
  float facing = dot(n, -uLightDirection);
  if (facing < 0.0) { n = -n; facing = -facing; }
  vShadow = (uLightMatrix * vec4(world.xyz + n * uNormalBias * (2.5 - 1.5 * facing), 1.0)).xyz;
#endif
}
)";

// Normals are turned towards the viewer, so a mesh wound the other way still shades right. The
// ambient light blends from the ground's colour (facing down) to the sky's (facing up); the sun's
// share is dimmed where the shadow map sees something nearer the sun.
// Built in three kinds, so the software renderer (which runs both sides of a branch) pays only for
// what the frame uses: plain, LIT (sky and ground ambient), and LIT with SHADOWS.
constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec4 uTint;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uUp;
uniform vec3 uUpFrom;
uniform int uRadialUp;
uniform int uUnlit;
#ifdef SHADOWS
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowStrength;
in vec3 vShadow;
float Lit() {
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Four single-texel comparisons on a turned square: edges get five steps of shade, and each
  // lookup is one texel read (filtered lookups read four, which the software renderer feels).
  float t = uShadowTexel;
  float s = texture(uShadowMap, vec3(p.xy + vec2(-0.4, -1.2) * t, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(1.2, -0.4) * t, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.4, 1.2) * t, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(-1.2, 0.4) * t, p.z));
  vec2 edge = min(p.xy, 1.0 - p.xy);
  return mix(1.0, s * 0.25, clamp(min(edge.x, edge.y) * 10.0, 0.0, 1.0));
}
#endif
out vec4 outColor;
void main() {
  vec4 base = vColor * uTint;
  if (uUnlit != 0) { outColor = base; return; }
  float len = length(vNormal);
  vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0);
  if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
  float diffuse = max(dot(n, -uLightDirection), 0.0);
#ifdef LIT
  vec3 up = uUp;
  if (uRadialUp != 0) {
    vec3 r = vWorld - uUpFrom;
    up = dot(r, r) > 1e-12 ? normalize(r) : uUp;
  }
  vec3 ambient = mix(uGroundAmbient, uAmbient, dot(n, up) * 0.5 + 0.5);
#else
  vec3 ambient = uAmbient;
#endif
#ifdef SHADOWS
  diffuse *= 1.0 - uShadowStrength * (1.0 - Lit());
#endif
  outColor = vec4(base.rgb * (ambient + uLightColor * diffuse), base.a);
}
)";

constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform mat4 uModel;
void main() { gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0)); }
)";

constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle over the whole screen; each pixel's colour comes from the direction it looks in.
constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uUp;
uniform vec3 uSunDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSun;
out vec4 outColor;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
  float h = dot(dir, uUp);
  vec3 c = mix(uHorizon, uTop, smoothstep(-0.05, 0.45, h));
  float toSun = max(dot(dir, uSunDirection), 0.0);
  c += uSun * (pow(toSun, 24.0) * 0.25 + pow(toSun, 600.0) * 0.6);
  outColor = vec4(c, 1.0);
}
)";

constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
void main() {
  vUv = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);
  gl_Position = uViewProjection * vec4(uCenter + uRight * aCorner.x + uUp * aCorner.y, 1.0);
}
)";

constexpr const char* kSpriteFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uTint;
out vec4 outColor;
void main() {
  vec4 c = texture(uTexture, vUv) * uTint;
  if (c.a < 0.01) discard;
  outColor = c;
}
)";

constexpr std::int64_t kIdleFrames = 300;
// The shadow map covers at most this far around the ground in view, and reaches this many times
// its own radius towards the sun for what stands tall enough to cast into it.
constexpr float kLargestShadowRadius = 24.0f;
constexpr float kSmallestShadowRadius = 2.0f;
constexpr float kCasterReach = 2.0f;

std::uint32_t Pack(const Color& c) {
  auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void VertexLayout() {
  using V = SceneRenderer::Vertex;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, rgba)));
}

/// The mesh's colour at vertex `i` times `tint`, packed (white where the mesh has no colours).
std::uint32_t VertexColor(const Mesh& mesh, std::size_t i, const Color& tint) {
  if (mesh.colors.size() != mesh.vertices.size()) return Pack(tint);
  const Color& c = mesh.colors[i];
  return Pack(Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a));
}

glm::mat3 NormalMatrix(const glm::mat4& model) {
  const glm::mat3 m(model);
  if (std::fabs(glm::determinant(m)) < 1e-12f) return glm::mat3(1.0f);  // scaled to nothing
  return glm::transpose(glm::inverse(m));
}

/// The mesh's normals, or smooth ones worked out here when it has none (the mesh is left as is).
const std::vector<glm::vec3>& NormalsOf(const Mesh& mesh, std::vector<glm::vec3>& scratch) {
  if (mesh.normals.size() == mesh.vertices.size()) return mesh.normals;
  scratch.assign(mesh.vertices.size(), glm::vec3(0.0f));
  const std::size_t n = mesh.vertices.size();
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const auto a = static_cast<std::size_t>(mesh.triangles[t]), b = static_cast<std::size_t>(mesh.triangles[t + 1]),
               c = static_cast<std::size_t>(mesh.triangles[t + 2]);
    if (a >= n || b >= n || c >= n) continue;
    const glm::vec3 f = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
    scratch[a] += f;
    scratch[b] += f;
    scratch[c] += f;
  }
  return scratch;
}

/// Indices of whole triangles; a corner outside the vertex list turns its triangle into a point.
std::uint32_t IndexCount(const Mesh& mesh) {
  return static_cast<std::uint32_t>(mesh.triangles.size() - mesh.triangles.size() % 3);
}

void WriteIndices(const Mesh& mesh, std::uint32_t base, std::uint32_t* out) {
  const std::uint32_t count = IndexCount(mesh);
  const auto n = static_cast<std::uint32_t>(mesh.vertices.size());
  for (std::uint32_t t = 0; t < count; t += 3) {
    const auto a = static_cast<std::uint32_t>(mesh.triangles[t]), b = static_cast<std::uint32_t>(mesh.triangles[t + 1]),
               c = static_cast<std::uint32_t>(mesh.triangles[t + 2]);
    const bool ok = a < n && b < n && c < n;  // negative indices wrap to huge values and fail too
    out[t] = base + (ok ? a : 0);
    out[t + 1] = base + (ok ? b : 0);
    out[t + 2] = base + (ok ? c : 0);
  }
}

struct Candidate {
  MeshRenderer* renderer;
  std::shared_ptr<const Mesh> mesh;
  Color color;
};

}  // namespace

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
  for (auto& [key, g] : gpuMeshes_) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  glDeleteVertexArrays(1, &batchVao_);
  glDeleteBuffers(1, &batchVbo_);
  glDeleteBuffers(1, &batchEbo_);
  glDeleteVertexArrays(1, &visibleVao_);
  glDeleteBuffers(1, &visibleEbo_);
  glDeleteVertexArrays(1, &lineVao_);
  glDeleteBuffers(1, &lineVbo_);
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteBuffers(1, &quadVbo_);
  glDeleteVertexArrays(1, &casterVao_);
  glDeleteBuffers(1, &casterEbo_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
}

bool SceneRenderer::Init(std::string& error) {
  const std::string body = kMeshFragment;
  const std::string vertex = kMeshVertex, plain = "#version 330 core\n", lit = plain + "#define LIT\n",
                    shadowed = lit + "#define SHADOWS\n";
  if (!meshPlain_.Build((plain + vertex).c_str(), (plain + body).c_str(), error)) return false;
  if (!meshLit_.Build((lit + vertex).c_str(), (lit + body).c_str(), error)) return false;
  if (!meshShadowed_.Build((shadowed + vertex).c_str(), (shadowed + body).c_str(), error)) return false;
  if (!spriteProgram_.Build(kSpriteVertex, kSpriteFragment, error)) return false;
  if (!shadowProgram_.Build(kShadowVertex, kShadowFragment, error)) return false;
  if (!skyProgram_.Build(kSkyVertex, kSkyFragment, error)) return false;
  glGenVertexArrays(1, &batchVao_);
  glGenBuffers(1, &batchVbo_);
  glGenBuffers(1, &batchEbo_);
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchEbo_);
  VertexLayout();

  glGenVertexArrays(1, &visibleVao_);
  glGenBuffers(1, &visibleEbo_);
  glBindVertexArray(visibleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, visibleEbo_);
  VertexLayout();

  glGenVertexArrays(1, &casterVao_);
  glGenBuffers(1, &casterEbo_);
  glBindVertexArray(casterVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, casterEbo_);
  VertexLayout();

  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  VertexLayout();

  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

void SceneRenderer::WriteEntry(BatchEntry& e) {
  const Mesh& mesh = *e.mesh;
  const glm::mat4 model = e.renderer->DrawMatrix();
  const glm::mat3 normalMatrix = NormalMatrix(model);
  std::vector<glm::vec3> scratch;
  const std::vector<glm::vec3>& normals = NormalsOf(mesh, scratch);
  const Color tint(e.color.r, e.color.g, e.color.b, 1.0f);
  Vertex* out = &vertices_[e.firstVertex];
  for (std::uint32_t i = 0; i < e.vertexCount; ++i) {
    out[i].position = glm::vec3(model * glm::vec4(mesh.vertices[i], 1.0f));
    out[i].normal = normalMatrix * normals[i];
    out[i].rgba = VertexColor(mesh, i, tint);
  }
  WriteIndices(mesh, e.firstVertex, &indices_[e.firstIndex]);

  glm::vec3 lo = out[0].position, hi = lo, axis(0.0f);
  for (std::uint32_t i = 0; i < e.vertexCount; ++i) {
    lo = glm::min(lo, out[i].position);
    hi = glm::max(hi, out[i].position);
    const float len = glm::length(out[i].normal);
    if (len > 1e-8f) axis += out[i].normal / len;
  }
  e.center = (lo + hi) * 0.5f;
  e.radius = glm::length(hi - lo) * 0.5f;
  const float axisLen = glm::length(axis);
  e.spread = 4.0f;
  if (axisLen > 1e-6f) {
    e.axis = axis / axisLen;
    float minCos = 1.0f;
    for (std::uint32_t i = 0; i < e.vertexCount; ++i) {
      const float len = glm::length(out[i].normal);
      minCos = std::min(minCos, len > 1e-8f ? glm::dot(out[i].normal / len, e.axis) : -1.0f);
    }
    e.spread = std::acos(std::clamp(minCos, -1.0f, 1.0f));
  }
}

bool SceneRenderer::SelectVisible() {
  // Planes of the view volume from the combined matrix; a sphere fully outside one is not drawn.
  const glm::mat4 m = glm::transpose(viewProjection_);
  glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (auto& p : planes) p /= glm::length(glm::vec3(p));
  // The solid sphere as seen from the camera: a cone, and the distance at which its rim is touched.
  const glm::vec3 toSolid = solidCenter_ - view_.position;
  const float solidDistance = glm::length(toSolid);
  const bool solid = solidRadius_ > 0.0f && solidDistance > solidRadius_ * 1.0001f;
  const float solidCone = solid ? std::asin(solidRadius_ / solidDistance) : 0.0f;
  const float rimDistance = solid ? std::sqrt(solidDistance * solidDistance - solidRadius_ * solidRadius_) : 0.0f;
  const glm::vec3 solidAxis = solid ? toSolid / solidDistance : glm::vec3(0.0f);
  visibleIndices_.clear();
  bool all = true;
  for (const BatchEntry& e : entries_) {
    if (e.clear) {  // drawn among the see-through things
      all = false;
      continue;
    }
    bool show = true;
    for (const auto& p : planes)
      if (glm::dot(glm::vec3(p), e.center) + p.w < -e.radius) {
        show = false;
        break;
      }
    const glm::vec3 d = e.center - view_.position;
    const float distance = glm::length(d);
    if (show && cullBackFaces && e.spread < glm::half_pi<float>()) {
      // Every normal points away from every point of the sphere as seen from the camera.
      if (distance > e.radius * 1.01f) {
        const float toAxis = std::acos(std::clamp(glm::dot(d / distance, e.axis), -1.0f, 1.0f));
        const float widen = std::asin(std::min(1.0f, e.radius / distance));
        if (toAxis + e.spread + widen < glm::half_pi<float>()) show = false;
      }
    }
    if (show && solid && distance > e.radius && distance - e.radius >= rimDistance) {
      // Wholly inside the cone the solid sphere fills, and further than where any ray in that cone
      // meets it: every ray to the mesh passes through the sphere first.
      const float toAxis = std::acos(std::clamp(glm::dot(d / distance, solidAxis), -1.0f, 1.0f));
      if (toAxis + std::asin(e.radius / distance) < solidCone) {
        show = false;
        ++stats_.hiddenMeshes;
      }
    }
    if (!show) {
      all = false;
      ++stats_.culledMeshes;
      continue;
    }
    visibleIndices_.insert(visibleIndices_.end(), indices_.begin() + e.firstIndex,
                           indices_.begin() + e.firstIndex + e.indexCount);
  }
  return all;
}

void SceneRenderer::SelectCasters() {
  casterIndices_.clear();
  for (const BatchEntry& e : entries_) {
    if (e.clear) continue;  // see-through things let the sun through
    if (solidRadius_ > 0.0f) {
      // Wholly in the solid sphere's own shadow: every ray to the sun passes through the sphere.
      const glm::vec3 r = e.center - solidCenter_;
      const float along = glm::dot(r, lightDirection_);
      const float across = glm::length(r - lightDirection_ * along);
      if (along - e.radius > 0.0f && across + e.radius < solidRadius_) continue;
    }
    const glm::vec4 p = lightClip_ * glm::vec4(e.center, 1.0f);
    // The clip frame is scaled per axis: the sphere's reach in each is its radius times that scale.
    const float rx = e.radius * glm::length(glm::vec3(lightClip_[0][0], lightClip_[1][0], lightClip_[2][0]));
    const float ry = e.radius * glm::length(glm::vec3(lightClip_[0][1], lightClip_[1][1], lightClip_[2][1]));
    const float rz = e.radius * glm::length(glm::vec3(lightClip_[0][2], lightClip_[1][2], lightClip_[2][2]));
    if (std::fabs(p.x) > 1.0f + rx || std::fabs(p.y) > 1.0f + ry || p.z > 1.0f + rz) continue;
    casterIndices_.insert(casterIndices_.end(), indices_.begin() + e.firstIndex,
                          indices_.begin() + e.firstIndex + e.indexCount);
    ++stats_.shadowCasters;
  }
}

void SceneRenderer::UpdateBatch(std::vector<BatchEntry>& next) {
  bool layoutChanged = next.size() != entries_.size();
  for (std::size_t i = 0; !layoutChanged && i < next.size(); ++i) {
    const BatchEntry &a = next[i], &b = entries_[i];
    layoutChanged = a.renderer != b.renderer || a.mesh != b.mesh || a.vertexCount != b.vertexCount ||
                    a.indexCount != b.indexCount;
  }
  const auto sameLook = [](const BatchEntry& a, const BatchEntry& b) {
    return a.meshVersion == b.meshVersion && a.transformVersion == b.transformVersion && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.drawScale == b.drawScale;
  };
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchEbo_);
  if (layoutChanged) {
    // Meshes that stay as they were are copied from the old layout instead of worked out again.
    std::unordered_map<const MeshRenderer*, std::size_t> old;
    old.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) old.emplace(entries_[i].renderer, i);
    std::uint32_t v = 0, x = 0;
    for (auto& e : next) {
      e.firstVertex = v;
      e.firstIndex = x;
      v += e.vertexCount;
      x += e.indexCount;
    }
    std::vector<Vertex> vertices(v);
    std::vector<std::uint32_t> indices(x);
    vertices.swap(vertices_);
    indices.swap(indices_);  // the old arrays are now in `vertices` and `indices`
    glm::vec3 lo(0.0f), hi(0.0f);
    bool first = true;
    for (auto& e : next) {
      const auto it = old.find(e.renderer);
      const BatchEntry* was = it == old.end() ? nullptr : &entries_[it->second];
      if (was && was->mesh == e.mesh && was->vertexCount == e.vertexCount && was->indexCount == e.indexCount &&
          sameLook(*was, e)) {
        std::copy_n(vertices.begin() + was->firstVertex, e.vertexCount, vertices_.begin() + e.firstVertex);
        for (std::uint32_t k = 0; k < e.indexCount; ++k)
          indices_[e.firstIndex + k] = indices[was->firstIndex + k] - was->firstVertex + e.firstVertex;
        e.center = was->center;
        e.radius = was->radius;
        e.axis = was->axis;
        e.spread = was->spread;
      } else {
        WriteEntry(e);
      }
      const glm::vec3 elo = e.center - glm::vec3(e.radius), ehi = e.center + glm::vec3(e.radius);
      lo = first ? elo : glm::min(lo, elo);
      hi = first ? ehi : glm::max(hi, ehi);
      first = false;
    }
    sceneBounds_.center = (lo + hi) * 0.5f;
    sceneBounds_.extents = (hi - lo) * 0.5f;
    const std::size_t vbytes = vertices_.size() * sizeof(Vertex), ibytes = indices_.size() * sizeof(std::uint32_t);
    if (vbytes > batchVboCapacity_ || ibytes > batchEboCapacity_) {
      batchVboCapacity_ = std::max(vbytes, batchVboCapacity_) * 5 / 4 + 1024;
      batchEboCapacity_ = std::max(ibytes, batchEboCapacity_) * 5 / 4 + 1024;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchVboCapacity_), nullptr, GL_DYNAMIC_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchEboCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), vertices_.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices_.data());
    stats_.rebuilt = true;
    batchChanged_ = true;
    castersChanged_ = true;
  } else {
    // Same layout: rewrite only the meshes that moved, changed or were recoloured. A mesh that
    // only turned see-through (or solid again) keeps its place; the selection leaves it out.
    for (std::size_t i = 0; i < next.size(); ++i) {
      BatchEntry& e = next[i];
      const BatchEntry& old = entries_[i];
      e.firstVertex = old.firstVertex;
      e.firstIndex = old.firstIndex;
      e.center = old.center;
      e.radius = old.radius;
      e.axis = old.axis;
      e.spread = old.spread;
      if (e.clear != old.clear) {
        batchChanged_ = true;
        castersChanged_ = true;
      }
      if (sameLook(e, old)) continue;
      WriteEntry(e);
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(e.firstVertex * sizeof(Vertex)),
                      static_cast<GLsizeiptr>(e.vertexCount * sizeof(Vertex)), &vertices_[e.firstVertex]);
      if (e.meshVersion != old.meshVersion)
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(e.firstIndex * sizeof(std::uint32_t)),
                        static_cast<GLsizeiptr>(e.indexCount * sizeof(std::uint32_t)), &indices_[e.firstIndex]);
      ++stats_.rewritten;
      batchChanged_ = true;
      castersChanged_ = true;
    }
  }
  entries_ = std::move(next);
}

SceneRenderer::GpuMesh& SceneRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
  auto it = gpuMeshes_.find(mesh.get());
  if (it != gpuMeshes_.end() && it->second.mesh.lock() != mesh) {
    it->second.mesh.reset();
    it->second.version = ~0ull;  // an old mesh's address reused: rebuild
  }
  if (it == gpuMeshes_.end()) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    VertexLayout();
    g.version = ~0ull;
    it = gpuMeshes_.emplace(mesh.get(), g).first;
  }
  GpuMesh& g = it->second;
  g.lastUsed = frame_;
  glBindVertexArray(g.vao);
  if (g.version != mesh->Version() || g.mesh.expired()) {
    g.mesh = mesh;
    g.version = mesh->Version();
    std::vector<glm::vec3> scratch;
    const auto& normals = NormalsOf(*mesh, scratch);
    std::vector<Vertex> v(mesh->vertices.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = {mesh->vertices[i], normals[i], VertexColor(*mesh, i, Color::White())};
    std::vector<std::uint32_t> idx(IndexCount(*mesh));
    WriteIndices(*mesh, 0, idx.data());
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    g.indexCount = static_cast<int>(idx.size());
  }
  return g;
}

void SceneRenderer::SetMeshUniforms(const glm::mat4& model, const Color& tint, bool unlit) {
  const glm::mat3 nm = NormalMatrix(model);
  glUniformMatrix4fv(mesh_->Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(mesh_->Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(nm));
  glUniform4f(mesh_->Uniform("uTint"), tint.r, tint.g, tint.b, tint.a);
  glUniform1i(mesh_->Uniform("uUnlit"), unlit ? 1 : 0);
}

void SceneRenderer::DrawSeparate(const Separate& s) {
  GpuMesh& g = Upload(s.mesh);
  SetMeshUniforms(s.renderer->DrawMatrix(), s.color, false);
  glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
}

void SceneRenderer::DrawLines(Scene& scene) {
  lineVertices_.clear();
  for (LineRenderer* line : Registry<LineRenderer>::Of(scene).Members()) {
    if (Registry<LineRenderer>::Hidden(*line)) continue;
    if (!line->Enabled() || line->PositionCount() < 2 || line->Width() <= 0.0f) continue;
    ++stats_.lines;
    const std::uint32_t rgba = Pack(line->GetColor());
    const auto& p = line->Positions();
    const float half = line->Width() * 0.5f;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      // A ribbon that faces the camera along each segment.
      const glm::vec3 dir = p[i + 1] - p[i];
      const glm::vec3 toCamera = view_.position - (p[i] + p[i + 1]) * 0.5f;
      glm::vec3 side = glm::cross(dir, toCamera);
      const float len = glm::length(side);
      if (len < 1e-8f) continue;
      side *= half / len;
      const Vertex a{p[i] - side, {}, rgba}, b{p[i] + side, {}, rgba}, c{p[i + 1] + side, {}, rgba},
          d{p[i + 1] - side, {}, rgba};
      lineVertices_.insert(lineVertices_.end(), {a, b, c, a, c, d});
    }
  }
  if (lineVertices_.empty()) return;
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices_.size() * sizeof(Vertex)), lineVertices_.data(),
               GL_STREAM_DRAW);
  SetMeshUniforms(glm::mat4(1.0f), Color::White(), true);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices_.size()));
}

void SceneRenderer::DrawSprites(Scene& scene) {
  struct Item {
    SpriteRenderer* renderer;
    float depth;
  };
  std::vector<Item> items;
  const int interfaceLayer = InterfaceLayer::Lookup();  // images of screen menus are drawn by HUD panels
  for (SpriteRenderer* s : Registry<SpriteRenderer>::Of(scene).Members()) {
    if (Registry<SpriteRenderer>::Hidden(*s)) continue;
    if (!s->Enabled() || !s->GetSprite() || s->DrawnColor().a <= 0.003f) continue;
    if (InterfaceLayer::Holds(s->Object(), interfaceLayer)) continue;
    if (s->Object().GetComponentInParent<LabelGroup>()) continue;  // laid out with its label's texts
    const float depth = glm::dot(s->GetTransform().Position() - view_.position, view_.Forward());
    if (depth <= view_.nearClip) continue;
    items.push_back({s, depth});
  }
  if (items.empty()) return;
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
  glUseProgram(spriteProgram_.Id());
  glUniformMatrix4fv(spriteProgram_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection_));
  glUniform1i(spriteProgram_.Uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(quadVao_);
  for (const Item& item : items) {
    const auto& sprite = item.renderer->GetSprite();
    const glm::vec3 scale = glm::abs(item.renderer->GetTransform().LossyScale());
    const float aspect =
        sprite->HasPixels() ? static_cast<float>(sprite->size.x) / static_cast<float>(sprite->size.y) : 1.0f;
    const glm::vec3 right = view_.Right() * (scale.y * aspect * (scale.x / std::max(scale.y, 1e-6f)));
    const glm::vec3 up = view_.Up() * scale.y;
    const Color c = item.renderer->DrawnColor();
    glBindTexture(GL_TEXTURE_2D, textures_.Get(sprite));
    const glm::vec3 center = item.renderer->GetTransform().Position();
    glUniform3fv(spriteProgram_.Uniform("uCenter"), 1, glm::value_ptr(center));
    glUniform3fv(spriteProgram_.Uniform("uRight"), 1, glm::value_ptr(right));
    glUniform3fv(spriteProgram_.Uniform("uUp"), 1, glm::value_ptr(up));
    glUniform4f(spriteProgram_.Uniform("uTint"), c.r, c.g, c.b, c.a);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.sprites;
  }
}

bool SceneRenderer::EnsureShadowTarget() {
  if (shadowTexture_ && shadowTextureSize_ == shadowMapSize) return true;
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  shadowFbo_ = shadowTexture_ = 0;
  shadowTextureSize_ = 0;
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Compared in the sampler, one texel a lookup; the shader spreads its lookups for the soft edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    shadowFbo_ = shadowTexture_ = 0;
    return false;
  }
  shadowTextureSize_ = shadowMapSize;
  return true;
}

void SceneRenderer::PlaceSun(const Environment* env) {
  const bool solid = solidRadius_ > 0.0f;
  radialUp_ = solid;
  upFrom_ = solidCenter_;
  shadowsOn_ = false;
  if (!env) {
    lightDirection_ = glm::normalize(view_.rotation * lightFromCamera);
    return;
  }
  const glm::vec3 eye = view_.position;
  // How far along `dir` the view meets the solid sphere; the distance to its rim when it misses.
  const float rim = solid ? std::sqrt(std::max(0.0f, glm::dot(eye - solidCenter_, eye - solidCenter_) -
                                                      solidRadius_ * solidRadius_))
                          : 10.0f;
  const auto ground = [&](const glm::vec3& dir) {
    if (!solid) return rim;
    const glm::vec3 oc = eye - solidCenter_;
    const float b = glm::dot(oc, dir), c = glm::dot(oc, oc) - solidRadius_ * solidRadius_;
    const float disc = b * b - c;
    const float t = disc >= 0.0f ? -b - std::sqrt(disc) : -1.0f;
    return t > 0.0f ? t : rim;
  };
  const glm::vec3 forward = view_.Forward();
  const float focusDistance = std::max(0.5f, ground(forward));
  const glm::vec3 focus = eye + forward * focusDistance;
  glm::vec3 up = solid ? focus - solidCenter_ : view_.Up();
  up = glm::length(up) > 1e-6f ? glm::normalize(up) : glm::vec3(0, 1, 0);
  glm::vec3 right = view_.Right() - up * glm::dot(view_.Right(), up);
  right = glm::length(right) > 1e-6f ? glm::normalize(right) : glm::normalize(glm::cross(up, forward));
  const glm::vec3 away = glm::cross(right, up);
  const glm::vec3 sun = glm::normalize(right * env->sunFromView.x + up * env->sunFromView.y + away * env->sunFromView.z);
  lightDirection_ = -sun;
  if (!env->shadows || shadowMapSize <= 0) return;

  // The shadow map covers the ground the corners of the view reach.
  const glm::mat4 inverse = glm::inverse(viewProjection_);
  float radius = kSmallestShadowRadius;
  for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
    const glm::vec4 far = inverse * glm::vec4(corner, 1.0f, 1.0f);
    const glm::vec3 dir = glm::normalize(glm::vec3(far) / far.w - eye);
    radius = std::max(radius, glm::length(eye + dir * ground(dir) - focus));
  }
  radius = std::min({radius, kLargestShadowRadius, std::max(kSmallestShadowRadius, focusDistance * 1.5f)});

  const glm::vec3 z = lightDirection_;
  const glm::vec3 helper = std::fabs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 x = glm::normalize(glm::cross(helper, z)), y = glm::cross(z, x);
  // Whole texels only, so the edges of shadows stand still while the view slides.
  const float texel = 2.0f * radius / static_cast<float>(shadowMapSize);
  glm::vec3 centre = focus;
  const float fx = glm::dot(centre, x), fy = glm::dot(centre, y);
  centre += x * (std::round(fx / texel) * texel - fx) + y * (std::round(fy / texel) * texel - fy);
  const float nearest = -radius * (1.0f + kCasterReach), furthest = radius;
  const float mid = (nearest + furthest) * 0.5f, half = (furthest - nearest) * 0.5f;
  glm::mat4 m(0.0f);
  for (int c = 0; c < 3; ++c) {
    m[c][0] = x[c] / radius;
    m[c][1] = y[c] / radius;
    m[c][2] = z[c] / half;
  }
  m[3][0] = -glm::dot(centre, x) / radius;
  m[3][1] = -glm::dot(centre, y) / radius;
  m[3][2] = (-glm::dot(centre, z) - mid) / half;
  m[3][3] = 1.0f;
  lightClip_ = m;
  shadowTexelWorld_ = texel;
  shadowsOn_ = true;
}

void SceneRenderer::DrawShadowMap(const std::vector<Separate>& separate) {
  if (!EnsureShadowTarget()) {
    shadowsOn_ = false;
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowMapSize, shadowMapSize);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);  // open meshes cast from both sides
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(shadowProgram_.Id());
  glUniformMatrix4fv(shadowProgram_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(lightClip_));
  const glm::mat4 identity(1.0f);
  glUniformMatrix4fv(shadowProgram_.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(identity));
  if (castersChanged_ || lightClip_ != castersFor_) {
    SelectCasters();
    castersFor_ = lightClip_;
    castersChanged_ = false;
    lastCasters_ = stats_.shadowCasters;
    glBindVertexArray(casterVao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(casterIndices_.size() * sizeof(std::uint32_t)),
                 casterIndices_.data(), GL_STREAM_DRAW);
  } else {
    stats_.shadowCasters = lastCasters_;
  }
  if (!casterIndices_.empty()) {
    glBindVertexArray(casterVao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(casterIndices_.size()), GL_UNSIGNED_INT, nullptr);
  }
  for (const auto& s : separate) {
    if (s.color.a < 0.999f) continue;
    const glm::mat4 model = s.renderer->DrawMatrix();
    glUniformMatrix4fv(shadowProgram_.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
    GpuMesh& g = Upload(s.mesh);
    glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  stats_.shadows = true;
}

void SceneRenderer::DrawSky(const Environment& env) {
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);  // the triangle lies on the far plane: it fills what nothing covers
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram_.Id());
  const glm::mat4 inverse = glm::inverse(viewProjection_);
  glUniformMatrix4fv(skyProgram_.Uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3fv(skyProgram_.Uniform("uCameraPosition"), 1, glm::value_ptr(view_.position));
  // Seen from above a small planet the whole sky lies below the ground's horizon: the gradient
  // runs up the view instead, pale behind the planet and deep blue at the top of the frame.
  const glm::vec3 up = view_.Up();
  glUniform3fv(skyProgram_.Uniform("uUp"), 1, glm::value_ptr(up));
  const glm::vec3 sun = -lightDirection_;
  glUniform3fv(skyProgram_.Uniform("uSunDirection"), 1, glm::value_ptr(sun));
  glUniform3f(skyProgram_.Uniform("uTop"), env.skyTop.r, env.skyTop.g, env.skyTop.b);
  glUniform3f(skyProgram_.Uniform("uHorizon"), env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b);
  glUniform3f(skyProgram_.Uniform("uSun"), env.sunColor.r, env.sunColor.g, env.sunColor.b);
  glBindVertexArray(quadVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::Render(Scene& scene, const glm::ivec2& pixels, const glm::vec2& screen) {
  stats_ = {};
  ++frame_;
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);

  // Gather the meshes: small ones go into the merged buffer (see-through ones keep their place
  // there but are drawn alone), large ones are drawn alone.
  std::vector<BatchEntry> next;
  std::vector<Separate> separate;
  next.reserve(entries_.size());
  for (MeshRenderer* r : Registry<MeshRenderer>::Of(scene).Members()) {
    if (Registry<MeshRenderer>::Hidden(*r) || !r->Enabled()) continue;
    auto* filter = r->GetComponent<MeshFilter>();
    if (!filter || !filter->GetMesh()) continue;
    std::shared_ptr<const Mesh> mesh = filter->GetMesh();
    if (mesh->vertices.empty() || IndexCount(*mesh) == 0) continue;
    Color color = r->GetColor();
    color.a *= r->Fade();
    if (color.a <= 0.003f) continue;
    if (mesh->vertices.size() > kBatchMaxVertices) {
      separate.push_back({r, std::move(mesh), color, 0.0f});
      continue;
    }
    BatchEntry e;
    e.renderer = r;
    e.meshVersion = mesh->Version();
    e.transformVersion = r->GetTransform().Version();
    e.drawScale = r->DrawScale();
    e.color = color;
    e.clear = color.a < 0.999f;
    e.vertexCount = static_cast<std::uint32_t>(mesh->vertices.size());
    e.indexCount = IndexCount(*mesh);
    e.mesh = std::move(mesh);
    next.push_back(std::move(e));
  }
  UpdateBatch(next);
  stats_.batchedMeshes = entries_.size();
  stats_.batchVertices = vertices_.size();
  for (const BatchEntry& e : entries_)
    if (e.clear) separate.push_back({e.renderer, e.mesh, e.color, 0.0f});
  stats_.separateMeshes = separate.size();

  Camera* camera = Camera::Main();
  if (camera && camera->IsActiveAndEnabled()) {
    camera->viewport = screen;
    camera->MarkDrawn();
    view_ = ViewCamera::From(*camera);
  } else {
    Bounds b = sceneBounds_;
    for (const auto& s : separate) {
      const Bounds wb = s.renderer->WorldBounds();
      const glm::vec3 lo = glm::min(b.Min(), wb.Min()), hi = glm::max(b.Max(), wb.Max());
      b.center = (lo + hi) * 0.5f;
      b.extents = (hi - lo) * 0.5f;
    }
    view_ = ViewCamera::Framing(b, screen);
  }
  viewProjection_ = view_.ProjectionMatrix() * view_.ViewMatrix();

  const SolidSphere* solid = Registry<SolidSphere>::Of(scene).First();
  if (solid && solid->Enabled() && solid->radius > 0.0f) {
    solidCenter_ = solid->GetTransform().Position();
    solidRadius_ = solid->radius;
  } else {
    solidRadius_ = 0.0f;
  }
  const Environment* env = Registry<Environment>::Of(scene).First();
  if (env && !env->Enabled()) env = nullptr;
  PlaceSun(env);
  if (shadowsOn_) DrawShadowMap(separate);

  pixels_ = pixels;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  glViewport(0, 0, pixels.x, pixels.y);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CW);  // clockwise corners face the viewer
  if (cullBackFaces) glEnable(GL_CULL_FACE);
  else glDisable(GL_CULL_FACE);

  mesh_ = shadowsOn_ ? &meshShadowed_ : env ? &meshLit_ : &meshPlain_;
  glUseProgram(mesh_->Id());
  glUniformMatrix4fv(mesh_->Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection_));
  glUniform3fv(mesh_->Uniform("uLightDirection"), 1, glm::value_ptr(lightDirection_));
  const Color sunColor = env ? env->sunColor : lightColor;
  const Color skyLight = env ? env->skyAmbient : ambient, groundLight = env ? env->groundAmbient : ambient;
  glUniform3f(mesh_->Uniform("uLightColor"), sunColor.r, sunColor.g, sunColor.b);
  glUniform3f(mesh_->Uniform("uAmbient"), skyLight.r, skyLight.g, skyLight.b);
  glUniform3f(mesh_->Uniform("uGroundAmbient"), groundLight.r, groundLight.g, groundLight.b);
  const glm::vec3 up = view_.Up();
  glUniform3fv(mesh_->Uniform("uUp"), 1, glm::value_ptr(up));
  glUniform3fv(mesh_->Uniform("uUpFrom"), 1, glm::value_ptr(upFrom_));
  glUniform1i(mesh_->Uniform("uRadialUp"), radialUp_ ? 1 : 0);
  glUniform3fv(mesh_->Uniform("uCameraPosition"), 1, glm::value_ptr(view_.position));
  if (shadowsOn_) {
    glUniform1i(mesh_->Uniform("uShadowMap"), 1);
    const glm::mat4 toTexture = glm::mat4(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f) * lightClip_;
    glUniformMatrix4fv(mesh_->Uniform("uLightMatrix"), 1, GL_FALSE, glm::value_ptr(toTexture));
    glUniform1f(mesh_->Uniform("uShadowTexel"), 1.0f / static_cast<float>(shadowMapSize));
    glUniform1f(mesh_->Uniform("uNormalBias"), shadowTexelWorld_ * 1.5f);
    glUniform1f(mesh_->Uniform("uShadowStrength"), std::clamp(env->shadowStrength, 0.0f, 1.0f));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glActiveTexture(GL_TEXTURE0);
  }

  if (!indices_.empty()) {
    SetMeshUniforms(glm::mat4(1.0f), Color::White(), false);
    // The selection is redone only when the view, the solid sphere or the merged meshes changed.
    const glm::vec4 solidNow(solidCenter_, solidRadius_);
    if (batchChanged_ || viewProjection_ != selectedFor_ || cullBackFaces != selectedCulling_ ||
        solidNow != selectedSolid_) {
      selectedCulling_ = cullBackFaces;
      selectedSolid_ = solidNow;
      allVisible_ = SelectVisible();
      selectedFor_ = viewProjection_;
      batchChanged_ = false;
      lastHidden_ = stats_.hiddenMeshes;
      if (!allVisible_) {
        glBindVertexArray(visibleVao_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(visibleIndices_.size() * sizeof(std::uint32_t)),
                     visibleIndices_.data(), GL_STREAM_DRAW);
      }
    } else if (!allVisible_) {
      stats_.culledMeshes = lastCulled_;
      stats_.hiddenMeshes = lastHidden_;
    }
    lastCulled_ = stats_.culledMeshes;
    if (allVisible_) {
      glBindVertexArray(batchVao_);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    } else if (!visibleIndices_.empty()) {
      glBindVertexArray(visibleVao_);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(visibleIndices_.size()), GL_UNSIGNED_INT, nullptr);
    }
  }
  for (const auto& s : separate)
    if (s.color.a >= 0.999f) DrawSeparate(s);
  if (env) {
    // After the solid meshes, so only the pixels they left open are shaded.
    DrawSky(*env);
    glUseProgram(mesh_->Id());
    if (cullBackFaces) glEnable(GL_CULL_FACE);
  }

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  DrawLines(scene);

  // See-through things last, furthest first, without hiding what lies behind them.
  std::vector<Separate> clear;
  for (auto& s : separate)
    if (s.color.a < 0.999f) {
      s.distance = glm::length(s.renderer->WorldBounds().center - view_.position);
      clear.push_back(s);
    }
  std::stable_sort(clear.begin(), clear.end(), [](const Separate& a, const Separate& b) { return a.distance > b.distance; });
  glDepthMask(GL_FALSE);
  glUseProgram(mesh_->Id());
  if (!clear.empty()) {
    glEnable(GL_CULL_FACE);  // only the near surface, or every layer behind it would darken it
    for (const auto& s : clear) DrawSeparate(s);
    glDisable(GL_CULL_FACE);
  }
  DrawSprites(scene);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);

  textures_.EndFrame();
  for (auto it = gpuMeshes_.begin(); it != gpuMeshes_.end();) {
    if (frame_ - it->second.lastUsed > kIdleFrames) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      it = gpuMeshes_.erase(it);
    } else {
      ++it;
    }
  }
}

bool SceneRenderer::Occluded(const glm::vec3& world) const {
  const glm::vec4 clip = viewProjection_ * glm::vec4(world, 1.0f);
  if (clip.w <= 1e-6f) return true;
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  if (std::fabs(ndc.x) > 1.0f || std::fabs(ndc.y) > 1.0f || std::fabs(ndc.z) > 1.0f) return false;
  const int x = std::clamp(static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(pixels_.x)), 0, pixels_.x - 1);
  const int y = std::clamp(static_cast<int>((ndc.y * 0.5f + 0.5f) * static_cast<float>(pixels_.y)), 0, pixels_.y - 1);
  float stored = 1.0f;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &stored);
  return stored + 1e-4f < ndc.z * 0.5f + 0.5f;
}

}  // namespace engine
