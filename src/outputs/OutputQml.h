// The QML module "Vantelo.Output" that is compiled into the program: VideoView, OutputView,
// FullscreenControls, with the C++ types their files use (FrameHubSink and
// the TimeFormat singleton). Any QML engine may import it once registerTypes() has run.
#pragma once

#include <QUrl>

#include <memory>

class QQmlEngine;

namespace OutputQml {

// Registers the module's C++ types; runs once per process however often it is called. Call
// it before a QML file that imports Vantelo.Output is loaded.
void registerTypes();

// A QML engine for output windows, with the types registered.
std::shared_ptr<QQmlEngine> makeEngine();

QUrl outputViewUrl();

} // namespace OutputQml
