// The offer to move the running bundle into ~/Applications: an alert once per launch, a copy
// made beside the target, and a detached script that swaps it in after the program has quit,
// sends the old place to the Trash and starts the moved copy.
#pragma once

#include "AppPlaces.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class Dialogs;
class SettingsStore;

class MoveToApplications {
public:
    struct Context {
        Dialogs *dialogs = nullptr;
        SettingsStore *settings = nullptr;
        AppPlaces places;
        qint64 pid = 0;              // the process the script waits for
        // The quit path of a quit someone answers: the open session is saved, or its loss agreed
        // to, before `handOver` (the copy and the script) runs; the program quits when it succeeds.
        // False when the program stays.
        std::function<bool(const std::function<bool()> &handOver)> quit;
    };

    explicit MoveToApplications(Context context);

    // No offer outside a bundle, for a bundle already in an Applications folder, or once the
    // user has asked not to be asked again.
    static bool shouldOffer(const QString &bundle, const SettingsStore &settings);
    // The source bundle's name in the Trash.
    static QString trashName(qint64 secondsSince1970);

    // Shows the alert when shouldOffer() holds; blocks while it is open.
    void offerIfNeeded();
    // Once the quit is agreed: copies the bundle beside the target and starts the swap; quits
    // when the script started.
    void move(const QString &source);

private:
    void showFailure(const QString &informativeText);
    // Claims the bundle's name in the Trash by writing its record; the pair of paths, or
    // nothing when the source is to stay where it is.
    std::optional<std::pair<QString, QString>> prepareTrash(const QString &source);

    Context m_context;
};
