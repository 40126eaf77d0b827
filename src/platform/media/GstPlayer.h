// The GStreamer player of one local video file: one playbin pipeline, video into an appsink
// that feeds the frame hub, every pipeline on the shared system clock with the base time set
// by us so that several players start at one clock instant.
//
// A player that is not needed keeps no pipeline: it learns its facts from a one-time inspection
// (MediaInspector), shows a small still picture in its hub, and builds its pipeline again when it
// is needed or asked to preroll or play. Every state change that waits for GStreamer's threads
// (to PAUSED when opening, to NULL when letting a pipeline go) runs on the player's strand, off
// the main thread, and reports back there.
#pragma once

#include "GstPtr.h"
#include "MediaPlayer.h"
#include "PipelineStrand.h"

#include <QImage>
#include <QSize>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioOutputBin;
class FrameHub;

class GstPlayer final : public MediaPlayer {
    Q_OBJECT

public:
    enum class AudioOutput {
        device, // autoaudiosink
        none,   // a null sink that still keeps time, for machines without a sound device
    };
    struct Options {
        AudioOutput audio = AudioOutput::device;
        // Opens its pipeline at once; false: inspects the file and waits for setNeeded(true).
        bool needed = true;
        // Starts no GStreamer work (GStreamer itself, the inspection, a pipeline) until
        // openHeld(): what is asked meanwhile (play, a preroll, a seek) waits for it.
        bool held = false;
        // Tests only: makes the element that takes the place of the audio sink in each pipeline.
        std::function<GstPtr<GstElement>()> makeAudioSink;
        // How long opening and a later step (a pause, a seek) may go unanswered before the player
        // says that it is stalled; tests shorten them. Opening counts from the player's making,
        // whatever it waits on: being held, its inspection, its strand, typefinding, demuxing,
        // the first frame.
        int openLimitMs = 20000;
        int stepLimitMs = 10000;
        // How long the first inspection of a player without a pipeline may take to open the file;
        // each one begun again after passing its limit gets twice as long.
        int inspectionLimitMs = 10000;
        // Tests only: sees each pipeline once it is built, before it opens (to hold its streaming).
        std::function<void(GstElement *pipeline)> pipelineBuilt;
    };
    // The still picture of a player without a pipeline fits this box.
    static constexpr QSize stillBox{480, 270};

    explicit GstPlayer(const QString &filePath, Options options, QObject *parent = nullptr);
    explicit GstPlayer(const QString &filePath, QObject *parent = nullptr);
    ~GstPlayer() override;

    // True when an audio device can be opened here; probes once per call (tens of ms).
    static bool audioDeviceAvailable();

    QString filePath() const { return m_filePath; }

    // A held player starts its work with this audio output; nothing for any other player.
    void openHeld(AudioOutput audio);

    Status status() const override { return m_status; }
    QString errorText() const override { return m_errorText; }
    double duration() const override { return m_duration; }
    QSize presentationSize() const override { return m_presentationSize; }
    float volume() const override { return m_volume; }
    void setVolume(float volume) override;
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override;
    void pause() override;
    void play() override;
    void seekTo(double seconds, Completion done = {}) override;
    void preroll(Completion done) override;
    void startAt(qint64 clockTimeNs) override;
    bool isPlaying() const override { return m_wantPlaying; }
    double currentTime() const override;
    double shownTime() const override;
    qint64 clockNow() const override;
    FrameHub *frameHub() override { return m_hub.get(); }
    void setNeeded(bool needed) override;
    bool isStalled() const override { return m_stalled; }

    // Whether the player holds a pipeline now (opening, prerolled or playing).
    bool hasPipeline() const { return m_pipeline != nullptr; }

    // The demuxers of one pipeline, where the player looks for one that gave up without a word.
    struct Demuxers;

private:
    struct Relay;
    enum class AsyncStep { none, open, stateChange, seek };

    void begin();
    void inspected(const QString &error, double duration, QSize size, const QImage &still);
    void inspectionLate();
    void onOpenLimit();
    void goLive();
    void goIdle();
    // `seconds` no closer to the end than the engine seeks, once the length is known.
    double withinLength(double seconds) const;
    void scheduleSettle();
    void settle();
    // Cuts the pipeline off from this player and lets it go to NULL on the strand.
    void releasePipeline();
    void openReported(quint64 generation, int result);
    void seekRefused(quint64 generation);
    bool buildPipeline(const QString &filePath, const Options &options);
    void handleMessage(quint64 generation, GstMessage *message);
    void handleAudioFailure(quint64 generation, GstMessage *message);
    void handleAsyncDone();
    void handleEndOfStream();
    std::optional<QString> contentLost() const;
    bool takeLengthFromEnd();
    std::vector<std::string> playingStreamIds() const;
    double playedDuration() const;
    void fail(const QString &reason);
    void becomeReady();
    void pump();
    void startPipeline(qint64 clockTimeNs);
    void pausePipeline();
    void expectAsync(AsyncStep step);
    void onWatchdog();
    void stall();
    static void finishLater(Completion done, bool finished);
    static void finishAll(std::vector<Completion> &completions, bool finished);

    QString m_filePath;
    Options m_options;
    std::unique_ptr<FrameHub> m_hub;
    std::shared_ptr<PipelineStrand> m_strand;
    std::shared_ptr<Relay> m_relay;  // one per pipeline
    std::shared_ptr<Demuxers> m_demuxers; // of this pipeline
    GstPtr<GstElement> m_pipeline;   // null while the player keeps none
    GstElement *m_appsink = nullptr; // borrowed from the pipeline
    // Counts the pipelines built; what an earlier pipeline still reports is ignored.
    quint64 m_pipelineGeneration = 0;
    // The audio branch of this pipeline failed: it plays on with a silent sink.
    bool m_audioLost = false;

    bool m_needed = true;
    bool m_inspecting = false;
    int m_inspectionLimitMs = 0; // of the next inspection
    bool m_settleQueued = false;
    // Where a player without a pipeline stands; its next pipeline is sought there.
    double m_restPosition = 0;
    // The rest position was asked for while the player was held.
    bool m_seekWhileHeld = false;
    // The step in flight (m_async) passed its limit without an answer from GStreamer, or the
    // opening passed openLimitMs (m_openLimit) before it ended.
    bool m_stalled = false;

    Status m_status = Status::unknown;
    QString m_errorText;
    double m_duration = 0;
    QSize m_presentationSize;
    float m_volume = 1.0f;
    bool m_muted = false;

    // The async step GStreamer is working on; the next one waits for its ASYNC_DONE, however
    // late it comes. Issuing a seek only when nothing is pending is what keeps a leftover
    // ASYNC_DONE (from PLAYING→PAUSED) from being taken for the end of a seek.
    AsyncStep m_async = AsyncStep::none;
    QTimer m_watchdog;
    QTimer m_openLimit; // from the player's making to openLimitMs
    QElapsedTimer m_stepClock; // since the step in flight began

    double m_seekTarget = 0;                  // of the seek in flight
    std::vector<Completion> m_seekCompletions; // of the seek in flight
    std::optional<double> m_nextSeek;          // waits until nothing is pending
    std::vector<Completion> m_nextSeekCompletions;
    std::vector<Completion> m_prerollWaiters;
    std::optional<qint64> m_pendingStartAt;

    bool m_wantPlaying = false;     // the caller's wish: playing, once possible
    bool m_pipelinePlaying = false; // the pipeline was set to PLAYING
    bool m_atEnd = false;
    // Where the video ended whole, when no demuxer told its length: its length from then on.
    std::optional<double> m_lengthFromEnd;
    bool m_endReported = false;
    qint64 m_runningTime = 0; // running time of the paused position, ns
};
