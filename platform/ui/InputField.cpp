/*
 * Edits one line of text held in a shared State. Typed characters, Backspace and SetText all pass
 * through Store, which drops unchanged text, updates the label and placeholder, and then tells the
 * change stream. Typing needs the focus: selection or a click turns it on, and deselection or
 * Return turns it off through DeactivateInputField, which reports the end of the edit. Handlers
 * run inside these calls and may change the text or end the edit, so the focus is checked again
 * after a Store.
 */
#include "platform/ui/InputField.h"

#include <cmath>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace platform::ui {
namespace {

// The code points of a UTF-8 text with the byte offset each begins at. A broken byte counts as
// a character of its own, so no input is ever lost or merged.
struct CodePoint {
    char32_t value;
    std::size_t offset;
    std::size_t length;
};

// The lead byte gives the sequence length and the top bits of the value, and each following byte
// adds six bits: C3 A9 starts with 3, then 3 << 6 | 0x29 makes U+00E9 with length 2. The lengths
// add up to the size of the text, so callers can cut it at any offset.
std::vector<CodePoint> Decode(const std::string& text) {
    std::vector<CodePoint> points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t value = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            value = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = lead < 0xF0 ? 3 : 1;
            value = lead & 0x0F;
        } else if (lead >= 0xC0) {
            length = 2;
            value = lead & 0x1F;
        }
        // The size check comes first and keeps text[i + k] in range when a sequence is cut off by
        // the end of the text.
        bool valid = length > 1 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        // A broken sequence gives up one byte as U+FFFD and decoding resumes at the next: E2 82 41
        // yields U+FFFD, then 0x82, then 'A'.
        if (length > 1 && !valid) {
            length = 1;
            value = 0xFFFD;
        }
        points.push_back({value, i, length});
        i += length;
    }
    return points;
}

std::string CutToLimit(const std::string& text, int limit) {
    if (limit <= 0) return text;
    const auto points = Decode(text);
    if (points.size() <= static_cast<std::size_t>(limit)) return text;
    // The offset of the first character past the limit is the byte length of those before it, so
    // no character is split: "aéb" with limit 2 is cut at byte 3 and leaves "aé".
    return text.substr(0, points[static_cast<std::size_t>(limit)].offset);
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

}  // namespace

void InputField::SetText(const std::string& text) {
    Store(CutToLimit(text, characterLimit_), true);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    Store(CutToLimit(text, characterLimit_), false);
}

void InputField::Store(std::string text, bool notify) {
    // Unchanged text raises no event, which also keeps a handler that sets the same text again
    // from going round forever.
    if (text == state_->text) return;
    state_->text = std::move(text);
    Show();
    auto state = state_;  // a handler may destroy the field
    if (notify) state->changed.OnNext(state->text);
}

rx::Observable<std::string> InputField::OnValueChangedAsObservable() const {
    // Held weakly, because the observable may outlive the field; a subscription made after that
    // completes at once without a value.
    std::weak_ptr<State> weak = state_;
    return rx::Observable<std::string>([weak](rx::Observer<std::string> observer) -> rx::Disposable {
        auto state = weak.lock();
        if (!state) {
            observer.Completed();
            return rx::Disposable();
        }
        auto shared = std::make_shared<rx::Observer<std::string>>(std::move(observer));
        // Subscribed before the current text is handed out, so a change the observer makes while
        // handling that first value reaches it too. The observer is shared because this callback
        // and the direct call below both use it.
        rx::Disposable d = state->changed.Subscribe([shared](const std::string& t) { shared->Next(t); });
        const std::string current = state->text;
        shared->Next(current);
        return d;
    });
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    // Text over the new limit is cut now and reported as a change; otherwise Store finds nothing
    // new and stays silent.
    SetText(state_->text);
}

// Affects the display and later typing only; text already held is not checked against the new
// type.
void InputField::SetContentType(ContentType type) {
    contentType_ = type;
    Show();
}

std::string InputField::DisplayText() const {
    if (contentType_ != ContentType::Password && contentType_ != ContentType::Pin) return state_->text;
    return std::string(Decode(state_->text).size(), '*');
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    Show();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    Show();
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    // Activating a field that is already focused leaves the blink phase alone.
    if (!focused_) focusedAt_ = engine::Time::Unscaled();
    focused_ = true;
}

bool InputField::CaretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate_ <= 0.0f) return true;
    const double period = 1.0 / caretBlinkRate_;
    // Visible in the first half of each period since the focus began: at 0.85 blinks a second the
    // period is about 1.18 seconds, so the caret shows for 0.59 and hides for as long.
    return std::fmod(engine::Time::Unscaled() - focusedAt_, period) < period * 0.5;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the stream is told, so a handler that calls this again returns at once and
    // the end is reported once.
    focused_ = false;
    const std::string text = state_->text;
    endEdit_.OnNext(text);
}

void InputField::OnPointerClick(const PointerEventData& /*event*/) {
    // A click on a field that is selected but no longer editing (after Return) edits again.
    if (IsInteractable() && !focused_) ActivateInputField();
}

void InputField::OnSelect() {
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnTextInput(const std::string& text) {
    if (!focused_ || !IsInteractable()) return;
    // Counted once and then kept up: a long paste stays linear in its length.
    std::size_t count = characterLimit_ > 0 ? Decode(state_->text).size() : 0;
    for (const CodePoint& point : Decode(text)) {
        if (characterLimit_ > 0 && count >= static_cast<std::size_t>(characterLimit_)) break;
        // Refused characters are skipped and take no room under the limit: "1a2" typed into an
        // empty IntegerNumber field adds "12".
        if (!Accepts(point.value)) continue;
        std::string next = state_->text + text.substr(point.offset, point.length);
        const std::size_t expected = next.size();
        Store(std::move(next), true);
        if (!IsAlive() || !focused_) return;
        // A handler may have set another text.
        count = state_->text.size() == expected ? count + 1 : Decode(state_->text).size();
    }
}

// Filters typed characters only; text set from code does not come through here. The answer depends
// on the text so far, so it has to be asked again after each character is stored.
bool InputField::Accepts(char32_t c) const {
    if (c < 0x20 || c == 0x7F) return false;
    const std::string& current = state_->text;
    switch (contentType_) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::IntegerNumber:
            // Typing appends at the end, so a minus can lead only while the text is still empty.
            return IsDigit(c) || (c == U'-' && current.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == U'-' && current.empty()) ||
                   (c == U'.' && current.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return IsDigit(c) || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    }
    return false;
}

void InputField::Show() {
    if (Text* label = textComponent_.Get()) label->SetText(DisplayText());
    if (Graphic* placeholder = placeholder_.Get()) placeholder->SetEnabled(state_->text.empty());
}

void InputField::Update() {
    if (!focused_) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::Backspace) && !state_->text.empty()) {
        const auto points = Decode(state_->text);
        // Cuts at the start of the last character, so "aé" becomes "a" although two bytes go.
        Store(state_->text.substr(0, points.back().offset), true);
    }
    if (focused_ && engine::Input::GetKeyDown(engine::KeyCode::Return)) DeactivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // An edit still open after the base class has run ends here without an end-edit event.
    focused_ = false;
}

}  // namespace platform::ui
