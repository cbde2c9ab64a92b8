// Whether a thing is shown (for most views, whether its object is active).
#pragma once

class IVisibility {
 public:
  virtual ~IVisibility() = default;
  virtual bool Visibility() const = 0;
  virtual void SetVisibility(bool visible) = 0;
};
