#pragma once

namespace zorp::Core {

// The pages of a paged scene, shown one at a time with a slide.
class IPageView {
  public:
    virtual ~IPageView() = default;
    virtual int TotalPages() const = 0;
    virtual void SetPreviousPageDirection() = 0;
    virtual void SetNextPageDirection() = 0;
    virtual void ChangeView(int index, bool instantAction) = 0;
};

}  // namespace zorp::Core
