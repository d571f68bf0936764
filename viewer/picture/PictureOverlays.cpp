#include "viewer/picture/PictureOverlays.h"

#include <QAction>
#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "dragdrop/DragPanelImage.h"
#include "viewer/acting/PictureActing.h"
#include "viewer/app/Settings.h"
#include "viewer/logic/ViewerLogic.h"
#include "viewer/picture/ComparePane.h"
#include "viewer/picture/ExposureView.h"
#include "viewer/picture/FocusAreas.h"
#include "viewer/picture/PicturePane.h"
#include "viewer/picture/PictureSession.h"

namespace tarvelo {

// The focus areas over the picture control: a child that covers it, so that it moves with every
// zoom and pan, and lets the mouse through to it.
class TFocusLayer : public QWidget {
  public:
    explicit TFocusLayer(TImage* picture) : QWidget(picture), FPicture(picture) {
        setObjectName("FocusLayer");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(picture->rect());
    }
    void Set(const TFocusAreas& upright) {
        FFocus = upright;
        update();
    }
    const TFocusAreas& Focus() const { return FFocus; }
    // Where the picture is drawn, in this layer's (and the control's) coordinates.
    QRect Picture() const { return FPicture->DestRect(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (FPicture->Empty()) return;
        QPainter painter(this);
        DrawFocusAreas(painter, Picture(), FFocus);
    }

  private:
    TImage* FPicture;
    TFocusAreas FFocus;
};

namespace {

constexpr const char* kNoteLook =
    "background: rgba(0, 0, 0, 170); color: white; padding: 3px 8px; border-radius: 3px;";
constexpr const char* kLineLook = "background: rgba(0, 0, 0, 150); color: white; padding: 3px 8px;";

}  // namespace

TPictureOverlays::TPictureOverlays(QObject* parent, TPicturePane& pane, TComparePane& compare,
                                   TPictureSession& picture, TPictureActing& acting, TSettings& settings,
                                   TWindowActions& actions)
    : QObject(parent),
      FPane(pane),
      FCompare(compare),
      FSettings(settings),
      FActions(actions),
      FControl(pane.PictureControl),
      FLayer(new TFocusLayer(pane.PictureControl)),
      FExposure(new TExposureView(this, pane, compare, picture, settings, actions)),
      FNote(new QLabel(pane.DropPanel)),
      FLine(new QLabel(pane.DropPanel)),
      FFocusShown(settings.FocusShown()),
      FFactsShown(settings.FactsShown()) {
    connect(FExposure, &TExposureView::CaptionChanged, this, &TPictureOverlays::CaptionChanged);
    connect(FExposure, &TExposureView::RawMeasured, this, &TPictureOverlays::RawMeasured);
    FNote->setObjectName("FocusNote");
    FLine->setObjectName("ShootingFacts");
    FNote->setStyleSheet(kNoteLook);
    FLine->setStyleSheet(kLineLook);
    for (QLabel* label : {FNote, FLine}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->hide();
    }
    FLine->setTextFormat(Qt::PlainText);
    FLine->setWordWrap(true);
    pane.PictureControl->installEventFilter(this);
    pane.DropPanel->installEventFilter(this);
    for (const TWindowAction a : {TWindowAction::ShowFocus, TWindowAction::ShowFacts})
        actions.Action(a)->setCheckable(true);
    connect(&picture, &TPictureSession::PictureShown, this,
            [this](const QString& path, const TPreparedPicture& p) {
                Shown(path, UprightFocus(p.facts.focus, p.picture.orientation), p.facts.shooting,
                      p.facts.marks, p.facts.captions);
            });
    connect(&picture, &TPictureSession::NothingShown, this, [this] { Shown({}, {}, {}, {}, {}); });
    connect(&acting, &TPictureActing::MarksWritten, this, [this](const QString& path, const TMarks& marks) {
        if (path != FPath) return;
        FMarks = marks;
        Update();
    });
    connect(&acting, &TPictureActing::CaptionsWritten, this, [this](const QString& path, const TCaptions& c) {
        if (path != FPath) return;
        ShowCaptions(c);
        Update();
    });
    Update();
}

void TPictureOverlays::ShowCaptions(const TCaptions& captions) {
    FCaptions = captions;
    // The keywords when the pointer rests on the picture.
    QStringList keywords;
    for (const std::string& k : captions.keywords) keywords << QString::fromStdString(k);
    FControl->setToolTip(keywords.isEmpty() ? QString() : tr("キーワード: %1").arg(keywords.join(tr("、"))));
}

void TPictureOverlays::Shown(const QString& path, const TFocusAreas& upright, const TShootingFacts& facts,
                             const TMarks& marks, const TCaptions& captions) {
    ShowCaptions(captions);
    FPath = path;
    FFocus = upright;
    FFacts = facts;
    FMarks = marks;
    Update();
    // Once the pane has the picture (it is given it after this): the line on its foot.
    QTimer::singleShot(0, this, [this] { PlaceLabels(); });
}

QString TPictureOverlays::CaptionNote() const {
    return FExposure->CaptionNote();
}

bool TPictureOverlays::Act(TWindowAction action) {
    if (FExposure->Act(action)) return true;
    switch (action) {
        case TWindowAction::ShowFocus:
            FFocusShown = !FFocusShown;
            FSettings.SetFocusShown(FFocusShown);
            Update();
            return true;
        case TWindowAction::ShowFacts:
            FFactsShown = !FFactsShown;
            FSettings.SetFactsShown(FFactsShown);
            Update();
            return true;
        case TWindowAction::ZoomAtPointer: {
            // 100 % about the chosen area, kept where it is on the screen; without areas, the
            // pane's own Z (about the pointer).
            const std::optional<QPointF> centre = FocusCentre(FFocus);
            if (!FFocusShown || !centre || FPane.PictureControl->Empty()) return false;
            FPane.ToggleActualSizeAbout(*centre);
            return true;
        }
        default:
            return false;
    }
}

QString TPictureOverlays::FactsText() const {
    std::vector<std::string> parts = FFacts.Parts();
    if (FMarks.rating) parts.push_back(StarsText(*FMarks.rating));
    if (FMarks.label) parts.push_back("[" + *FMarks.label + "]");
    QStringList texts;
    for (const std::string& p : parts)
        if (!p.empty()) texts << QString::fromStdString(p);
    QString text = texts.join(QStringLiteral("   "));
    // The title and the caption, a line below.
    QStringList words;
    for (const std::string* w : {&FCaptions.title, &FCaptions.headline, &FCaptions.description})
        if (!w->empty() && !words.contains(QString::fromStdString(*w))) words << QString::fromStdString(*w);
    if (!words.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + words.join(QStringLiteral(" — "));
    return text;
}

void TPictureOverlays::Update() {
    FActions.Action(TWindowAction::ShowFocus)->setChecked(FFocusShown);
    FActions.Action(TWindowAction::ShowFacts)->setChecked(FFactsShown);
    const bool picture = !FPath.isEmpty();
    FLayer->Set(FFocusShown ? FFocus : TFocusAreas{});
    FCompare.SetFocusShown(FFocusShown);
    const QString reason = FFocusShown && picture ? FocusReasonText(FFocus) : QString();
    FNote->setText(reason);
    FNote->setVisible(!reason.isEmpty());
    const QString line = FFactsShown && picture ? FactsText() : QString();
    FLine->setText(line);
    FLine->setVisible(!line.isEmpty());
    PlaceLabels();
}

void TPictureOverlays::PlaceLabels() {
    // The note in the pane's top right corner (the left one says a RAW is being developed); the
    // line across the foot of the picture as much of it as is in view, wrapped where it is
    // narrow, across the pane's foot when there is no picture to lie on.
    QWidget* viewport = FPane.DropPanel->viewport();
    const QRect view = viewport->geometry();
    FNote->adjustSize();
    FNote->move(view.right() - FNote->width() - 8, view.top() + 8);
    const QRect picture =
        FPane.PictureControl->DestRect().translated(FPane.PictureControl->mapTo(viewport, QPoint(0, 0)));
    QRect under = picture.intersected(viewport->rect()).translated(view.topLeft());
    if (under.width() < 120 || under.height() < 20) under = view;
    const int height = std::min(FLine->heightForWidth(under.width()), under.height());
    FLine->setGeometry(under.left(), under.bottom() + 1 - height, under.width(), height);
    FNote->raise();
    FLine->raise();
}

bool TPictureOverlays::eventFilter(QObject* watched, QEvent* event) {
    // The layer covers the control; the labels follow the picture as it moves (a pan, a zoom)
    // and the pane's size.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        if (watched == FControl) FLayer->setGeometry(FControl->rect());
        if (FLine->isVisible() || FNote->isVisible()) PlaceLabels();
    }
    return QObject::eventFilter(watched, event);
}

QJsonObject TPictureOverlays::Probed() const {
    QJsonObject o = FExposure->Probed();
    o["focusShown"] = FFocusShown;
    o["factsShown"] = FFactsShown;
    const auto areas = [](const TFocusAreas& focus, const QRect& picture, const QWidget& on) {
        QJsonArray out;
        for (const TFocusArea& a : focus.areas) {
            const QPoint topLeft = on.mapToGlobal(QPoint(qRound(picture.x() + a.x * picture.width()),
                                                         qRound(picture.y() + a.y * picture.height())));
            out.append(QJsonArray{topLeft.x(), topLeft.y(), qRound(a.w * picture.width()),
                                  qRound(a.h * picture.height()), QString::fromStdString(a.role)});
        }
        return out;
    };
    o["focusAreas"] = areas(FLayer->Focus(), FLayer->Picture(), *FLayer);
    o["focusSource"] = QString::fromStdString(FFocus.source);
    o["focusNote"] = FNote->isVisible() ? FNote->text() : QString();
    o["factsLine"] = FLine->isVisible() ? FLine->text() : QString();
    QJsonArray compare;
    for (int side = 0; side < FCompare.Count(); ++side)
        compare.append(areas(FCompare.FocusShownOn(side), FCompare.PictureRect(side), FCompare));
    o["compareFocusAreas"] = compare;
    QJsonArray masks;
    for (int side = 0; side < FCompare.Count(); ++side)
        masks.append(QJsonArray{FCompare.MaskOn(side).width(), FCompare.MaskOn(side).height()});
    o["compareMasks"] = masks;
    return o;
}

}  // namespace tarvelo
