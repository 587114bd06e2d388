#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/HandlerList.h"
#include "platform/rx/Observable.h"

namespace platform::l10n {

// Named parameters of one object's localised text. A translation names them as "{[Name]}";
// setting one with `localize` tells the object's localisation component at once, which then
// shows its term's translation again with the new value filled in.
class ParameterSet : public engine::Component {
  public:
    ParameterSet();
    ~ParameterSet() override;

    void SetParameterValue(std::string name, std::string value, bool localize = true);
    // Null when the parameter was never set.
    const std::string* GetParameterValue(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Parameters() const { return values_; }

    // `text` with every "{[Name]}" of a set parameter replaced by its value; others stay as they are.
    std::string Apply(std::string_view text) const;

    // The name of each parameter set with `localize`, synchronously, in subscription order.
    rx::Observable<std::string> OnChanged() const;

  private:
    using Handlers = engine::HandlerList<const std::string&>;

    std::vector<std::pair<std::string, std::string>> values_;
    std::shared_ptr<Handlers> changed_;
};

}  // namespace platform::l10n
