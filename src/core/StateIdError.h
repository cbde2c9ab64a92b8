// The error raised when a stored record is applied to an object of another name.
#pragma once

#include <stdexcept>
#include <string>

/// The kinds of scene object whose SetState checks the record's id.
enum class StateOwnerKind { HiddenTile, HexOpeningCondition, Npc, CraftStation };

class StateIdError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  /// Throws "Invalid state id '<record id>' for <Kind> with '<object name>'" unless the two
  /// match exactly (case-sensitive). Call it before applying anything of the record.
  static void Check(const std::string& recordId, StateOwnerKind kind, const std::string& objectName);
};
