#include "viewer/picture/ExposureView.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include "codec/FileNames.h"
#include "dragdrop/DragPanelImage.h"
#include "raw/RawFile.h"
#include "viewer/app/Settings.h"
#include "viewer/picture/Clipping.h"
#include "viewer/picture/ComparePane.h"
#include "viewer/picture/PicturePane.h"
#include "viewer/picture/PictureSession.h"

namespace tarvelo {

namespace {

// Where the figures come from, as the window says it.
QString SourceText(const std::string& source) {
    if (source == "RAW") return QStringLiteral("RAW");
    return source == "preview" ? QCoreApplication::translate("tarvelo::TExposureView", "プレビュー")
                               : QCoreApplication::translate("tarvelo::TExposureView", "画像");
}

}  // namespace

// The clipped parts over the picture control: a child that covers it (it moves with every zoom
// and pan) below the focus areas, and lets the mouse through.
class TClippingLayer : public QWidget {
  public:
    explicit TClippingLayer(TImage* picture) : QWidget(picture), FPicture(picture) {
        setObjectName("ClippingLayer");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(picture->rect());
        picture->installEventFilter(this);
    }
    void Set(const QImage& mask) {
        FMask = mask;
        update();
    }
    const QImage& Mask() const { return FMask; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FPicture && event->type() == QEvent::Resize) {
            setGeometry(FPicture->rect());
            lower();
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        if (FMask.isNull() || FPicture->Empty()) return;
        QPainter painter(this);
        // Blocks as they are: a clipped part is a hard-edged patch at any zoom.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setOpacity(0.75);
        painter.drawImage(FPicture->DestRect(), FMask);
    }

  private:
    TImage* FPicture;
    QImage FMask;
};

// The histogram in a corner of the scroll area's view; a click moves it to the next corner. It
// follows the view's size itself.
class THistogramView : public QWidget {
  public:
    THistogramView(QAbstractScrollArea* parent, std::function<int()> corner, std::function<void()> clicked)
        : QWidget(parent), FArea(parent), FCorner(std::move(corner)), FClicked(std::move(clicked)) {
        setObjectName("Histogram");
        setFixedSize(264, 112);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QCoreApplication::translate("tarvelo::TExposureView", "クリックで隅を移す"));
        parent->installEventFilter(this);
    }
    void Place() {
        const QRect view = FArea->viewport()->geometry();
        const int corner = FCorner();
        const int x = corner == 0 || corner == 3 ? view.left() + 8 : view.right() - width() - 8;
        // Below, clear of the line of shooting facts.
        const int y = corner < 2 ? view.top() + 8 : view.bottom() - height() - 36;
        move(x, y);
        raise();
    }
    int Corner() const { return FCorner(); }
    void Set(const TExposure& exposure) {
        FExposure = exposure;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        DrawHistogram(painter, QRectF(rect()), FExposure);
        if (!FExposure.source.empty()) {
            painter.setPen(QColor(230, 230, 230));
            QFont small = font();
            small.setPointSizeF(small.pointSizeF() * 0.8);
            painter.setFont(small);
            painter.drawText(rect().adjusted(6, 3, -6, -3), Qt::AlignTop | Qt::AlignRight,
                             SourceText(FExposure.source));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) FClicked();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FArea && event->type() == QEvent::Resize && isVisible()) Place();
        return QWidget::eventFilter(watched, event);
    }

  private:
    QAbstractScrollArea* FArea;
    std::function<int()> FCorner;
    std::function<void()> FClicked;
    TExposure FExposure;
};

TExposureView::TExposureView(QObject* parent, TPicturePane& pane, TComparePane& compare,
                             TPictureSession& picture, TSettings& settings, TWindowActions& actions)
    : QObject(parent),
      FPane(pane),
      FCompare(compare),
      FSettings(settings),
      FActions(actions),
      FLayer(new TClippingLayer(pane.PictureControl)),
      FHistogram(new THistogramView(
          pane.DropPanel, [this] { return FSettings.HistogramCorner(); },
          [this] {
              FSettings.SetHistogramCorner((FSettings.HistogramCorner() + 1) % 4);
              FHistogram->Place();
          })),
      FHistogramShown(settings.HistogramShown()),
      FClippingShown(settings.ClippingShown()) {
    FLayer->lower();
    FHistogram->hide();
    for (const TWindowAction a : {TWindowAction::ShowHistogram, TWindowAction::ShowClipping})
        actions.Action(a)->setCheckable(true);
    connect(&picture, &TPictureSession::PictureShown, this,
            [this](const QString& path, const TPreparedPicture& p) { Shown(path, p); });
    connect(&picture, &TPictureSession::NothingShown, this, [this] { Shown({}, TPreparedPicture{}); });
    Update();
}

void TExposureView::Shown(const QString& path, const TPreparedPicture& prepared) {
    const bool again = path == FPath && !path.isEmpty();
    if (!again) {
        FRawAsked.clear();
        FShownAt.start();
        FRawAfter = -1;
    }
    FPath = path;
    FImage = prepared.picture.image;
    // A RAW file's figures stay once made (its preview developed, or read again, is the same file).
    const auto raw = FRaw.find(path);
    if (raw != FRaw.end()) {
        FExposure = raw->second.exposure;
        FMask = raw->second.mask;
    } else if (!again || FExposure.source != "RAW") {
        FExposure = prepared.facts.exposure;
        FMask = {};
    }
    Update();
}

bool TExposureView::Act(TWindowAction action) {
    if (action == TWindowAction::ShowHistogram) {
        FHistogramShown = !FHistogramShown;
        FSettings.SetHistogramShown(FHistogramShown);
    } else if (action == TWindowAction::ShowClipping) {
        FClippingShown = !FClippingShown;
        FSettings.SetClippingShown(FClippingShown);
    } else {
        return false;
    }
    Update();
    return true;
}

void TExposureView::Update() {
    FActions.Action(TWindowAction::ShowHistogram)->setChecked(FHistogramShown);
    FActions.Action(TWindowAction::ShowClipping)->setChecked(FClippingShown);
    const bool picture = !FPath.isEmpty() && !FImage.isNull();
    FHistogram->Set(FExposure);
    FHistogram->setVisible(FHistogramShown && picture);
    if (FHistogram->isVisible()) FHistogram->Place();
    if (FClippingShown && picture && FMask.isNull()) MakeMask();
    FLayer->Set(FClippingShown && picture ? FMask : QImage());
    FCompare.SetExposureShown(FHistogramShown, FClippingShown, FSettings.ClipOver(), FSettings.ClipUnder());
    if ((FHistogramShown || FClippingShown) && picture && FExposure.source != "RAW" &&
        IsRawFileName(NativeFileName(FPath)))
        MeasureRawLater();
    emit CaptionChanged();
}

void TExposureView::MakeMask() {
    // From the picture as held, on a worker: the picture shows at once, its mask a moment after.
    if (FMaskAsked == FImage.cacheKey()) return;
    FMaskAsked = FImage.cacheKey();
    QPointer<TExposureView> self(this);
    QThreadPool::globalInstance()->start(
        [self, image = FImage, over = FSettings.ClipOver(), under = FSettings.ClipUnder()] {
            QImage mask = ClippingMask(image, over, under);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, key = image.cacheKey(), mask = std::move(mask)] {
                    // Still the picture it was made for, and no RAW file's mask in its place.
                    if (!self || self->FImage.cacheKey() != key || !self->FMask.isNull()) return;
                    self->FMask = mask;
                    self->Update();
                },
                Qt::QueuedConnection);
        });
}

void TExposureView::MeasureRawLater() {
    if (FRawAsked == FPath) return;  // once per picture shown
    FRawAsked = FPath;
    const QString path = FPath;
    QPointer<TExposureView> self(this);
    QThreadPool::globalInstance()->start([self, path] {
        TRawClipMap map;
        std::optional<TExposure> exposure = MeasureRaw(NativeFileName(path), &map);
        QImage mask = exposure ? ClippingMask(map) : QImage();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, path, exposure = std::move(exposure), mask = std::move(mask)] {
                if (!self || !exposure) return;
                // Kept for going back; the last few files only.
                if (self->FRaw.size() >= 3) self->FRaw.erase(self->FRaw.begin());
                self->FRaw[path] = {*exposure, mask};
                emit self->RawMeasured(path, static_cast<float>(exposure->Over(TExposureChannel::Any)),
                                       static_cast<float>(exposure->Under(TExposureChannel::All)));
                if (self->FPath != path) return;
                self->FExposure = *exposure;
                self->FMask = mask;
                self->FRawAfter = self->FShownAt.elapsed();
                self->Update();
            },
            Qt::QueuedConnection);
    });
}

QString TExposureView::CaptionNote() const {
    if (!FClippingShown || FPath.isEmpty() || FExposure.Empty()) return {};
    const QString over = QString::number(FExposure.Over(TExposureChannel::Any, FSettings.ClipOver()), 'f', 1);
    const QString under =
        QString::number(FExposure.Under(TExposureChannel::All, FSettings.ClipUnder()), 'f', 1);
    return QCoreApplication::translate("tarvelo::TExposureView", " ［白飛び %1 %・黒つぶれ %2 %（%3）］")
        .arg(over, under, SourceText(FExposure.source));
}

QJsonObject TExposureView::Probed() const {
    QJsonObject o;
    o["histogramShown"] = FHistogram->isVisible();
    o["clippingShown"] = FClippingShown;
    o["exposureSource"] = QString::fromStdString(FExposure.source);
    o["over"] = FExposure.Over(TExposureChannel::Any, FSettings.ClipOver());
    o["under"] = FExposure.Under(TExposureChannel::All, FSettings.ClipUnder());
    const QPoint at = FHistogram->mapToGlobal(QPoint(0, 0));
    o["histogramRect"] = QJsonArray{at.x(), at.y(), FHistogram->width(), FHistogram->height()};
    o["histogramCorner"] = FSettings.HistogramCorner();
    o["rawFiguresMs"] = FRawAfter;
    o["maskSize"] = QJsonArray{FLayer->Mask().width(), FLayer->Mask().height()};
    return o;
}

}  // namespace tarvelo
