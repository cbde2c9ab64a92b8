// The error raised when a stored record is applied to an object of another name.
#include "core/StateIdError.h"

namespace {

const char* KindName(StateOwnerKind kind) {
  switch (kind) {
    case StateOwnerKind::HiddenTile: return "HiddenTile";
    case StateOwnerKind::HexOpeningCondition: return "HexOpeningCondition";
    case StateOwnerKind::Npc: return "NPC";
    case StateOwnerKind::CraftStation: return "CraftStation";
  }
  return "object";
}

}  // namespace

void StateIdError::Check(const std::string& recordId, StateOwnerKind kind, const std::string& objectName) {
  if (recordId == objectName) return;
  throw StateIdError("Invalid state id '" + recordId + "' for " + KindName(kind) + " with '" +
                     objectName + "'");
}
