// What a level places where no play can get to: on a hidden tile that no chain of holders opens.
#pragma once

#include <string>
#include <vector>

#include "app/LevelContext.h"
#include "app/LevelNode.h"

/// One "<place>: <what>" line per such tile, naming the first source, NPC or enemy placed there.
std::vector<std::string> UnreachablePlacements(LevelContext& context, const LevelNode& root);
