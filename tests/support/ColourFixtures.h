// Colour profiles made by lcms2 for the tests (the standard spaces by their published primaries
// and curves), and pictures tagged with them made by ImageMagick at test time.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <vector>

namespace tarvelo::test {

// "srgb", "adobe" (Adobe RGB (1998)), "prophoto" (ROMM RGB), "p3" (Display P3), "big" (Adobe RGB
// with a copyright text of 80,000 letters, so a JPEG carries it in several APP2 segments) as ICC profiles;
// empty for another name.
QByteArray MakeProfile(const QString& name);

// Writes MakeProfile(name) to `path`; false when it could not.
bool WriteProfile(const QString& name, const QString& path);

// The blocks of colour a tagged picture is made of (sRGB values), each kBlock pixels wide, side
// by side.
constexpr int kBlock = 32;
const std::vector<QColor>& BlockColours();

}  // namespace tarvelo::test
