// Panels and alerts answered from a script the test writes in advance; every request is kept.
// An empty script answers as if the user cancelled.
#pragma once

#include "Dialogs.h"

#include <QList>

#include <functional>
#include <optional>
#include <utility>

class ScriptedDialogs : public Dialogs {
public:
    QList<QUrl> runOpenPanel(const OpenPanel &panel) override
    {
        openPanels.append(panel);
        return openAnswers.isEmpty() ? QList<QUrl>() : openAnswers.takeFirst();
    }
    std::optional<QUrl> runSavePanel(const SavePanel &panel) override
    {
        savePanels.append(panel);
        if (whileSavePanelIsOpen)
            whileSavePanelIsOpen();
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }
    int runAlert(const Alert &alert) override
    {
        alerts.append(alert);
        if (whileAlertOpen)
            std::exchange(whileAlertOpen, {})();
        return alertAnswers.isEmpty() ? -1 : alertAnswers.takeFirst();
    }
    int runSuppressibleAlert(const Alert &alert, bool &suppressionTicked) override
    {
        suppressionTicked = !suppressionAnswers.isEmpty() && suppressionAnswers.takeFirst();
        return runAlert(alert);
    }
    void closeAlert() override { ++closedAlerts; }

    QList<QList<QUrl>> openAnswers;
    QList<std::optional<QUrl>> saveAnswers;
    // What happens on the computer while the user chooses a place.
    std::function<void()> whileSavePanelIsOpen;
    QList<int> alertAnswers;
    QList<bool> suppressionAnswers; // the suppression checkbox, ticked or not, per such alert
    int closedAlerts = 0;
    // Runs once inside the next alert, as the alert's own event loop would run other work.
    std::function<void()> whileAlertOpen;

    QList<OpenPanel> openPanels;
    QList<SavePanel> savePanels;
    QList<Alert> alerts;
};
