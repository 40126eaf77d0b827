// Shows a file in the desktop's file manager, selected.
#pragma once

#include <QString>

class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // Never blocks and never fails loudly: where the file cannot be shown selected, its folder
    // is opened instead.
    virtual void reveal(const QString &filePath) = 0;
};
