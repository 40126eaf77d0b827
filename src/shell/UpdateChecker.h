// The self-updater: asks the update server for its manifest, offers a newer version, downloads
// its archive and installs it.
//   UpdateChecker.cpp         the manifest, the check, the offer and the download
//   UpdateCheckerInstall.cpp  verifying and unpacking the archive (on a worker thread), the
//                             target, the install script
//
// The archive must carry an Ed25519 signature of its bytes (the manifest's "signature") under
// the key this program was built with; it is checked before anything is unpacked.
#pragma once

#include "AppPlaces.h"
#include "UpdateSignature.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QThreadPool>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

class Dialogs;
class SettingsStore;

class UpdateChecker : public QObject {
    Q_OBJECT

public:
    // The manifest on the update server.
    struct Info {
        QString version;
        QString url;                      // the zip archive
        std::optional<QString> notes;
        std::optional<QString> signature; // base64 Ed25519 signature of the archive's bytes

        friend bool operator==(const Info &, const Info &) = default;
    };

    // What the updater takes from the update server at most; tests make them small. A stall is
    // a time without a single byte arriving.
    struct Limits {
        qint64 manifestBytes = 1024 * 1024;
        qsizetype notesCharacters = 4000; // shown in the offer
        std::chrono::milliseconds manifestStall{15000};
        std::chrono::milliseconds downloadStall{30000};
        // The downloaded archive and its unpacked contents each, and never more than the free
        // space less what is kept free.
        qint64 downloadBytes = 2LL * 1024 * 1024 * 1024;
        qint64 unpackedBytes = 2LL * 1024 * 1024 * 1024;
        // Left free on the disk after a download or an unpack, for the rest of the computer's
        // work (sessions, logs) and for the copy of the update into place.
        qint64 keepFreeBytes = 256LL * 1024 * 1024;
    };

    struct Context {
        Dialogs *dialogs = nullptr;
        SettingsStore *settings = nullptr;
        AppPlaces places;
        qint64 pid = 0;             // the process the install script waits for
        UpdateSignature signature;  // the key that releases are signed with
        // The quit path of a quit someone answers: the open session is saved, or its loss
        // agreed to, before `handOver` (starting the install script) runs; the program quits
        // when it succeeds. False when the program stays.
        std::function<bool(const std::function<bool()> &handOver)> quit;
        std::function<void(const QUrl &)> openUrl;
        Limits limits;
    };

    // The key this build was made with (CMake option VANTELO_UPDATE_PUBLIC_KEY); empty without.
    static QString builtInPublicKey();
    // Nothing unless the text is a JSON object with the text fields "version" and "url" and, when
    // present, the text fields "notes" and "signature"; other keys are ignored.
    static std::optional<Info> decode(const QByteArray &json);
    // HTTPS, or plain HTTP to this computer (a test server).
    static bool isAllowed(const QUrl &url);

    explicit UpdateChecker(Context context, QObject *parent = nullptr);
    // Stops an unpack under way (a signature check runs to its end) and waits for it.
    ~UpdateChecker() override;

    // The setting "updateFeedURL" when set, else the update server's manifest.
    QUrl feedURL() const;

    // Returns at once; the answer is handled on the main thread. Automatic checks stay silent
    // unless a newer version exists.
    void check(bool userInitiated);
    void offer(const Info &info);
    // Shows "Downloading update…" until the download ends or the user hides it.
    void download(const QUrl &url, const QString &signature);
    // Verifies, unpacks and hands the archive at `zip` to the install script, then quits; or
    // shows why not. Returns at once: the signature check and the unpack run on a worker thread,
    // and installHandled() follows on the main thread either way.
    void install(const QString &zip, const QString &signature);
    // Where the update goes: the running bundle when it sits in a writable Applications folder,
    // else ~/Applications/Vantelo.AppDir.
    QString installTarget() const;

signals:
    // After the answer of a check has been handled (alerts closed, setting written).
    void checkAnswered();
    // After a download's end has been handled: installed, refused or reported.
    void downloadHandled();
    // After an install has ended: handed to the install script, refused or reported.
    void installHandled();

private:
    void answer(bool userInitiated, const std::optional<Info> &info);
    // `reason` follows "Couldn’t download the update. " when the download failed.
    void finishDownload(const QString &zip, const QString &reason, const QString &signature);
    void install(const QString &zip, const QString &signature, std::function<void()> done);
    // Main thread, with the verified and unpacked bundle: the target, then the install script.
    // True when the script took the update over (the program is quitting).
    bool placeUpdate(const QString &bundle);
    void showUpdateFailed(const QString &informativeText);
    // Why a download or an unpack was refused at its bounds: over the limit, or no room for it.
    static QString tooLargeText(qint64 limit);
    static QString noRoomText();
    // The new bundle at the top of the unpacked archive; empty when there is none.
    static QString findBundle(const QString &folder);

    Context m_context;
    QNetworkAccessManager m_network;
    std::atomic<bool> m_closing{false}; // stops the worker's unpack
    QThreadPool m_worker; // the signature checks and unpacks, one at a time
};
