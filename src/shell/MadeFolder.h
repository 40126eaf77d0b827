// A folder that a step needs and makes when it is missing (~/Applications for a move or an
// update), taken back when the step does not go ahead: an operator who stays finds no new empty
// folder left behind.
#pragma once

#include <QString>

class MadeFolder {
public:
    // Makes `path`, with the folders above it, when it is missing.
    explicit MadeFolder(QString path);

    // A folder that can be written to, made now or there before.
    bool isWritable() const;
    // The step does not go ahead: removes the folders that this one made, those still empty.
    void takeBack();

private:
    QString m_path;
    QString m_highestMade; // the highest folder that was missing; empty when none was
};
