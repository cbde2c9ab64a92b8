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

// How a point of a mesh is lit. Normals are turned towards the viewer, so a mesh wound the other
// way still shades right. The ambient light blends from the ground's colour (facing down) to the
// sky's (facing up). Returns the colour under the ambient light (alpha: the colour's) and gives the
// colour the sun adds where nothing shades it.
constexpr const char* kMeshShading = R"(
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
vec4 Shade(vec3 normal, vec3 world, vec4 color, out vec3 sun) {
  vec4 base = color * uTint;
  sun = vec3(0.0);
  if (uUnlit != 0) return base;
  float len = length(normal);
  vec3 n = len > 1e-6 ? normal / len : vec3(0.0);
  if (dot(n, uCameraPosition - world) < 0.0) n = -n;
  float diffuse = max(dot(n, -uLightDirection), 0.0);
#ifdef LIT
  vec3 up = uUp;
  if (uRadialUp != 0) {
    vec3 r = world - uUpFrom;
    up = dot(r, r) > 1e-12 ? normalize(r) : uUp;
  }
  vec3 ambient = mix(uGroundAmbient, uAmbient, dot(n, up) * 0.5 + 0.5);
#else
  vec3 ambient = uAmbient;
#endif
  sun = base.rgb * uLightColor * diffuse;
  return vec4(base.rgb * ambient, base.a);
}
)";

// With SHADOWS, the point's place in the shadow map is worked out here rather than per pixel,
// pushed off the surface along its normal (further where the sun grazes it) against self-shadowing.
// With FLAT (meshes whose every triangle has one normal and one colour, like tiles) the whole
// shading but the shadow is done here once per triangle: the software renderer then carries far
// fewer values to each pixel.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#ifdef FLAT
flat out vec4 vAmbientPart;
flat out vec3 vSunPart;
#else
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
#endif
#ifdef SHADOWS
#ifndef FLAT
uniform vec3 uLightDirection;
#endif
uniform mat4 uLightMatrix;
uniform float uNormalBias;
out vec3 vShadow;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 normal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * world;
#ifdef FLAT
  vAmbientPart = Shade(normal, world.xyz, aColor, vSunPart);
#else
  vWorld = world.xyz;
  vNormal = normal;
  vColor = aColor;
#endif
#ifdef SHADOWS
  float len = length(normal);
  vec3 n = len > 1e-6 ? normal / len : vec3(0.0);
  float facing = dot(n, -uLightDirection);
  if (facing < 0.0) { n = -n; facing = -facing; }
  vShadow = (uLightMatrix * vec4(world.xyz + n * uNormalBias * (2.5 - 1.5 * facing), 1.0)).xyz;
#endif
}
)";

// The sun's share is dimmed where the shadow map sees something nearer the sun.
// Built in kinds, so the software renderer (which runs both sides of a branch) pays only for what
// the frame uses: plain, LIT (sky and ground ambient), and LIT with SHADOWS; each FLAT or not.
constexpr const char* kMeshFragment = R"(
#ifdef FLAT
flat in vec4 vAmbientPart;
flat in vec3 vSunPart;
#else
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
#endif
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
#ifdef FLAT
  vec4 ambientPart = vAmbientPart;
  vec3 sun = vSunPart;
#else
  vec3 sun;
  vec4 ambientPart = Shade(vNormal, vWorld, vColor, sun);
#endif
#ifdef SHADOWS
  sun *= 1.0 - uShadowStrength * (1.0 - Lit());
#endif
  outColor = vec4(ambientPart.rgb + sun, ambientPart.a);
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
out vec3 vDirection;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vDirection = far.xyz / far.w - uCameraPosition;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vDirection;
uniform vec3 uUp;
uniform vec3 uSunDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSun;
out vec4 outColor;
void main() {
  vec3 dir = normalize(vDirection);
  float h = dot(dir, uUp);
  vec3 c = mix(uHorizon, uTop, smoothstep(-0.05, 0.45, h));
  float t = max(dot(dir, uSunDirection), 0.0);
  float t8 = t * t; t8 *= t8; t8 *= t8;
  float t16 = t8 * t8, t64 = t16 * t16; t64 *= t64;
  float t512 = t64 * t64; t512 *= t512; t512 *= t512;
  c += uSun * (t16 * t8 * 0.25 + t512 * t64 * t16 * t8 * 0.6);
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
// A kept shadow map covers this much more than the view needs, so the view can slide and zoom a
// little before the map is drawn anew.
constexpr float kShadowMargin = 1.15f;
// A merged mesh that changed counts as moving for this many frames, then as still again.
constexpr std::int64_t kSettleFrames = 30;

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
  glDeleteVertexArrays(1, &movingVao_);
  glDeleteBuffers(1, &movingEbo_);
  ReleaseShadowTargets();
}

bool SceneRenderer::Init(std::string& error) {
  // Each kind of mesh program: its defines, then the shading both stages may use.
  const std::string version = "#version 330 core\n";
  const char* kinds[] = {"", "#define LIT\n", "#define LIT\n#define SHADOWS\n"};
  GlProgram* smooth[] = {&meshPlain_, &meshLit_, &meshShadowed_};
  GlProgram* flat[] = {&flatPlain_, &flatLit_, &flatShadowed_};
  for (int k = 0; k < 3; ++k) {
    const std::string head = version + kinds[k], flatHead = head + "#define FLAT\n";
    if (!smooth[k]->Build((head + kMeshVertex).c_str(), (head + kMeshShading + kMeshFragment).c_str(), error))
      return false;
    if (!flat[k]->Build((flatHead + kMeshShading + kMeshVertex).c_str(), (flatHead + kMeshFragment).c_str(), error))
      return false;
  }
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

  glGenVertexArrays(1, &movingVao_);
  glGenBuffers(1, &movingEbo_);
  glBindVertexArray(movingVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, movingEbo_);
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
  // Flat when the corners of every triangle agree on normal and colour (as a tile's faces do).
  e.flat = true;
  for (std::uint32_t t = e.firstIndex; e.flat && t + 2 < e.firstIndex + e.indexCount; t += 3) {
    const Vertex &a = vertices_[indices_[t]], &b = vertices_[indices_[t + 1]], &c = vertices_[indices_[t + 2]];
    const float tolerance = 1e-4f * std::max(glm::dot(a.normal, a.normal), 1e-12f);
    const auto near = [&](const glm::vec3& n) { const glm::vec3 d = n - a.normal; return glm::dot(d, d) <= tolerance; };
    e.flat = near(b.normal) && near(c.normal) && a.rgba == b.rgba && a.rgba == c.rgba;
  }
  // The room left over holds empty triangles.
  std::fill(indices_.begin() + e.firstIndex + e.indexCount, indices_.begin() + e.firstIndex + e.indexRoom, e.firstVertex);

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
  // The cone's half angle, by its sine and cosine: the test below needs no angles of its own.
  const float sinCone = solid ? solidRadius_ / solidDistance : 0.0f;
  const float cosCone = std::sqrt(std::max(0.0f, 1.0f - sinCone * sinCone));
  const float rimDistance = solid ? std::sqrt(solidDistance * solidDistance - solidRadius_ * solidRadius_) : 0.0f;
  const glm::vec3 solidAxis = solid ? toSolid / solidDistance : glm::vec3(0.0f);
  visibleIndices_.clear();
  for (auto& g : groupIndices_) g.clear();
  bool all = true;
  const int firstGroup = entries_.empty() ? 3 : Group(entries_.front());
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
      // Its angle from the axis plus the angle it spans stays inside the cone: with s the sine of
      // the span, the axis angle is below the cone's less the span, whose cosine is cosBelow.
      const float s = e.radius / distance;
      if (s < sinCone) {
        const float cosBelow = cosCone * std::sqrt(1.0f - s * s) + sinCone * s;
        if (glm::dot(d, solidAxis) > cosBelow * distance) {
          show = false;
          ++stats_.hiddenMeshes;
        }
      }
    }
    if (!show) {
      all = false;
      ++stats_.culledMeshes;
      continue;
    }
    const int group = Group(e);
    if (group != firstGroup) all = false;
    std::vector<std::uint32_t>& out = groupIndices_[group];
    out.insert(out.end(), indices_.begin() + e.firstIndex, indices_.begin() + e.firstIndex + e.indexCount);
  }
  allGroup_ = firstGroup;
  for (int g = 0; g < 4; ++g) {
    groupCount_[g] = groupIndices_[g].size();
    visibleIndices_.insert(visibleIndices_.end(), groupIndices_[g].begin(), groupIndices_[g].end());
  }
  return all;
}

bool SceneRenderer::Moving(const BatchEntry& e) const { return frame_ - e.changed < kSettleFrames; }

std::size_t SceneRenderer::SelectCasters(bool moving, std::vector<std::uint32_t>& out, std::size_t& frontOnly) {
  out.clear();
  std::size_t count = 0;
  const glm::vec3 light = shadowFrame_.light;
  const glm::mat4& clip = shadowFrame_.clip;
  // The clip frame is scaled per axis: a sphere's reach in each is its radius times that scale.
  const float sx = glm::length(glm::vec3(clip[0][0], clip[1][0], clip[2][0]));
  const float sy = glm::length(glm::vec3(clip[0][1], clip[1][1], clip[2][1]));
  const float sz = glm::length(glm::vec3(clip[0][2], clip[1][2], clip[2][2]));
  for (const bool front : {true, false}) {
    for (const BatchEntry& e : entries_) {
      if (e.clear || !e.caster || e.frontCaster != front) continue;  // see-through things let the sun through
      if (Moving(e) != moving) continue;
      if (solidRadius_ > 0.0f) {
        // Wholly in the solid sphere's own shadow: every ray to the sun passes through the sphere.
        const glm::vec3 r = e.center - solidCenter_;
        const float along = glm::dot(r, light);
        const float across = glm::length(r - light * along);
        if (along - e.radius > 0.0f && across + e.radius < solidRadius_) continue;
      }
      const glm::vec4 p = clip * glm::vec4(e.center, 1.0f);
      if (std::fabs(p.x) > 1.0f + e.radius * sx || std::fabs(p.y) > 1.0f + e.radius * sy ||
          p.z > 1.0f + e.radius * sz)
        continue;
      out.insert(out.end(), indices_.begin() + e.firstIndex, indices_.begin() + e.firstIndex + e.indexCount);
      ++count;
    }
    if (front) frontOnly = out.size();
  }
  return count;
}

void SceneRenderer::DrawCasters(unsigned vao, std::size_t count, std::size_t frontOnly) {
  if (count == 0) return;
  glBindVertexArray(vao);
  if (frontOnly > 0) {
    glEnable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(frontOnly), GL_UNSIGNED_INT, nullptr);
    glDisable(GL_CULL_FACE);  // open meshes cast from both sides
  }
  if (count > frontOnly)
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count - frontOnly), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(frontOnly * sizeof(std::uint32_t)));
}

void SceneRenderer::UpdateBatch() {
  bool layoutChanged = probes_.size() != entries_.size();
  for (std::size_t i = 0; !layoutChanged && i < probes_.size(); ++i) {
    const Probe& p = probes_[i];
    const BatchEntry& e = entries_[i];
    layoutChanged = p.renderer != e.renderer || p.mesh->get() != e.mesh.get() || p.vertexCount != e.vertexCount ||
                    p.indexCount > e.indexRoom;
  }
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchEbo_);
  if (layoutChanged) {
    RebuildBatch();
    return;
  }
  // Same layout: rewrite only the meshes that moved, changed or were recoloured. A mesh that
  // only turned see-through (or solid again) keeps its place; the selection leaves it out.
  for (std::size_t i = 0; i < probes_.size(); ++i) {
    const Probe& p = probes_[i];
    BatchEntry& e = entries_[i];
    const bool clear = p.color.a < 0.999f;
    const bool moving = Moving(e);
    if (p.oneSided != e.oneSided) batchChanged_ = true;
    if (p.frontCaster != e.frontCaster || p.caster != e.caster || clear != e.clear) {
      castersChanged_ = true;
      if (!moving) stillChanged_ = true;
      if (clear != e.clear) batchChanged_ = true;
    }
    e.oneSided = p.oneSided;
    e.frontCaster = p.frontCaster;
    e.caster = p.caster;
    e.clear = clear;
    e.color.a = p.color.a;
    if (p.meshVersion == e.meshVersion && p.transformVersion == e.transformVersion && p.color.r == e.color.r &&
        p.color.g == e.color.g && p.color.b == e.color.b && p.drawScale == e.drawScale)
      continue;
    if (!moving) stillChanged_ = true;  // it leaves the still map
    const bool trianglesChanged = p.meshVersion != e.meshVersion;
    e.meshVersion = p.meshVersion;
    e.transformVersion = p.transformVersion;
    e.drawScale = p.drawScale;
    e.color = p.color;
    e.indexCount = p.indexCount;
    e.changed = frame_;
    WriteEntry(e);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(e.firstVertex * sizeof(Vertex)),
                    static_cast<GLsizeiptr>(e.vertexCount * sizeof(Vertex)), &vertices_[e.firstVertex]);
    if (trianglesChanged)
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(e.firstIndex * sizeof(std::uint32_t)),
                      static_cast<GLsizeiptr>(e.indexRoom * sizeof(std::uint32_t)), &indices_[e.firstIndex]);
    ++stats_.rewritten;
    batchChanged_ = true;
    castersChanged_ = true;
  }
}

void SceneRenderer::RebuildBatch() {
  std::vector<BatchEntry> next(probes_.size());
  for (std::size_t i = 0; i < probes_.size(); ++i) {
    const Probe& p = probes_[i];
    BatchEntry& e = next[i];
    e.renderer = p.renderer;
    e.mesh = *p.mesh;
    e.meshVersion = p.meshVersion;
    e.transformVersion = p.transformVersion;
    e.drawScale = p.drawScale;
    e.color = p.color;
    e.clear = p.color.a < 0.999f;
    e.oneSided = p.oneSided;
    e.frontCaster = p.frontCaster;
    e.caster = p.caster;
    e.vertexCount = p.vertexCount;
    e.indexCount = p.indexCount;
  }
  const auto sameLook = [](const BatchEntry& a, const BatchEntry& b) {
    return a.meshVersion == b.meshVersion && a.transformVersion == b.transformVersion && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.drawScale == b.drawScale;
  };
  // Meshes that stay as they were are copied from the old layout instead of worked out again.
  std::unordered_map<const MeshRenderer*, std::size_t> old;
  old.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) old.emplace(entries_[i].renderer, i);
  std::uint32_t v = 0, x = 0;
  for (auto& e : next) {
    e.firstVertex = v;
    e.firstIndex = x;
    // Room for about two triangles a corner: a tile whose sides come out stays where it is.
    e.indexRoom = std::max(e.indexCount, 2 * e.vertexCount / 3 * 3);
    v += e.vertexCount;
    x += e.indexRoom;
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
    if (was) e.changed = was->changed;
    if (was && was->mesh == e.mesh && was->vertexCount == e.vertexCount && was->indexCount == e.indexCount &&
        sameLook(*was, e)) {
      std::copy_n(vertices.begin() + was->firstVertex, e.vertexCount, vertices_.begin() + e.firstVertex);
      for (std::uint32_t k = 0; k < e.indexCount; ++k)
        indices_[e.firstIndex + k] = indices[was->firstIndex + k] - was->firstVertex + e.firstVertex;
      std::fill(indices_.begin() + e.firstIndex + e.indexCount, indices_.begin() + e.firstIndex + e.indexRoom,
                e.firstVertex);
      e.center = was->center;
      e.radius = was->radius;
      e.axis = was->axis;
      e.spread = was->spread;
      e.flat = was->flat;
    } else {
      if (was) e.changed = frame_;  // new ones count as still until they change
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
  stillChanged_ = true;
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

void SceneRenderer::SetMeshUniforms(GlProgram& program, const glm::mat4& model, const Color& tint, bool unlit) {
  const glm::mat3 nm = NormalMatrix(model);
  glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(nm));
  glUniform4f(program.Uniform("uTint"), tint.r, tint.g, tint.b, tint.a);
  glUniform1i(program.Uniform("uUnlit"), unlit ? 1 : 0);
}

void SceneRenderer::SetFrameUniforms(GlProgram& program, const Environment* env) {
  glUseProgram(program.Id());
  glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection_));
  glUniform3fv(program.Uniform("uLightDirection"), 1, glm::value_ptr(lightDirection_));
  const Color sunColor = env ? env->sunColor : lightColor;
  const Color skyLight = env ? env->skyAmbient : ambient, groundLight = env ? env->groundAmbient : ambient;
  glUniform3f(program.Uniform("uLightColor"), sunColor.r, sunColor.g, sunColor.b);
  glUniform3f(program.Uniform("uAmbient"), skyLight.r, skyLight.g, skyLight.b);
  glUniform3f(program.Uniform("uGroundAmbient"), groundLight.r, groundLight.g, groundLight.b);
  const glm::vec3 up = view_.Up();
  glUniform3fv(program.Uniform("uUp"), 1, glm::value_ptr(up));
  glUniform3fv(program.Uniform("uUpFrom"), 1, glm::value_ptr(upFrom_));
  glUniform1i(program.Uniform("uRadialUp"), radialUp_ ? 1 : 0);
  glUniform3fv(program.Uniform("uCameraPosition"), 1, glm::value_ptr(view_.position));
  if (shadowsOn_ && env) {
    glUniform1i(program.Uniform("uShadowMap"), 1);
    const glm::mat4 toTexture = glm::mat4(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f) * lightClip_;
    glUniformMatrix4fv(program.Uniform("uLightMatrix"), 1, GL_FALSE, glm::value_ptr(toTexture));
    glUniform1f(program.Uniform("uShadowTexel"), 1.0f / static_cast<float>(shadowMapSize));
    glUniform1f(program.Uniform("uNormalBias"), shadowTexelWorld_ * 1.5f);
    glUniform1f(program.Uniform("uShadowStrength"), std::clamp(env->shadowStrength, 0.0f, 1.0f));
  }
}

void SceneRenderer::DrawSeparate(const Separate& s) {
  GpuMesh& g = Upload(s.mesh);
  SetMeshUniforms(*mesh_, s.renderer->DrawMatrix(), s.color, false);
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
  SetMeshUniforms(*mesh_, glm::mat4(1.0f), Color::White(), true);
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

void SceneRenderer::ReleaseShadowTargets() {
  for (unsigned* fbo : {&moverFbo_[0], &moverFbo_[1], &stillFbo_})
    if (*fbo) glDeleteFramebuffers(1, fbo);
  for (unsigned* texture : {&moverTexture_[0], &moverTexture_[1], &stillTexture_})
    if (*texture) glDeleteTextures(1, texture);
  moverFbo_[0] = moverFbo_[1] = moverTexture_[0] = moverTexture_[1] = stillFbo_ = stillTexture_ = 0;
  shadowTextureSize_ = 0;
  stillDrawn_ = false;
  moverDrawnIn_ = -1;
}

bool SceneRenderer::EnsureShadowTargets() {
  if (stillTexture_ && shadowTextureSize_ == shadowMapSize) return true;
  ReleaseShadowTargets();
  const auto make = [this](unsigned& fbo, unsigned& texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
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
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  };
  if (!make(moverFbo_[0], moverTexture_[0]) || !make(moverFbo_[1], moverTexture_[1]) ||
      !make(stillFbo_, stillTexture_)) {
    ReleaseShadowTargets();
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

  // The map drawn before is kept while the sun has turned little and it still holds this view's
  // ground at about the same scale: then only what moves is drawn into it again.
  const ShadowFrame& kept = shadowFrame_;
  if (kept.valid && kept.size == shadowMapSize && shadowHoldAngle > 0.0f &&
      glm::dot(lightDirection_, kept.light) >= std::cos(shadowHoldAngle)) {
    const glm::vec3 off = focus - kept.centre;
    const float along = glm::dot(off, kept.light);
    const float across = glm::length(off - kept.light * along);
    if (radius <= kept.radius && radius * kShadowMargin * kShadowMargin >= kept.radius &&
        across + radius <= kept.radius && std::fabs(along) + radius <= kept.radius) {
      lightClip_ = kept.clip;
      shadowTexelWorld_ = kept.texel;
      shadowFrameNew_ = false;
      shadowsOn_ = true;
      stats_.shadowFrameKept = true;
      return;
    }
  }
  if (shadowHoldAngle > 0.0f) radius *= kShadowMargin;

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
  shadowFrameNew_ = true;
  shadowFrame_ = {m, z, centre, radius, texel, shadowMapSize, true};
}

void SceneRenderer::DrawShadowMap(const std::vector<Separate>& separate) {
  if (!EnsureShadowTargets()) {
    shadowsOn_ = false;
    shadowFrame_.valid = false;
    return;
  }
  stats_.shadows = true;
  // A mesh that was moving when the still casters were chosen and has been left alone long enough
  // since joins them.
  for (const BatchEntry& e : entries_)
    if (e.changed + kSettleFrames > stillChosen_ && e.changed + kSettleFrames <= frame_) {
      stillChanged_ = true;
      break;
    }
  const bool redrawStill = !stillDrawn_ || stillChanged_ || shadowFrameNew_;
  const auto begin = [this](unsigned fbo, bool clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, shadowMapSize, shadowMapSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);  // open meshes cast from both sides
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    if (clear) {
      glClearDepth(1.0);
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadowProgram_.Id());
    glUniformMatrix4fv(shadowProgram_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(lightClip_));
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(shadowProgram_.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(identity));
  };

  if (redrawStill) {
    lastStillCasters_ = SelectCasters(false, casterIndices_, stillFrontOnly_);
    stillChosen_ = frame_;
    glBindVertexArray(casterVao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(casterIndices_.size() * sizeof(std::uint32_t)),
                 casterIndices_.data(), GL_STREAM_DRAW);
    begin(stillFbo_, true);
    DrawCasters(casterVao_, casterIndices_.size(), stillFrontOnly_);
    stillDrawn_ = true;
    stillChanged_ = false;
    stats_.stillShadowsDrawn = true;
    shadowCurrent_ = false;
  }
  if (redrawStill || castersChanged_) {
    lastMovingCasters_ = SelectCasters(true, movingIndices_, movingFrontOnly_);
    castersChanged_ = false;
    shadowCurrent_ = false;
    glBindVertexArray(movingVao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(movingIndices_.size() * sizeof(std::uint32_t)),
                 movingIndices_.data(), GL_STREAM_DRAW);
  }
  stats_.movingCasters = lastMovingCasters_;
  stats_.shadowCasters = lastStillCasters_ + lastMovingCasters_;

  bool separateCasters = false;  // drawn with their own matrix, so they may move unseen
  for (const auto& s : separate) separateCasters = separateCasters || (s.color.a >= 0.999f && s.mesh->castsShadows);
  if (movingIndices_.empty() && !separateCasters) {
    sampledShadow_ = stillTexture_;
  } else if (!shadowCurrent_ || separateCasters) {
    // The still casters' depths, then what moves over them, into one of two maps. The frame
    // samples the other one, drawn the frame before for the same sun, when there is one: the
    // software renderer pays dearly for sampling a map drawn into in the same frame, and what
    // moves casts a frame late (a sixtieth of a second) instead.
    const int drawn = moverFront_;
    const bool late = !redrawStill && moverDrawnIn_ == frame_ - 1;
    const int target = late ? 1 - drawn : drawn;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, moverFbo_[target]);
    glBlitFramebuffer(0, 0, shadowMapSize, shadowMapSize, 0, 0, shadowMapSize, shadowMapSize, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    begin(moverFbo_[target], false);
    DrawCasters(movingVao_, movingIndices_.size(), movingFrontOnly_);
    for (const auto& s : separate) {
      if (s.color.a < 0.999f || !s.mesh->castsShadows) continue;
      const glm::mat4 model = s.renderer->DrawMatrix();
      glUniformMatrix4fv(shadowProgram_.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
      GpuMesh& g = Upload(s.mesh);
      glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    sampledShadow_ = moverTexture_[late ? drawn : target];
    moverFront_ = target;
    moverDrawnIn_ = frame_;
  } else {
    sampledShadow_ = moverTexture_[moverFront_];  // nothing moved since it was drawn
  }
  shadowCurrent_ = true;
  glDisable(GL_POLYGON_OFFSET_FILL);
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
  std::vector<Separate> separate;
  probes_.clear();
  const std::vector<MeshRenderer*>& renderers = Registry<MeshRenderer>::Of(scene).Members();
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    // Each renderer and its object lie apart in memory: ask for those a few steps ahead, so the
    // waits overlap instead of coming one after the other.
    if (i + 16 < renderers.size()) __builtin_prefetch(renderers[i + 16]);
    if (i + 8 < renderers.size()) __builtin_prefetch(&renderers[i + 8]->Object());
    MeshRenderer* r = renderers[i];
    if (Registry<MeshRenderer>::Hidden(*r) || !r->Enabled()) continue;
    auto* filter = r->GetComponent<MeshFilter>();
    if (!filter || !filter->GetMesh()) continue;
    const std::shared_ptr<Mesh>& mesh = filter->GetMesh();
    if (mesh->vertices.empty() || IndexCount(*mesh) == 0) continue;
    Color color = r->MeshRenderer::GetColor();
    color.a *= r->Fade();
    if (color.a <= 0.003f) continue;
    if (mesh->vertices.size() > kBatchMaxVertices) {
      separate.push_back({r, mesh, color, 0.0f});
      continue;
    }
    Probe& e = probes_.emplace_back();
    e.renderer = r;
    e.mesh = &mesh;
    e.meshVersion = mesh->Version();
    e.transformVersion = r->GetTransform().Version();
    e.drawScale = r->DrawScale();
    e.color = color;
    e.oneSided = mesh->backFacesHidden;
    e.frontCaster = mesh->castsFromFront;
    e.caster = mesh->castsShadows;
    e.vertexCount = static_cast<std::uint32_t>(mesh->vertices.size());
    e.indexCount = IndexCount(*mesh);
  }
  UpdateBatch();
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
  flat_ = shadowsOn_ ? &flatShadowed_ : env ? &flatLit_ : &flatPlain_;
  SetFrameUniforms(*flat_, env);
  SetFrameUniforms(*mesh_, env);
  if (shadowsOn_) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sampledShadow_);
    glActiveTexture(GL_TEXTURE0);
  }

  if (!indices_.empty()) {
    for (GlProgram* program : {flat_, mesh_}) {
      glUseProgram(program->Id());
      SetMeshUniforms(*program, glm::mat4(1.0f), Color::White(), false);
    }
    // The selection is redone only when the view, the solid sphere or the merged meshes changed.
    const glm::vec4 solidNow(solidCenter_, solidRadius_);
    if (batchChanged_ || viewProjection_ != selectedFor_ || cullBackFaces != selectedCulling_ ||
        solidNow != selectedSolid_ || flatShading != selectedFlat_) {
      selectedCulling_ = cullBackFaces;
      selectedFlat_ = flatShading;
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
    // Each group with its program, the one-sided ones without their back faces.
    const auto draw = [&](int group, std::size_t first, std::size_t count) {
      glUseProgram(group % 2 == 0 ? flat_->Id() : mesh_->Id());
      if (group < 2 || cullBackFaces) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    };
    if (allVisible_) {
      glBindVertexArray(batchVao_);
      draw(allGroup_, 0, indices_.size());
    } else {
      glBindVertexArray(visibleVao_);
      std::size_t first = 0;
      for (int g = 0; g < 4; ++g) {
        if (groupCount_[g] > 0) draw(g, first, groupCount_[g]);
        first += groupCount_[g];
      }
    }
    glUseProgram(mesh_->Id());
    if (cullBackFaces) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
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
