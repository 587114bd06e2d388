/*
 * Lets a panel be shown and hidden through one interface.
 */
#pragma once

namespace zorp::Scene::Home {

class IVisible {
  public:
    virtual ~IVisible() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

}  // namespace zorp::Scene::Home
