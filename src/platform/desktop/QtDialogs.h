// The engine's panels and alerts on Qt Widgets: each runs modal to the whole application and
// returns when the operator has answered. Needs a QApplication.
#pragma once

#include "Dialogs.h"

#include <QPointer>

class QMessageBox;

class QtDialogs : public Dialogs {
public:
    QList<QUrl> runOpenPanel(const OpenPanel &panel) override;
    std::optional<QUrl> runSavePanel(const SavePanel &panel) override;
    int runAlert(const Alert &alert) override;
    int runSuppressibleAlert(const Alert &alert, bool &suppressionTicked) override;
    void closeAlert() override;

private:
    int run(const Alert &alert, bool *suppressionTicked);

    QPointer<QMessageBox> m_open; // the innermost alert being shown
};
