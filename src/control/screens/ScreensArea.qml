// The scrolling middle of the detail column: the monitor strip, the playlist's panels, the
// session's videos (a placeholder, a grid of cards ending in the add card, or a playlist's
// list) and, in an advanced show, the Lights panel. The whole area takes dropped video files.
//
// One GridView holds it all, so that the cards are made lazily and live as long as their video
// is in the session: the strip and everything above the cards is its header, the add card and
// the Lights panel its footer. A playlist shown as a compact list is the same view with one
// column of rows, made lazily too. Nothing here rebuilds a card when the engine ticks or the
// outputs are laid out again; cards are found by their track, never by a remembered row.
import QtQuick
import QtQuick.Controls
import Vantelo.Control

Item {
    id: area

    required property QtObject engine
    // A drag carrying file links is over the area.
    readonly property bool dropTarget: dropArea.containsDrag

    readonly property bool hasTracks: engine.tracks.count > 0
    readonly property bool listLayout: hasTracks && engine.isPlaylist && engine.playlistAsList
    readonly property bool gridLayout: hasTracks && !listLayout
    readonly property bool lightsShown: !engine.simpleMode && !engine.isPlaylist

    // The grid: as many columns as fit, cards 300 to 560 wide and 18 apart, 20 from the edges.
    // A cell is a card with half the gap on either side and the whole gap below.
    readonly property int columns: Math.max(1, Math.floor((width - 40 + 18) / (300 + 18)))
    readonly property real cellWidth: Math.floor((width - 22) / columns)
    readonly property real cardWidth: Math.min(560, cellWidth - 18)
    // A card's height for its width, as TrackCard lays itself out: padding, its 16:9 picture,
    // the name row, room for a two-line aspect warning and, in a playlist or the advanced show,
    // the row under it.
    readonly property bool cardRowShown: engine.isPlaylist || !engine.simpleMode
    readonly property real cardHeight: 24 + Math.max(120, Math.round((cardWidth - 24) * 9 / 16)) + 44 + 38
                                       + (cardRowShown ? 36 : 0)
    // A compact playlist row is as tall as its preview and padding (its name and problem lines
    // are shorter); rows are 4 apart.
    readonly property real listRowHeight: 45 + 12

    GridView {
        id: grid
        objectName: "screensGrid"
        anchors.fill: parent
        leftMargin: 11
        rightMargin: 11
        topMargin: 20
        bottomMargin: 20
        // A playlist as a compact list is a grid of one column.
        cellWidth: area.listLayout ? width - leftMargin - rightMargin : area.cellWidth
        cellHeight: area.listLayout ? area.listRowHeight + 4 : area.cardHeight + 18
        // One model for cards and rows: switching the layout changes only the delegate.
        model: area.hasTracks ? trackPlaces : null
        delegate: area.listLayout ? listRow : tile
        boundsBehavior: Flickable.StopAtBounds
        // Nothing is "current" in the grid: following a current item scrolled the strip away
        // when the first videos arrived.
        highlightFollowsCurrentItem: false
        currentIndex: -1
        flickableDirection: Flickable.VerticalFlick
        clip: true
        ScrollBar.vertical: ContentScrollBar { objectName: "screensScrollBar" }

        // A header that changes height (the strip's chips, the playlist's panels) moves the
        // content's origin; a view that showed its top keeps showing it instead of hiding the
        // header's top under the edge.
        // Any scrolling counts (a flick, the wheel, the scroll bar), except this view's own.
        property bool showsTop: true
        property bool keepingTop: false
        onContentYChanged: {
            if (!keepingTop)
                showsTop = contentY <= originY - topMargin
        }
        onOriginYChanged: {
            if (!showsTop)
                return
            keepingTop = true
            contentY = originY - topMargin
            keepingTop = false
        }

        TrackPlaceModel {
            id: trackPlaces
            engine: area.engine
        }

        Component {
            id: tile
            Item {
                id: cell
                required property QtObject track
                required property int position

                width: grid.cellWidth
                height: grid.cellHeight
                z: card.dragging ? 10 : 0

                TrackCard {
                    id: card
                    objectName: "trackCard"
                    x: (cell.width - width) / 2
                    width: area.cardWidth
                    height: area.cardHeight
                    engine: area.engine
                    track: cell.track
                    position: cell.position
                }
            }
        }

        Component {
            id: listRow
            Item {
                id: line
                required property QtObject track
                required property int position

                width: grid.cellWidth
                height: grid.cellHeight
                z: row.dragging ? 10 : 0

                PlaylistRow {
                    id: row
                    objectName: "playlistRow"
                    x: 9
                    width: line.width - 18
                    height: area.listRowHeight
                    engine: area.engine
                    track: line.track
                    position: line.position
                }
            }
        }

        header: Item {
            width: grid.width - grid.leftMargin - grid.rightMargin
            height: above.height + (area.hasTracks ? 18 : 0)

            Column {
                id: above
                x: 9
                width: parent.width - 18
                spacing: 18

                MonitorStrip {
                    objectName: "monitorStrip"
                    width: parent.width
                    engine: area.engine
                }

                // The playlist's monitor chooser and transport panel.
                Column {
                    id: playlistPanels
                    objectName: "playlistPanels"
                    width: parent.width
                    visible: area.engine.isPlaylist
                    spacing: 12

                    PlaylistScreensRow {
                        objectName: "playlistScreensRow"
                        width: parent.width
                        engine: area.engine
                    }
                    PlaylistBar {
                        objectName: "playlistBar"
                        width: parent.width
                        visible: area.hasTracks
                        engine: area.engine
                    }
                }

                EmptyVideosView {
                    objectName: "emptyVideosView"
                    width: parent.width
                    visible: !area.hasTracks
                    engine: area.engine
                }

            }
        }

        footer: Item {
            id: footer
            // The add card follows the last card in the grid's flow: in the last row when it has
            // room, else in a row of its own.
            readonly property int column: grid.count % area.columns
            readonly property bool ownRow: area.gridLayout && column === 0

            width: grid.width - grid.leftMargin - grid.rightMargin
            height: (ownRow ? grid.cellHeight : 0) + (listAddVideos.visible ? listAddVideos.height : 0)
                    + (lightsFooter.visible ? lightsFooter.height + (area.gridLayout ? 0 : 18) : 0)

            AddVideoCard {
                objectName: "addCard"
                visible: area.gridLayout
                x: footer.column * grid.cellWidth + (grid.cellWidth - width) / 2
                y: footer.ownRow ? 0 : -grid.cellHeight
                width: area.cardWidth
                height: area.cardHeight
                engine: area.engine
            }

            // Under the last row of a compact playlist.
            ToolbarButton {
                id: listAddVideos
                objectName: "listAddVideosButton"
                x: 9
                width: parent.width - 18
                visible: area.listLayout
                symbol: "plus"
                label: "Add Videos\u2026"
                leftPadding: 12
                rightPadding: 12
                onClicked: area.engine.chooseVideos()
            }

            // The Lights panel of the advanced show.
            Item {
                id: lightsFooter
                objectName: "lightsFooter"
                x: 9
                y: parent.height - height
                width: parent.width - 18
                height: childrenRect.height
                visible: area.lightsShown

                // Made afresh each time the advanced show appears, with its names editor closed.
                Loader {
                    width: parent.width
                    active: area.lightsShown
                    sourceComponent: LightCuesPanel {
                        objectName: "lightsPanel"
                        engine: area.engine
                        viewport: grid
                    }
                }
            }
        }
    }

    DropArea {
        id: dropArea
        objectName: "videoDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        // Every link in the order delivered, in one call; sorting out what is no video file is
        // the engine's work, so the drop is always accepted.
        onDropped: drop => {
            area.engine.addVideoUrls(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }

    Rectangle {
        objectName: "dropHighlight"
        anchors.fill: parent
        anchors.margins: 6
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.accent
        opacity: area.dropTarget ? 1 : 0
    }
}
