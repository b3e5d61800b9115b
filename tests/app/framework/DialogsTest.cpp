/*
 * Checks the TQvrDialogs error helpers without showing a real dialog. Each test puts in a
 * responder that records every request with its kind and text: either a DialogRecorder or a lambda
 * passed to SetResponder. The fixture shows a window with two line edits and a check box. That
 * lets SetMessageSetFocus be checked for where the focus sits while the message is out and where
 * it lands afterwards. The cases cover a line-edit target, another kind of control and a null
 * target.
 */
#include "DialogRecorder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A small window with two edits and a check box; the first edit starts with the focus.
class DialogsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout and all three controls have the window as parent, so the window owns and
        // deletes them. The raw pointers below stay valid only as long as the fixture's window
        // exists.
        auto *layout = new QVBoxLayout(&window);
        first = new QLineEdit(QStringLiteral("primeiro"), &window);
        cpf = new QLineEdit(QStringLiteral("123.456.789-00"), &window);
        check = new QCheckBox(QStringLiteral("Ativo"), &window);
        layout->addWidget(first);
        layout->addWidget(cpf);
        layout->addWidget(check);
        window.show();
        first->setFocus();
    }

    QWidget window;
    QLineEdit *first = nullptr;
    QLineEdit *cpf = nullptr;
    QCheckBox *check = nullptr;
};

} // namespace

TEST(Dialogs, MessageFrm_ShowsOneErrorWithTheMessage)
{
    DialogRecorder recorder;
    // MessageFrm is expected to raise exactly one Error request whose text is the argument,
    // unchanged.
    TQvrDialogs::MessageFrm(QStringLiteral("Descrição não informada."));

    ASSERT_EQ(recorder.requests.size(), 1);
    EXPECT_EQ(recorder.requests.first().kind, TQvrDialogs::Kind::Error);
    EXPECT_EQ(recorder.requests.first().text, QStringLiteral("Descrição não informada."));
}

TEST_F(DialogsWindow, SetMessageSetFocusOnLineEdit_TellsFirstThenSelectsAllAndFocuses)
{
    QWidget *focusDuringMessage = nullptr;
    QList<TQvrDialogs::Request> requests;
    // SetResponder returns the responder it replaces. Restoring it right after the call keeps this
    // lambda, which captures locals by reference, from being called once they are gone.
    const TQvrDialogs::Responder previous = TQvrDialogs::SetResponder([&](const TQvrDialogs::Request &request) {
        requests.append(request);
        // Records which widget has the focus at the moment the message is asked for. This is how
        // the test proves the message comes before the focus moves.
        focusDuringMessage = window.focusWidget();
        return true;
    });
    TQvrDialogs::SetMessageSetFocus(cpf, QStringLiteral("CPF é inválido(a)."));
    TQvrDialogs::SetResponder(previous);

    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().kind, TQvrDialogs::Kind::Error);
    EXPECT_EQ(requests.first().text, QStringLiteral("CPF é inválido(a)."));
    // The focus is still on the first edit while the message is out, so the focus moves only after
    // the message.
    EXPECT_EQ(focusDuringMessage, first);
    EXPECT_EQ(window.focusWidget(), cpf);
    EXPECT_EQ(cpf->selectedText(), QStringLiteral("123.456.789-00"));
    // Only the target's text gets selected; the edit that had the focus before is left with no
    // selection.
    EXPECT_TRUE(first->selectedText().isEmpty());
}

TEST_F(DialogsWindow, SetMessageSetFocusOnOtherControl_OnlyFocuses)
{
    DialogRecorder recorder;
    TQvrDialogs::SetMessageSetFocus(check, QStringLiteral("Marque a opção."));

    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Marque a opção.")});
    EXPECT_EQ(window.focusWidget(), check);
    // Giving the focus to a check box must not toggle it: it stays unchecked.
    EXPECT_FALSE(check->isChecked());
}

TEST(Dialogs, SetMessageSetFocusWithoutControl_StillShowsTheMessage)
{
    DialogRecorder recorder;
    // A null control skips the focusing but still raises the message.
    TQvrDialogs::SetMessageSetFocus(nullptr, QStringLiteral("Falha."));
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Falha.")});
}
