#pragma once

#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/rx/Observable.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

class Graphic;
class Text;

// A single-line text input. Selecting it (a press on it) starts editing; typed text (Keyboard)
// is added while it edits, Backspace removes the last character. Editing ends when the selection
// moves away (a press anywhere else, before that press's click completes) or on Return, and the
// end-edit stream then reports the text. Limits count characters (UTF-8 code points).
class InputField : public Selectable, public IPointerClickHandler, public ITextInputHandler {
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };

    const std::string& GetText() const { return state_->text; }
    // Sets the text as code does (cut to the character limit); the value-changed stream is told.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);

    // 0: no limit.
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    ContentType GetContentType() const { return contentType_; }
    void SetContentType(ContentType type);
    // The text as shown: masked for Password and Pin.
    std::string DisplayText() const;

    // The label that shows the text and the graphic shown while it is empty (both optional).
    Text* TextComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* placeholder);

    bool IsFocused() const { return focused_; }
    // The caret shows while editing, blinking this many times a second (0: steady), visible first.
    float CaretBlinkRate() const { return caretBlinkRate_; }
    void SetCaretBlinkRate(float rate) { caretBlinkRate_ = rate < 0.0f ? 0.0f : rate; }
    bool CaretVisible() const;
    void ActivateInputField();
    void DeactivateInputField();

    // The current text at once, then every change, from typing or from code.
    rx::Observable<std::string> OnValueChangedAsObservable() const;
    rx::Observable<std::string> OnEndEditAsObservable() const { return endEdit_.AsObservable(); }

    void OnPointerClick(const PointerEventData& event) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& text) override;

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    struct State {
        std::string text;
        rx::Subject<std::string> changed;
    };
    bool Accepts(char32_t character) const;
    void Store(std::string text, bool notify);
    void Show();

    std::shared_ptr<State> state_ = std::make_shared<State>();
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    bool focused_ = false;
    double focusedAt_ = 0.0;
    float caretBlinkRate_ = 0.85f;
    engine::Handle<Text> textComponent_;
    engine::Handle<Graphic> placeholder_;
    rx::Subject<std::string> endEdit_;
};

}  // namespace platform::ui
