#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace platform::ui {

// Where a text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// How a text meets the edges of its rectangle: wrapped into lines or running over the sides
// (horizontally), cut to the lines that fit or running over (vertically).
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A text label, drawn by the UI renderer in the font of the current language.
class Text : public Graphic {
  public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
    // Colour and style tags in the text are markup, not characters.
    bool RichText() const { return richText_; }
    void SetRichText(bool rich) { richText_ = rich; }

    HorizontalWrapMode HorizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { horizontalOverflow_ = mode; }
    VerticalWrapMode VerticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode mode) { verticalOverflow_ = mode; }
    // Lines are this many font line heights apart.
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing) { lineSpacing_ = spacing; }
    // Best fit: the largest size from max down to min at which the text fits its rectangle (the
    // min size when none does); the font size is then not used.
    bool ResizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool bestFit) { bestFit_ = bestFit; }
    int ResizeTextMinSize() const { return minSize_; }
    void SetResizeTextMinSize(int size) { minSize_ = size; }
    int ResizeTextMaxSize() const { return maxSize_; }
    void SetResizeTextMaxSize(int size) { maxSize_ = size; }

  private:
    std::string text_;
    int fontSize_ = 14;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Overflow;
    float lineSpacing_ = 1.0f;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;
};

}  // namespace platform::ui
