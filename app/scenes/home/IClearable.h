#pragma once

namespace zorp::Scene::Home {

// Empties a panel's inputs and messages.
class IClearable {
  public:
    virtual ~IClearable() = default;
    virtual void Clear() = 0;
};

}  // namespace zorp::Scene::Home
