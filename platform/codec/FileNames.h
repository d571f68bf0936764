// File names as the window holds them. Linux names are bytes; Qt's file classes take them as
// UTF-8 and turn any other byte into U+FFFD, after which the file cannot be opened by that name.
// Here a name that is no UTF-8 keeps its bytes as escapes (rtl's FileNameText), and every read of
// a picture, a fact of its file and an address of it for another program goes through the bytes.
#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace tarvelo {

// A path as the system spells it, and back, for any bytes.
std::string NativeFileName(const QString& path);
QString PathFromNative(std::string_view bytes);
// Whether Qt's own file classes open the path by its QString (it is UTF-8, as nearly every name is).
bool QtSpellsIt(const QString& path);
// A path or name as it is shown to a person (the bytes that are no UTF-8 as U+FFFD).
QString ShownName(const QString& path);

// What the file system says of a path (links followed), as QFileInfo would, for any name.
struct TPathFacts {
    bool exists = false;
    bool file = false;    // a regular file
    bool folder = false;  // a directory
    qint64 size = 0;
    QDateTime modified;  // to the millisecond, as QFileInfo gives it
};
TPathFacts PathFacts(const QString& path);
// Whether this process may read what the path names.
bool PathReadable(const QString& path);
// Whether the path itself names anything, a dangling symbolic link included.
bool PathTaken(const QString& path);

// The names of a folder's entries that are not folders (files, and links to files), in no order;
// empty when it cannot be read.
QStringList FileNamesIn(const QString& folder);

// A file opened for reading through its name's bytes, which still gives its name as the window
// holds it (QImageReader reads the format from its suffix, our image formats the file itself).
class TNamedFile final : public QFile {
  public:
    TNamedFile() = default;
    explicit TNamedFile(const QString& path) { OpenToRead(path); }
    bool OpenToRead(const QString& path);
    QString fileName() const override { return FName; }

  private:
    QString FName;
};

// The file's address for other programs and the thumbnail cache: "file://" and the absolute
// path's bytes, percent-encoded as RFC 3986 and the freedesktop specifications ask (as GLib
// does: "[" and "]" encoded, unlike QUrl).
QByteArray FileUrl(const QString& path);
// A file: address back to a path (its percent-encoded bytes as they are); empty for another
// scheme or a remote host.
QString PathFromFileUrl(const QByteArray& url);

}  // namespace tarvelo
