// The program's three links: the page where users support it, its web site and the support
// mail address. Opened by the application and Help menus and by the updater.
#pragma once

#include <QUrl>

namespace Brand {

const QUrl &supportURL();
const QUrl &websiteURL(); // the site's root
const QUrl &contactURL(); // mailto:

} // namespace Brand
