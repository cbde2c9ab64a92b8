// Named physics layers (32 of them) and the matrix of which layers collide with which.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr std::uint32_t kAll = 0xFFFFFFFFu;

  /// Index of a registered layer name, -1 when unknown.
  static int NameToLayer(std::string_view name);
  /// Name of a layer, empty when the index is unused or out of range.
  static std::string LayerToName(int layer);
  /// Index of `name`, registering it at the next free index; -1 when all 32 are taken.
  static int Register(const std::string& name);
  /// Bits of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);

  /// Symmetric: collide(a, b) == collide(b, a). Every pair collides by default.
  static void SetCollision(int a, int b, bool collide);
  static bool Collides(int a, int b);
  /// Layers `layer` collides with, as a bit mask.
  static std::uint32_t CollisionMask(int layer);
  /// Whether triggers see solid colliders on `layer` (they do by default). Ground that zones
  /// always overlap can be hidden from them: its colliders still meet bodies and rays, but never
  /// enter or leave a trigger, and the simulation tests no such pair.
  static void SetSeenByTriggers(int layer, bool seen);
  static bool SeenByTriggers(int layer);
  /// Layers whose solid colliders triggers do not see, as a bit mask.
  static std::uint32_t HiddenFromTriggers();
  /// Bumped by every matrix change so the world can refilter.
  static std::uint64_t MatrixVersion();

  /// Back to only "Default" at 0, a full matrix and every layer seen by triggers (tests).
  static void Reset();
};

}  // namespace engine
