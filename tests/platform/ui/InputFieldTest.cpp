/*
 * Drives an input field through simulated typing, key presses and taps, then checks its stored
 * text, what it displays and what it tells its subscribers. The fixture builds one field with a
 * label and a placeholder and records both of its streams in one list, so a test can check the
 * order of value changes and edit ends. Giving the field to the simulated user's Type focuses it
 * first, while TypeText goes to whatever is selected at that moment. Tests that care only about
 * later notifications clear the list after their preparation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

class InputFieldTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        ui::Image* background = Make("Field", canvas->Transform(), {500, 1500}, {600, 100});
        field = background->GameObject()->AddComponent<ui::InputField>();
        label = Make<ui::Text>("Text", background->Transform(), {500, 1500}, {580, 80});
        placeholder = Make<ui::Text>("Placeholder", background->Transform(), {500, 1500}, {580, 80});
        field->SetTextComponent(label);
        field->SetPlaceholder(placeholder);
        // Subscribing delivers the current text at once, so the list already holds "value " with
        // an empty text before a test does anything.
        field->OnValueChangedAsObservable().Subscribe(
            [this](const std::string& t) { events.push_back("value " + t); });
        field->OnEndEditAsObservable().Subscribe(
            [this](const std::string& t) { events.push_back("end " + t); });
        Frames(1);
    }

    ui::Canvas* canvas = nullptr;
    ui::InputField* field = nullptr;
    ui::Text* label = nullptr;
    ui::Text* placeholder = nullptr;
    // Notifications of both streams in order of arrival, told apart by the prefix "value " or "end
    // ".
    std::vector<std::string> events;
};

TEST_F(InputFieldTest, TheChangeStreamStartsWithTheCurrentTextAndFollowsCode) {
    field->SetText("abc");
    std::vector<std::string> seen;
    field->OnValueChangedAsObservable().Subscribe([&](const std::string& t) { seen.push_back(t); });
    field->SetText("abcd");
    field->SetText("abcd");  // unchanged: nobody told
    field->SetTextWithoutNotify("quiet");
    // "abc" is the replay on subscribing and "abcd" the first real change; the repeated text and
    // the quiet one add nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"abc", "abcd"}));
    // A change without notification still has to redraw: the label follows, and the placeholder is
    // off because the text is not empty.
    EXPECT_EQ(label->GetText(), "quiet");
    EXPECT_FALSE(placeholder->Enabled());
}

TEST_F(InputFieldTest, TypingEditsOnlyWhileSelectedAndKeepsTheLimit) {
    field->SetCharacterLimit(4);
    user.TypeText("ignored");  // nothing selected yet
    user.Type(*field, "ab");
    EXPECT_TRUE(field->IsFocused());
    user.TypeText("字cd");  // one code point each; the limit cuts after the fourth
    // In UTF-8 the middle character takes three bytes, so a limit counted in bytes would already
    // be passed there. Counted in code points it is the third of four, which leaves room for c and
    // drops d.
    EXPECT_EQ(field->GetText(), "ab字c");
    engine::Input::SimulateKeyPress(engine::KeyCode::Backspace);
    user.Frames(2);
    EXPECT_EQ(field->GetText(), "ab字");
    // The first entry comes from the subscription in SetUp. After it there is one entry for each
    // change of the text; the word typed without a selection and the d over the limit leave none.
    EXPECT_EQ(events, (std::vector<std::string>{"value ", "value a", "value ab", "value ab字", "value ab字c",
                                                "value ab字"}));
    // The limit also cuts text set from code: four of the six digits stay.
    field->SetText("123456");
    EXPECT_EQ(field->GetText(), "1234");
}

TEST_F(InputFieldTest, ContentTypesFilterTypingAndMaskTheDisplay) {
    struct Case {
        ui::InputField::ContentType type;
        std::string typed;
        std::string kept;
        std::string shown;
    };
    // Filtering depends on what is already there. For the integer, "-1-2." keeps the leading minus
    // but drops the second one and the dot; the decimal keeps its first dot and drops the next.
    // The password masks by character, so three characters give three stars although ä is two
    // bytes in UTF-8.
    const Case cases[] = {
        {ui::InputField::ContentType::Standard, "a1-b", "a1-b", "a1-b"},
        {ui::InputField::ContentType::Pin, "1a2-3", "123", "***"},
        {ui::InputField::ContentType::Password, "pä1", "pä1", "***"},
        {ui::InputField::ContentType::IntegerNumber, "-1-2.", "-12", "-12"},
        {ui::InputField::ContentType::DecimalNumber, "1.2.3", "1.23", "1.23"},
        {ui::InputField::ContentType::Alphanumeric, "a_b 9", "ab9", "ab9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share one field and typing appends, so text left from the previous case would
        // spoil the next result.
        field->SetText("");
        field->SetContentType(c.type);
        user.Type(*field, c.typed);
        EXPECT_EQ(field->GetText(), c.kept);
        EXPECT_EQ(label->GetText(), c.shown);
        EXPECT_EQ(field->DisplayText(), c.shown);
    }
}

TEST_F(InputFieldTest, EndEditComesBeforeTheClickElsewhereCompletes) {
    ui::Image* image = Make("Login", canvas->Transform(), {500, 500}, {300, 100});
    auto* button = image->GameObject()->AddComponent<ui::Button>();
    button->OnClickAsObservable().Subscribe([&] { events.push_back("click"); });
    user.Type(*field, "me");
    events.clear();

    user.Press(*button);
    // Pressing on another element is enough to end editing, while the click waits for the release.
    // A click handler can therefore count on the end-edit handlers having run.
    EXPECT_EQ(events, (std::vector<std::string>{"end me"}));
    EXPECT_FALSE(field->IsFocused());
    user.Release();
    EXPECT_EQ(events, (std::vector<std::string>{"end me", "click"}));
}

TEST_F(InputFieldTest, ReturnEndsEditingAndATapOnTheFieldResumesIt) {
    user.Type(*field, "x");
    events.clear();
    engine::Input::SimulateKeyPress(engine::KeyCode::Return);
    user.Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"end x"}));
    // After Return nothing is being edited, so this letter is lost; typing directed at the field
    // focuses it again and appends to the x.
    user.TypeText("y");
    EXPECT_EQ(field->GetText(), "x");
    user.Type(*field, "y");
    EXPECT_EQ(field->GetText(), "xy");
    // A tap on empty screen ends it too.
    user.Tap(glm::vec2{10, 10});
    // Only the last entry is checked, because typing the y has added a value change since the list
    // was cleared.
    EXPECT_EQ(events.back(), "end xy");
    EXPECT_EQ(ui::EventSystem::Current().CurrentSelectedGameObject(), nullptr);
}

TEST_F(InputFieldTest, AFieldThatIsNotInteractableCannotBeEdited) {
    field->SetInteractable(false);
    // Even input directed at the field neither focuses it nor changes its text.
    user.Type(*field, "no");
    EXPECT_EQ(field->GetText(), "");
    EXPECT_FALSE(field->IsFocused());
}

}  // namespace
}  // namespace uitest
