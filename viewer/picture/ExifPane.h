// The EXIF pane, the window's right column: its head with the caption and the map button, and the
// list of the 29 summary rows of the picture on show. The label column is as wide as the longest
// label in the list's font; the values take the rest, each with its full text as tooltip, and
// Ctrl+C copies the selected rows as "label<TAB>value" lines. The rows the engine can write
// (maker, model, software, artist, copyright, user comment, the two dates) are edited in place
// with a double click or Enter; an edit is handed on (EditAsked), not written here.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QWidget>

#include "summary/ExifSummary.h"
#include "viewer/picture/AllTagsPanel.h"

namespace tarvelo {

class TExifPane : public QWidget {
    Q_OBJECT

  public:
    explicit TExifPane(QWidget* parent = nullptr);

    QWidget* ExifHeader = nullptr;
    QLabel* ExifTitle = nullptr;
    QPushButton* MapButton = nullptr;
    QTableWidget* ExifTable = nullptr;
    // The tabs over the list: the 29 rows (first, and what the pane opens with), and every tag by
    // name (TAllTagsPanel).
    QTabBar* ExifTabs = nullptr;
    TAllTagsPanel* AllTags = nullptr;

    // No picture: every row empty, the map button off.
    void Reset();
    // The rows and the map link of a summary (the loader read it with the picture), and the file
    // whose tags the other tab lists.
    void Show(const TExifSummary& summary, const QString& path = {});
    void CopyRows();
    void OpenMap();
    const TExifSummary& Summary() const { return FSummary; }

    // The pane's first width: every label, and room beside them for a camera's maker and model.
    int InitialWidth() const;
    // The engine's property name a row edits, empty for a row that is not edited.
    static QString PropertyOf(int row);

  signals:
    // A row's value was edited: the property (the engine's name) and the text typed.
    void EditAsked(const QString& property, const QString& value);

  protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowRows();
    void FitLabelColumn();

    TExifSummary FSummary;
    bool FFilling = false;  // rows being put in: no edit
};

}  // namespace tarvelo
