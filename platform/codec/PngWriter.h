// A fast PNG writer for small pictures written in numbers (the shared thumbnail cache's entries):
// one filter for every row (Sub) and run-length compression, which encodes a thumbnail about
// twice as fast as the toolkit's writer (adaptive filters, deflate) for a file a little smaller,
// with the text keys the cache's readers look for.
#pragma once

#include <QByteArray>
#include <QImage>
#include <utility>
#include <vector>

namespace tarvelo {

// The picture as a PNG file (RGB, or RGBA where it has transparency), with uncompressed text
// chunks; empty when it cannot be encoded (a null picture, or libpng failing).
QByteArray EncodePng(const QImage& picture, const std::vector<std::pair<QByteArray, QByteArray>>& texts);

}  // namespace tarvelo
