#include "app/core/BasePresenter.h"

namespace zorp::Core {

void BasePresenter::Dispose() {
    Disposables.Dispose();
}

}  // namespace zorp::Core
