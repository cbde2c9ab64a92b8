// A text and an icon on one small object.
#include "crafting/TextAndIcon.h"

#include "engine/scene/Scene.h"

engine::TextLabel* TextAndIcon::Text(const engine::SceneObject& object) {
  return object.GetComponentInChildren<engine::TextLabel>(true);
}

engine::SpriteRenderer* TextAndIcon::Icon(const engine::SceneObject& object) {
  return object.GetComponentInChildren<engine::SpriteRenderer>(true);
}

// The sprite is moved into the icon, so it is used up here; without an icon it is simply dropped.
void TextAndIcon::Init(const engine::SceneObject& object, const std::string& text, SpritePtr sprite) {
  SetText(object, text);
  if (auto* icon = Icon(object)) icon->SetSprite(std::move(sprite));
}

void TextAndIcon::SetText(const engine::SceneObject& object, const std::string& text) {
  if (auto* label = Text(object)) label->SetText(text);
}

void TextAndIcon::SetAlpha(const engine::SceneObject& object, float alpha) {
  if (auto* label = Text(object)) label->SetAlpha(alpha);
  if (auto* icon = Icon(object)) {
    // The colour is read first so that red, green and blue survive; only the alpha is replaced.
    engine::Color c = icon->GetColor();
    c.a = alpha;
    icon->SetColor(c);
  }
}

// The copy is flat: a text or icon found on a child of the original is added to the copy itself,
// and the child's own offset, like any other component, is not carried over. The name, tag and
// layer are taken over too.
engine::SceneObject* TextAndIcon::CloneSibling(engine::SceneObject& original) {
  engine::Transform& from = original.GetTransform();
  engine::SceneObject* copy = original.GetScene().CreateObject(original.Name(), from.Parent());
  engine::Transform& to = copy->GetTransform();
  to.SetLocalPosition(from.LocalPosition());
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
  copy->SetTag(original.Tag());
  copy->SetLayer(original.Layer());
  // Looked up through the tree like everywhere else here, so an inactive text is copied as well; a
  // missing part is left out of the copy.
  if (const engine::TextLabel* text = Text(original)) {
    auto* label = copy->AddComponent<engine::TextLabel>(text->Text(), text->GetSpace());
    label->SetColor(text->GetColor());
    label->SetFontSize(text->FontSize());
    label->SetAlignment(text->GetAlignment());
  }
  if (const engine::SpriteRenderer* icon = Icon(original)) {
    auto* image = copy->AddComponent<engine::SpriteRenderer>(icon->GetSprite());
    image->SetColor(icon->GetColor());
  }
  return copy;
}
