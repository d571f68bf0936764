// What is drawn over the picture besides it: the camera's focus areas (F), and the line of
// shooting facts over the pane's foot (I: camera, lens, focal length, f-number, exposure, ISO,
// bias, date taken and the marks; the title and caption below them; the keywords when the pointer
// rests on the picture). Both stay on while browsing and in full screen, kept as
// settings; over both pictures in compare. With the focus areas on, Z zooms to 100 % about the
// chosen area rather than the pointer; where none can be drawn, a note on the picture says why.
// The histogram (H) and the clipped parts (J) are its TExposureView.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include "exif/MakerNotes.h"
#include "summary/Captions.h"
#include "summary/Marks.h"
#include "summary/ShootingFacts.h"
#include "viewer/app/WindowActions.h"

class QLabel;

namespace tarvelo {

class TComparePane;
class TPictureActing;
class TPicturePane;
class TPictureSession;
class TSettings;
class TFocusLayer;
class TExposureView;

class TPictureOverlays : public QObject {
    Q_OBJECT

  public:
    TPictureOverlays(QObject* parent, TPicturePane& pane, TComparePane& compare, TPictureSession& picture,
                     TPictureActing& acting, TSettings& settings, TWindowActions& actions);

    bool FocusShown() const { return FFocusShown; }
    bool FactsShown() const { return FFactsShown; }
    // F and I turn them on or off; Z, with the focus areas on and known, zooms about them. True
    // when the action was taken.
    bool Act(TWindowAction action);
    // What the tests' probe reads: whether each is on, the focus areas as drawn on the screen
    // ([x, y, w, h, role] in global pixels), the note and the line's text.
    QJsonObject Probed() const;
    // What the caption says of the picture's exposure (TExposureView::CaptionNote).
    QString CaptionNote() const;

  signals:
    void CaptionChanged();
    // A RAW file's clipped shares from its sensor values (TExposureView::RawMeasured).
    void RawMeasured(const QString& path, float over, float under);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Shown(const QString& path, const TFocusAreas& upright, const TShootingFacts& facts,
               const TMarks& marks, const TCaptions& captions);
    // The captions of the picture on show: for its line and its keywords' tooltip.
    void ShowCaptions(const TCaptions& captions);
    void Update();
    void PlaceLabels();
    QString FactsText() const;

    TPicturePane& FPane;
    TComparePane& FCompare;
    TSettings& FSettings;
    TWindowActions& FActions;
    QWidget* FControl;  // the picture control, whose moves the layer and the labels follow
    TFocusLayer* FLayer;
    TExposureView* FExposure;
    QLabel* FNote;
    QLabel* FLine;
    bool FFocusShown;
    bool FFactsShown;
    QString FPath;
    TFocusAreas FFocus;  // upright
    TShootingFacts FFacts;
    TMarks FMarks;
    TCaptions FCaptions;
};

}  // namespace tarvelo
