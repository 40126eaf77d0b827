/*
 * Sets the Fusion style for both Qt Widgets and Qt Quick Controls and installs one
 * application-wide dark palette, so that widgets and QML controls draw from the same colours.
 */
#include "DarkTheme.h"

#include <QApplication>
#include <QPalette>
#include <QQuickStyle>
#include <QStyleFactory>

namespace DarkTheme {

void apply(QApplication &application)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The Qt Quick Controls style only takes effect when it is set before the first QML engine
    // loads controls, hence the header's rule about calling this early.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));

    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor disabledText(0x6e, 0x6e, 0x6e);
    const QColor accent(0x0a, 0x84, 0xff);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x16, 0x16, 0x16));
    palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x23, 0x23));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x7a, 0x7a, 0x7a));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xff, 0x45, 0x3a));
    palette.setColor(QPalette::Light, QColor(0x3c, 0x3c, 0x3c));
    palette.setColor(QPalette::Midlight, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
    palette.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x14));
    palette.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent);
    // lighter(120) makes the accent 20 % brighter, so visited links stay close to the accent but
    // can still be told apart.
    palette.setColor(QPalette::LinkVisited, accent.lighter(120));
    // setColor without a group has set every group above. These overrides dim only the three text
    // roles and Highlight when disabled; every other role keeps its active colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x3a, 0x3a, 0x3a));
    application.setPalette(palette);
}

} // namespace DarkTheme
