// A template: something that can be instantiated into a fresh object tree.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace engine {

class SceneObject;

class Template {
 public:
  /// Fills a fresh root object: components, fields, children. Runs before any creation hook.
  using Builder = std::function<void(SceneObject& root)>;

  Template() = default;
  Template(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

  const std::string& Name() const { return name_; }
  bool IsValid() const { return static_cast<bool>(builder_); }
  void Build(SceneObject& root) const {
    if (builder_) builder_(root);
  }

 private:
  std::string name_;
  Builder builder_;
};

}  // namespace engine
