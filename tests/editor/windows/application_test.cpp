// An exception that leaves an event handler: one error box, and the program
// goes on.
#include <stdexcept>

#include <QCoreApplication>
#include <QEvent>

#include "tests/editor/windows/editorfixture.h"

namespace {

// Throws from inside event handlers and checks what the user was shown and that later events still
// arrive. Handled is counted before the throw, so it tells delivery apart from success. Posted
// events take the path through the event loop and sendEvent the direct one; both must end in the
// same error box.
class TThrowingObject : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            ++Handled;
            if (Throws) throw std::runtime_error("disk on fire");
            return true;
        }
        return QObject::event(event);
    }
    int Handled = 0;
    bool Throws = true;
};

TEST_F(TEditorTest, AnExceptionInAHandlerIsShownOnceAndTheLoopGoesOn) {
    TThrowingObject target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(target.Handled, 2);
    ASSERT_EQ(User.Shown.size(), 2u);
    EXPECT_EQ(User.Shown[0].Text, "disk on fire");
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(User.Shown[0].Buttons, mbOK);

    target.Throws = false;
    QEvent direct(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &direct));
    EXPECT_EQ(User.Shown.size(), 2u);
}

TEST_F(TEditorTest, AnExceptionOfAnotherKindIsShownToo) {
    class TOther : public QObject {
      public:
        bool event(QEvent* event) override {
            if (event->type() == QEvent::User) throw 42;
            return QObject::event(event);
        }
    } target;
    // The thrown int carries no text, so the box has a fixed one. sendEvent returns false because
    // the handler never got to return a value of its own.
    QEvent direct(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &direct));
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text, "Unknown error");
}

}  // namespace
