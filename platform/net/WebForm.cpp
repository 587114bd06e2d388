/*
 * Joins text fields into one URL-encoded string, keeping their order and any repeated names.
 */
#include "platform/net/WebForm.h"

#include "platform/net/Url.h"

namespace platform::net {

void WebForm::AddField(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

std::string WebForm::Encode() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        // Each field adds at least '=', so the output is empty only before the first.
        if (!out.empty()) out.push_back('&');
        out += Url::EscapeFormValue(name);
        out.push_back('=');
        out += Url::EscapeFormValue(value);
    }
    return out;
}

}  // namespace platform::net
