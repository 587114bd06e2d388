/*
 * Stops the guarded callbacks first, then releases the presenter's subscriptions.
 */
#include "app/core/BasePresenter.h"

namespace zorp::Core {

void BasePresenter::Dispose() {
    _lifetime.End();
    Disposables.Dispose();
}

}  // namespace zorp::Core
