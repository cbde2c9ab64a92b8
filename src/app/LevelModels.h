// Models of primitive parts for what a level shows until there is art: resource sources, the
// small flying copies of every resource, and the character's body.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "core/ResourceType.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/visual/Color.h"

class PiceController;

enum class SourceModel { Tree, Rock, Gem, Cactus, Iron };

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

/// The character's visible body under its model object (feet one unit below the model's origin).
void AddCharacterModel(engine::SceneObject& model);

/// Sets the object's local scale so that its world scale is `worldScale` under its parent.
void SetWorldScale(engine::SceneObject& object, float worldScale);
