// Every tag of the picture on show by its name, as `tarvelo-exif --tags` lists them: grouped as
// EXIF (IFD0, ExifIFD, GPS, InteropIFD, IFD1), the maker's note (Canon, Nikon ...) and XMP, each
// with exiftool's group and tag names and its -n value; a search field above keeps the tags whose
// name, group or value holds the text typed. Read on a worker, only while the panel is on show.
#pragma once

#include <QLineEdit>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

namespace tarvelo {

class TAllTagsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit TAllTagsPanel(QWidget* parent = nullptr);

    QLineEdit* TagSearch = nullptr;
    QTreeWidget* TagTree = nullptr;

    // The picture whose tags it lists (read when the panel shows); empty: none.
    void SetPicture(const QString& path);
    QString Picture() const { return FPath; }
    // The tags listed now (for the probe): "group:name" of every row the search keeps.
    QStringList ShownTags() const;

  signals:
    // The tags of the picture asked for are listed.
    void Listed();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Read();
    void Filter();

    QString FPath;
    QString FListed;  // the picture whose tags the tree holds
    quint64 FAsks = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

  public:
    ~TAllTagsPanel() override { *FAlive = false; }
};

}  // namespace tarvelo
