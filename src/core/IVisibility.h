// Whether a thing is shown (for most views, whether its object is active).
#pragma once

class IVisibility {
 public:
  virtual ~IVisibility() = default;
  /// Whether the thing is shown now.
  virtual bool Visibility() const = 0;
  /// Shows or hides the thing.
  virtual void SetVisibility(bool visible) = 0;
};
