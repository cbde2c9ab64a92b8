// Anything that asks for resources: candidates for opening and NPCs.
#pragma once

#include <vector>

class Condition;

class Demanding {
 public:
  virtual ~Demanding() = default;
  /// A new list of the conditions still to be met, in order; changing the list changes nothing.
  virtual std::vector<Condition*> GetCondition() = 0;
};
