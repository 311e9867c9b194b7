/*
 * Drives real modal message boxes without a user. An Answerer polls with a timer, which keeps
 * firing inside the event loop of the open box, then records what the box shows and clicks one
 * button. It has to exist before the box opens, because `confirm` blocks until the click.
 */
#include "core_gui/dialogs/qtmessageboxprovider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace messageboxtest {

// Answers the next message box with the given button once it is shown, and
// remembers its text and the thread it ran on.
class Answerer : public QObject
{
public:
    explicit Answerer(QMessageBox::StandardButton button)
        : m_button(button)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tryAnswer(); });
        m_timer.start();
    }

    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QThread *thread = nullptr;

private:
    void tryAnswer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The timer stops and the box is read before the click, because the click ends the box;
        // one Answerer thus answers one box.
        m_timer.stop();
        text = box->text();
        icon = box->icon();
        thread = box->thread();
        box->button(m_button)->click();
    }

    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

} // namespace messageboxtest

using messageboxtest::Answerer;

TEST(QtMessageBoxProvider, ConfirmAnswersYesOrNo)
{
    QtMessageBoxProvider boxes;
    for (const auto &[button, expected] : {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        Answerer answerer(button);
        EXPECT_EQ(boxes.confirm("Discard the changes?"), expected);
        EXPECT_EQ(answerer.text, "Discard the changes?");
        EXPECT_EQ(answerer.icon, QMessageBox::Question);
    }
}

TEST(QtMessageBoxProvider, ShowsErrorsOnTheMainThreadWhenAskedFromAWorker)
{
    QtMessageBoxProvider boxes;
    Answerer answerer(QMessageBox::Ok);
    QEventLoop loop;
    std::thread worker([&] {
        boxes.showError("Saving failed.");
        // Queued, because quit has to run in the loop's thread, not in the worker.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The main thread has to process events here to show the box; joining first would leave both
    // threads waiting.
    loop.exec();
    worker.join();
    EXPECT_EQ(answerer.text, "Saving failed.");
    EXPECT_EQ(answerer.icon, QMessageBox::Critical);
    EXPECT_EQ(answerer.thread, QApplication::instance()->thread());
}
