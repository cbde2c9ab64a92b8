// Models built in code for what a level shows: resource sources, the small flying copies of every
// resource, the character with its tools, enemies, NPCs and craft machines. Each model is a few
// faceted meshes with vertex colours; only the limbs that move are parts of their own.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/ResourceType.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Color.h"

namespace engine {
class Animator;
}
class PiceController;
class Weapon;
class WeaponSwitcher;

enum class SourceModel { Tree, Rock, Gem, Cactus, Iron };
enum class NpcModel { Trader, Scientist };
enum class MachineModel { Sawmill, Kiln, Forge };

/// The look of a source of `type` when the level names none.
SourceModel DefaultSourceModel(ResourceType type);

/// The colour a resource kind is shown in.
engine::Color ResourceColor(ResourceType type);

/// The solid volume of a model standing with its foot at the origin: full size (its centre is
/// half its height up).
glm::vec3 SourceVolume(SourceModel model);

/// Adds the model's parts under a new child of `root` and returns that child.
engine::SceneObject* AddSourceModel(engine::SceneObject& root, SourceModel model, ResourceType type);

/// Adds the four piece groups that stand in for the model once the stock falls below three
/// quarters (group 3 flies off first, group 0 last); returns them in order.
std::vector<PiceController*> AddSourcePieces(engine::SceneObject& root, SourceModel model, ResourceType type);

/// A small copy of a resource that flies between a source, the character and a target.
engine::Template ResourceCopyTemplate(ResourceType type);

/// Moves a unit's limbs by its animator: arms and legs swing while walking, paddle while swimming,
/// and the right arm swings the tool in hand through an attack. Shows the tool the unit holds.
/// Nothing is done while no camera draws the scene.
class UnitLook : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::SceneObject> leftArm, rightArm, leftLeg, rightLeg;
  /// What the hand shows: the switcher's current tool (the character) or one weapon (enemies).
  engine::Ref<WeaponSwitcher> switcher;
  engine::Ref<Weapon> weapon;
  engine::Ref<engine::SceneObject> axe, sword, pick;

  /// Degrees the right arm is raised forward from hanging, `time` seconds into the attack clip:
  /// lifted behind the head, then brought down through the hit window, then back.
  static float SwingAngle(float time);

 protected:
  void OnFrame() override;

 private:
  void Show(engine::SceneObject* tool, bool shown);
};

/// The character's visible body under its model object (feet one unit below the model's origin),
/// with a UnitLook driven by `animator` showing the tool `switcher` holds.
void AddCharacterModel(engine::SceneObject& model, engine::Animator* animator = nullptr,
                       WeaponSwitcher* switcher = nullptr);
/// An enemy's body under its model object (feet one unit below), its sword in hand.
void AddEnemyModel(engine::SceneObject& model, engine::Animator* animator = nullptr, Weapon* sword = nullptr);
/// An NPC standing with its feet at the origin of `root`.
void AddNpcModel(engine::SceneObject& root, NpcModel model);
/// A craft machine standing on the origin of `root`.
void AddMachineModel(engine::SceneObject& root, MachineModel model);

/// Sets the object's local scale so that its world scale is `worldScale` under its parent.
void SetWorldScale(engine::SceneObject& object, float worldScale);
