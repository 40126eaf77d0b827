/*
 * Implements the Dialogs panels and alerts with a QFileDialog or QMessageBox built on the stack
 * and run with exec, so each call returns only after its dialog closes. Chosen files are filtered
 * down to local-file URLs. Alerts go through run, which records the shown box in m_open so that
 * closeAlert can end it from code reached while exec runs. Afterwards run puts the outer box back
 * in m_open, which keeps nested alerts working.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The file panels have no message line of their own; the title carries the message.
void prepare(QFileDialog &dialog, const QString &message, const QStringList &nameFilters)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(message);
    if (!nameFilters.isEmpty())
        dialog.setNameFilters(nameFilters);
}

// Only files of this computer are ever handed on.
QList<QUrl> localOnly(const QList<QUrl> &urls)
{
    QList<QUrl> local;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            local.append(url);
    }
    return local;
}

} // namespace

QList<QUrl> QtDialogs::runOpenPanel(const OpenPanel &panel)
{
    QFileDialog dialog;
    // In directory mode the panel's name filters are dropped, so a folder chooser never receives
    // file filters.
    prepare(dialog, panel.message, panel.chooseDirectories ? QStringList() : panel.nameFilters);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (panel.chooseDirectories) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(panel.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!panel.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QList<QUrl> chosen = localOnly(dialog.selectedUrls());
    if (!panel.multipleSelection && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    return chosen;
}

std::optional<QUrl> QtDialogs::runSavePanel(const SavePanel &panel)
{
    QFileDialog dialog;
    prepare(dialog, panel.message, panel.nameFilters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!panel.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(panel.defaultSuffix);
    if (!panel.suggestedName.isEmpty())
        dialog.selectFile(panel.suggestedName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QList<QUrl> chosen = localOnly(dialog.selectedUrls());
    // Every chosen URL may be non-local and filtered out; that case is treated as cancelled.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

int QtDialogs::runAlert(const Alert &alert)
{
    return run(alert, nullptr);
}

int QtDialogs::runSuppressibleAlert(const Alert &alert, bool &suppressionTicked)
{
    return run(alert, &suppressionTicked);
}

void QtDialogs::closeAlert()
{
    if (m_open)
        m_open->done(-1);
}

int QtDialogs::run(const Alert &alert, bool *suppressionTicked)
{
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    // Messages carry names of sessions and files: plain text, never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    // The informative text sits in a label of its own, which is looked up by object name and
    // switched to plain text as well. If no such label is found, it is left as it is.
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        // Only the first button accepts and the rest reject. Buttons {"Replace", "Keep Both",
        // "Cancel"} get indexes 0, 1 and 2, and Esc presses "Cancel".
        QPushButton *button = box.addButton(alert.buttons.at(i), i == 0 ? QMessageBox::AcceptRole
                                                                        : QMessageBox::RejectRole);
        if (i == alert.defaultButton)
            box.setDefaultButton(button);
        buttons.append(button);
    }
    // With no buttons given, the alert shows a lone OK at index 0.
    if (alert.buttons.isEmpty())
        buttons.append(box.addButton(QMessageBox::Ok));
    // Esc answers with the last button ("Cancel", "Skip"), as the alerts order them.
    if (buttons.size() > 1)
        box.setEscapeButton(buttons.last());
    QCheckBox *suppression = nullptr;
    if (suppressionTicked) {
        suppression = new QCheckBox(alert.suppressionTitle, &box);
        box.setCheckBox(suppression);
    }
    // The outer box is kept in a QPointer, so an alert nested inside this one puts this box back
    // as m_open when it closes.
    const QPointer<QMessageBox> outer = m_open;
    m_open = &box;
    box.exec();
    m_open = outer;
    if (suppressionTicked)
        *suppressionTicked = suppression->isChecked();
    // The result is the index in the order the buttons were added, or -1 when clickedButton is
    // none of them.
    return int(buttons.indexOf(box.clickedButton()));
}
