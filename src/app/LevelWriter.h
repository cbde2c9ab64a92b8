// The canonical text of a level document: what the generator and the editor write, so the same
// level always gives the same bytes and a saved file diffs cleanly.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

/// Writes `level` as text the loader reads back unchanged.
///
/// - Members stand in the order levels/README.md documents them (top level: scene, generator,
///   planet, hiddenTiles, holders, sources, player, craftMachines, npcs, enemies, water,
///   analytics; inside each entry likewise); members the writer does not know follow, sorted by
///   name, so nothing is dropped.
/// - The top level, `planet` and `analytics` have one member per line; `planet.tiles` and the
///   top-level lists of entries (holders, sources, machines, NPCs, enemies, water) one entry per
///   line; everything else stays on its line, as in levels/demo.json.
/// - Whole numbers are written as such; other numbers in their shortest form that reads back as
///   the same double, with a ".0" kept on a whole-valued one so it stays a fraction, never in the
///   locale's form. A number that is not finite is written as null.
/// - Two-space indent, "\n" line ends, one trailing newline.
std::string WriteLevelText(const nlohmann::json& level);
