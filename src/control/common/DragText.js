// The plain text a drop carries: a drag from another program brings it as data; a card or row
// of this window drags inside the scene, where the dragged item carries it as `dragText`.
.pragma library

function of(drop) {
    if (drop.hasText)
        return drop.text
    const source = drop.source
    if (source && source.dragText !== undefined)
        return String(source.dragText)
    return ""
}
