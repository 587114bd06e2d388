#pragma once

#include "app/core/IPageController.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace zorp::Scene::Read::Page {

// The Read scene's previous and next buttons and its "N / total" text.
class ReadPageController : public platform::engine::Behaviour, public Core::IPageController {
  public:
    static constexpr const char* CurrentPageParameter = "CurrentPage";
    static constexpr const char* TotalPagesParameter = "TotalPages";

    platform::engine::Handle<platform::ui::Button> previousButton;
    platform::engine::Handle<platform::ui::Button> nextButton;
    // Carries a localisation-parameters component and the term of the sentence.
    platform::engine::Handle<platform::ui::Text> pageText;

    // What the scene's previous, next and reset buttons call.
    void PreviousPage() { _previousPage.OnNext(); }
    void NextPage() { _nextPage.OnNext(); }
    void ResetPage() { _resetPage.OnNext(); }

    platform::rx::Observable<platform::rx::Unit> OnPreviousPage() const override {
        return _previousPage.AsObservable();
    }
    platform::rx::Observable<platform::rx::Unit> OnNextPage() const override {
        return _nextPage.AsObservable();
    }
    platform::rx::Observable<platform::rx::Unit> OnResetPage() const override {
        return _resetPage.AsObservable();
    }
    platform::rx::Observable<int> OnGotoPage() const override { return _gotoPage.AsObservable(); }
    void SetButtonVisible(bool isFirst, bool isLast) override;
    void SetPageText(int current, int total) override;
    // Previous and next react to taps or not; the reset button is left alone.
    void ToggleButtonsEnable(bool value);

  private:
    platform::rx::Subject<platform::rx::Unit> _previousPage;
    platform::rx::Subject<platform::rx::Unit> _nextPage;
    platform::rx::Subject<platform::rx::Unit> _resetPage;
    platform::rx::Subject<int> _gotoPage;
};

}  // namespace zorp::Scene::Read::Page
