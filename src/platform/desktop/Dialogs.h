// Modal file panels and alerts. Each call waits for the answer and returns it; the product uses
// Qt Widgets dialogs, tests a scripted fake.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class Dialogs {
public:
    struct OpenPanel {
        QString message;
        QString prompt;          // the confirm button; empty keeps the platform's
        QStringList nameFilters; // "Videos (*.mp4 *.mov)"; empty allows every file
        bool multipleSelection = false;
        bool chooseDirectories = false; // folders instead of files
    };
    struct SavePanel {
        QString message;
        QString suggestedName;
        QStringList nameFilters;
        QString defaultSuffix; // added when the typed name has no extension; without the dot
    };
    struct Alert {
        QString message;
        QString informativeText;
        QStringList buttons;
        QString suppressionTitle; // a "Don’t ask again" checkbox under the text; runSuppressibleAlert only
        int defaultButton = 0;    // the index of the button that Return presses
    };

    virtual ~Dialogs() = default;

    // The chosen files or folders; empty when cancelled.
    virtual QList<QUrl> runOpenPanel(const OpenPanel &panel) = 0;
    // The chosen file; nothing when cancelled.
    virtual std::optional<QUrl> runSavePanel(const SavePanel &panel) = 0;
    // The index of the pressed button. Esc or closing the alert counts as the last button (the
    // alerts put "Cancel" or "Skip" last); -1 only when no button can stand for it.
    virtual int runAlert(const Alert &alert) = 0;
    // The same with the alert's suppression checkbox; `suppressionTicked` tells whether the user
    // ticked it, whichever button closed the alert.
    virtual int runSuppressibleAlert(const Alert &alert, bool &suppressionTicked) = 0;
    // Closes the alert that is open now, as if it had no answer (-1), for an alert that stands
    // only while something runs ("Downloading update…"); nothing when none is open.
    virtual void closeAlert() = 0;
};
