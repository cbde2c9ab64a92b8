// Places a template (a resource source, an NPC, the character...) on its tile when the tile opens
// or the scene starts; once only.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

class ResourceSpawner : public engine::Component {
 public:
  engine::Template resource;
  bool initOnStart = false;
  bool isPivotCenter = false;
  bool isResource = false;
  bool isPlayer = false;
  bool isNpc = false;
  bool isChanger = false;

  /// Makes the copy at the spawner's place, under the spawner's parent tile; the character stays
  /// a root and takes that tile as its revival tile. Does nothing the second time.
  void Spawn();
  bool Inited() const { return inited; }

 protected:
  void OnStart() override;

 private:
  bool inited = false;
};
