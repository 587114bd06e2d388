#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Home::Guide {

// The guide: pages (views named with "P1", "P2", ...) turned by previous and next, and a label
// with the page number and count.
class GuidePageView : public platform::engine::Behaviour {
  public:
    static constexpr const char* kCurrentPageParameter = "CurrentPage";
    static constexpr const char* kTotalPagesParameter = "TotalPages";

    platform::engine::Handle<platform::ui::Button> previousButton;
    platform::engine::Handle<platform::ui::Button> nextButton;
    platform::engine::Handle<platform::ui::RectTransform> pageContainer;
    platform::engine::Handle<platform::ui::Text> pageLabel;
    platform::engine::Handle<platform::ui::LocalizationParamsManager> paramsManagers;

    void NextPage();
    void PreviousPage();
    void GotoPage(bool instantAction);

    int CurrentPage() const { return _currentPage; }
    int TotalPages() const { return _totalPages; }

    // Whether `objectName` holds the page id as a whole token: "P1" is in "Page-P1" but not in "P10".
    static bool NameHasPageId(std::string_view objectName, std::string_view pageId);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override { _subscriptions.Clear(); }

  private:
    int _currentPage = 1;
    int _totalPages = 0;
    std::vector<platform::engine::Handle<platform::ui::UIView>> _views;
    platform::rx::CompositeDisposable _subscriptions;
};

}  // namespace zorp::Scene::Home::Guide
