// The real panels and alerts on Qt Widgets, answered by a timer as an operator would: each call
// waits in place for the answer and returns it.
#include "QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Widgets need a QApplication, so an existing one is reused only if it is a QApplication; the
// offscreen platform is chosen when none is set, so no display is needed.
QApplication &widgetApplication()
{
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *existing;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "dialogs-test";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Runs `answer` on the modal dialog of type T once it is up.
template <typename T> void whenShown(std::function<void(T *)> answer)
{
    // Each dialog call blocks in its own event loop, so the answer must come from a timer started
    // before the call; it polls every 10 ms for the modal dialog.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        // qobject_cast yields null until a modal widget of type T is up, so the timer keeps
        // polling until then.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            // Stopped and deleted before answering, so each whenShown answers exactly one dialog;
            // the timer has no parent and would otherwise live on.
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start();
}

class QtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { widgetApplication(); }

    // Opening a path for writing creates it, so this leaves an empty file and returns its full
    // path.
    QString file(const QString &name)
    {
        const QString path = folder.filePath(name);
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    }

    QtDialogs dialogs;
    // The temporary folder and its files are removed when the fixture ends.
    QTemporaryDir folder;
};

TEST_F(QtDialogsTest, TheOpenPanelReturnsTheChosenFiles)
{
    const QString a = file(QStringLiteral("a.mp4"));
    const QString b = file(QStringLiteral("b.mp4"));
    // Lies outside the Videos filter and is not selected.
    file(QStringLiteral("notes.txt"));
    Dialogs::OpenPanel panel;
    panel.message = QStringLiteral("Choose one or more videos");
    panel.prompt = QStringLiteral("Add");
    panel.nameFilters = {QStringLiteral("Videos (*.mp4 *.MP4)")};
    panel.multipleSelection = true;

    QString title;
    QString accept;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool modal = false;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        accept = dialog->labelText(QFileDialog::Accept);
        mode = dialog->fileMode();
        modal = dialog->windowModality() == Qt::ApplicationModal;
        dialog->setDirectory(folder.path());
        // The quoted names select both files at once, as multiple selection allows.
        dialog->selectFile(QStringLiteral("\"a.mp4\" \"b.mp4\""));
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it; the override still runs
    });
    // Returns only after the timer's callback has accepted the dialog.
    const QList<QUrl> chosen = dialogs.runOpenPanel(panel);

    // The panel's message is shown as the window title.
    EXPECT_EQ(title, panel.message);
    EXPECT_EQ(accept, QStringLiteral("Add"));
    // multipleSelection turns into the ExistingFiles mode.
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    EXPECT_TRUE(modal);
    EXPECT_EQ(chosen, (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
}

TEST_F(QtDialogsTest, ACancelledPanelReturnsNothing)
{
    // A new whenShown is armed before every call, since each timer ends after one answer.
    whenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_TRUE(dialogs.runOpenPanel({}).isEmpty());
    whenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    // The save panel returns an empty optional when cancelled.
    EXPECT_FALSE(dialogs.runSavePanel({}));
}

TEST_F(QtDialogsTest, TheFolderPanelChoosesFolders)
{
    QDir(folder.path()).mkdir(QStringLiteral("clips"));
    Dialogs::OpenPanel panel;
    panel.prompt = QStringLiteral("Search Here");
    panel.chooseDirectories = true;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        mode = dialog->fileMode();
        dialog->setDirectory(folder.path());
        dialog->selectFile(QStringLiteral("clips"));
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it; the override still runs
    });
    const QList<QUrl> chosen = dialogs.runOpenPanel(panel);
    // chooseDirectories turns into Directory mode.
    EXPECT_EQ(mode, QFileDialog::Directory);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).toLocalFile(), folder.filePath(QStringLiteral("clips")));
}

TEST_F(QtDialogsTest, TheSavePanelSuggestsANameAndAddsTheExtension)
{
    Dialogs::SavePanel panel;
    panel.message = QStringLiteral("Export “Tour”");
    panel.suggestedName = QStringLiteral("Tour.hlvsession");
    panel.defaultSuffix = QStringLiteral("hlvsession");
    panel.nameFilters = {QStringLiteral("Vantelo session (*.hlvsession)")};
    QString suggested;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        // Read before the directory changes: the suggested name shows as the first selected path.
        suggested = dialog->selectedFiles().value(0);
        dialog->setDirectory(folder.path());
        dialog->selectFile(QStringLiteral("typed"));
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it; the override still runs
    });
    const std::optional<QUrl> chosen = dialogs.runSavePanel(panel);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Tour.hlvsession"))) << suggested.toStdString();
    ASSERT_TRUE(chosen);
    // The typed name has no suffix, so defaultSuffix adds it: "typed" becomes "typed.hlvsession".
    EXPECT_EQ(chosen->toLocalFile(), folder.filePath(QStringLiteral("typed.hlvsession")));
}

TEST_F(QtDialogsTest, TheAlertShowsItsTextsAndReturnsThePressedButton)
{
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Remove “a.mp4”?");
    alert.informativeText = QStringLiteral("The video file stays on the disk — it is only removed from this session.");
    alert.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")};

    QStringList shown;
    QString defaultButton;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        shown = {box->text(), box->informativeText()};
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QStringLiteral("Cancel"))
                button->click();
        }
    });
    // The result is the pressed button's index in alert.buttons, here 1 for Cancel.
    EXPECT_EQ(dialogs.runAlert(alert), 1);
    EXPECT_EQ(shown, (QStringList{alert.message, alert.informativeText}));
    // Without a defaultButton set, the first button is the default.
    EXPECT_EQ(defaultButton, QStringLiteral("Remove"));

    whenShown<QMessageBox>([](QMessageBox *box) { box->defaultButton()->click(); });
    EXPECT_EQ(dialogs.runAlert(alert), 0);

    // Closing it another way answers with the last button.
    whenShown<QMessageBox>([](QMessageBox *box) { box->close(); });
    // Closing without a button gives the index of the last button, 1 here.
    EXPECT_EQ(dialogs.runAlert(alert), 1);
}

// An alert whose first button loses something ("Quit Anyway") makes another the default, the one
// Return presses (the dialog's own key handling), and that one answers.
TEST_F(QtDialogsTest, TheDefaultButtonNeedNotBeTheFirst)
{
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Couldn’t save “Matinee”");
    alert.buttons = {QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")};
    // Makes the second button, index 1, the default instead of the first.
    alert.defaultButton = 1;
    QString defaultButton;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        box->defaultButton()->click();
    });
    EXPECT_EQ(dialogs.runAlert(alert), 1);
    EXPECT_EQ(defaultButton, QStringLiteral("Cancel"));
}

TEST_F(QtDialogsTest, TheSuppressionCheckboxIsReadWhicheverButtonClosesTheAlert)
{
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Move Vantelo to the Applications folder?");
    alert.buttons = {QStringLiteral("Move to Applications"), QStringLiteral("Not Now")};
    alert.suppressionTitle = QStringLiteral("Don’t ask again");

    QString title;
    whenShown<QMessageBox>([&title](QMessageBox *box) {
        title = box->checkBox() ? box->checkBox()->text() : QString();
        box->checkBox()->setChecked(true);
        // Ticks the box and then presses the last button, showing the box is read whichever button
        // closes the alert.
        box->buttons().constLast()->click();
    });
    bool ticked = false;
    EXPECT_EQ(dialogs.runSuppressibleAlert(alert, ticked), 1);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(title, alert.suppressionTitle);

    whenShown<QMessageBox>([](QMessageBox *box) { box->defaultButton()->click(); });
    // The box stays unticked this time, so the out parameter is written on every call and goes
    // back to false.
    EXPECT_EQ(dialogs.runSuppressibleAlert(alert, ticked), 0);
    EXPECT_FALSE(ticked);
}

TEST_F(QtDialogsTest, CloseAlertEndsTheOpenAlertWithoutAnAnswer)
{
    const Dialogs::Alert alert{QStringLiteral("Downloading update…"), QStringLiteral("This takes a few seconds."),
                               {QStringLiteral("Hide")}};
    // closeAlert is called while runAlert waits, and runAlert answers -1 rather than any button
    // index.
    whenShown<QMessageBox>([this](QMessageBox *) { dialogs.closeAlert(); });
    EXPECT_EQ(dialogs.runAlert(alert), -1);
    // With no alert open a second closeAlert has no effect.
    dialogs.closeAlert(); // none open: nothing happens
}

} // namespace
