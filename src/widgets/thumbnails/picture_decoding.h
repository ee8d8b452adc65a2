// Decoding one picture at the size it is drawn: the reader scales while it decodes, so a large
// file never passes through memory at full size. Pictures are never made larger than they are.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace picture_decoding {

// The size a picture of `own` pixels is decoded to for a box of `requested` pixels. A side that is
// not above 0 is open. With both sides given the picture keeps its proportions and covers the box
// (a square box and a wide photo give a wide decode whose height is the box's); with one side the
// other follows the proportions; with none it keeps its own size. Never larger than `own`.
QSize decodeSizeFor(QSize own, QSize requested);

// A file (AVIF through libavif, everything else through Qt's readers). A null image when it cannot
// be read.
QImage decodeFile(const QString &path, QSize requested);
// Bytes fetched from the network.
QImage decodeData(const QByteArray &data, QSize requested);

} // namespace picture_decoding
