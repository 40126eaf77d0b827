// The remote page, one self-contained HTML text compiled into the program.
#pragma once

#include <QByteArray>

namespace RemotePage {

// The page's bytes as served, from the program's resources.
QByteArray bytes();

} // namespace RemotePage
