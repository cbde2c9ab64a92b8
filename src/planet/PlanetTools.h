// Settings of the planet editing tool: what it paints and how.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

// Holds the editing tool's settings as plain values without behaviour: one mode picks what is
// painted, and separate sub-modes say how heights, objects and path costs are changed.
enum class ToolMode { PaintHeight = 0, PaintNavWeight = 1, PaintGroupID = 2, PaintObject = 3, PaintMaterial = 4, Select = 5 };
enum class HeightPaintMode { Add = 0, Set = 1 };
enum class ObjectPaintMode { Add = 0, Remove = 1 };
// Set is 2 here but 1 in HeightPaintMode, so numbers cannot be carried between the two.
enum class NavCostPaintMode { Add = 0, Subtract = 1, Set = 2 };

class PlanetTools : public engine::Component {
 public:
  ToolMode Mode = ToolMode::PaintHeight;
  float SelectRadius = 0.1f;
  float ExtrudeHeight = 0.0f;
  int SelectedGroup = 0;
  ObjectPaintMode ObjectMode = ObjectPaintMode::Add;
  std::vector<engine::Template> ObjectList;
  int SelectedObjectIndex = 0;
  float ObjectScale = 1.0f;
  int SelectedPathCost = 0;
  NavCostPaintMode NavCostMode = NavCostPaintMode::Add;
};
