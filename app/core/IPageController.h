#pragma once

#include "platform/rx/Observable.h"

namespace zorp::Core {

// The page buttons and the page text of a paged scene.
class IPageController {
  public:
    virtual ~IPageController() = default;
    virtual platform::rx::Observable<platform::rx::Unit> OnPreviousPage() const = 0;
    virtual platform::rx::Observable<platform::rx::Unit> OnNextPage() const = 0;
    virtual platform::rx::Observable<platform::rx::Unit> OnResetPage() const = 0;
    virtual platform::rx::Observable<int> OnGotoPage() const = 0;
    virtual void SetButtonVisible(bool isFirst, bool isLast) = 0;
    virtual void SetPageText(int current, int total) = 0;
};

}  // namespace zorp::Core
