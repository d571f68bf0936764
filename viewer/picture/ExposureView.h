// How the picture is exposed, over it: H shows its histogram in a corner of the pane (a click
// moves it to the next corner, which is kept), J its clipped parts (red where a channel is at the
// top, blue where the picture is black; the limits are settings) with the shares in the caption.
// The figures come with the prepared picture, in the display's colours as it is shown; for a RAW
// file they are made again from its sensor values on a worker once the preview shows, and replace
// the preview's when ready ("RAW" or "preview" in the caption). Both stay on while browsing and in
// full screen, over each picture in compare too.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <map>

#include "graphics/Exposure.h"
#include "viewer/app/WindowActions.h"

namespace tarvelo {

class TComparePane;
class TPicturePane;
class TPictureSession;
class TSettings;
class TClippingLayer;
class THistogramView;
struct TPreparedPicture;

class TExposureView : public QObject {
    Q_OBJECT

  public:
    TExposureView(QObject* parent, TPicturePane& pane, TComparePane& compare, TPictureSession& picture,
                  TSettings& settings, TWindowActions& actions);

    // H and J; true when the action was one of them.
    bool Act(TWindowAction action);
    // What the caption says with J on: the shares and where they come from; empty otherwise.
    QString CaptionNote() const;
    // For the tests' probe: each on or off, the source, the shares, the histogram's place on the
    // screen and its corner, the mask's size, and how long a RAW file's figures took after it
    // showed.
    QJsonObject Probed() const;

  signals:
    void CaptionChanged();
    // A RAW file's shares from its sensor values (over in any channel, black), for the list's mark.
    void RawMeasured(const QString& path, float over, float under);

  private:
    void Shown(const QString& path, const TPreparedPicture& prepared);
    void Update();
    void MakeMask();
    void MeasureRawLater();

    TPicturePane& FPane;
    TComparePane& FCompare;
    TSettings& FSettings;
    TWindowActions& FActions;
    TClippingLayer* FLayer;
    THistogramView* FHistogram;
    bool FHistogramShown;
    bool FClippingShown;
    QString FPath;
    QImage FImage;        // the picture as held, for its mask
    TExposure FExposure;  // its figures: the picture's, or the RAW file's once known
    QImage FMask;
    qint64 FMaskAsked = 0;   // the picture (its cache key) whose mask is being made
    QElapsedTimer FShownAt;  // since the picture on show was shown
    qint64 FRawAfter = -1;   // when its RAW figures came, in ms after that; -1 before
    QString FRawAsked;       // the RAW file whose sensor values are being measured or were
    // The RAW files measured last, with their masks: going back and forth measures once.
    struct TRawFigures {
        TExposure exposure;
        QImage mask;
    };
    std::map<QString, TRawFigures> FRaw;
};

}  // namespace tarvelo
