#include "viewer/app/SettingsBinding.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <vector>

#include "viewer/app/Settings.h"
#include "viewer/browse/FolderSession.h"
#include "viewer/picture/PicturePane.h"

namespace tarvelo {

TSettingsBinding::TSettingsBinding(TSettings& settings, TParts parts)
    : QObject(parts.window), FSettings(settings), F(std::move(parts)) {
    F.window->installEventFilter(this);
    connect(F.columns, &QSplitter::splitterMoved, this,
            [this] { FSettings.SetColumns(F.columns->saveState()); });
    connect(F.leftColumn, &QSplitter::splitterMoved, this,
            [this] { FSettings.SetLeftColumn(F.leftColumn->saveState()); });
    connect(F.pane->ZoomSlider, &QScrollBar::valueChanged, &FSettings, &TSettings::SetZoom);
    connect(F.pane->FitCheck, &QCheckBox::toggled, &FSettings, &TSettings::SetAuto);
    // The list's order, filter and RAW files apart, asked in its menu.
    connect(F.session, &TFolderSession::OrderAsked, this, &TSettingsBinding::SetListOrder);
    connect(F.session, &TFolderSession::FilterAsked, this, [this](const TListFilter& filter) {
        FSettings.SetFilter(filter);
        F.session->SetFilter(filter);
        F.listAgain();
    });
    connect(F.session, &TFolderSession::RawApartAsked, this, [this](bool apart) {
        FSettings.SetRawApart(apart);
        F.session->SetRawApart(apart);
        F.listAgain();
    });
    connect(F.session, &TFolderSession::ShowUnreadableAsked, this, [this](bool show) {
        FSettings.SetShowUnreadable(show);
        F.session->SetShowUnreadable(show);
        F.listAgain();
    });
}

void TSettingsBinding::SetListOrder(TSortKey key, bool descending) {
    FSettings.SetSortKey(key);
    FSettings.SetSortDescending(descending);
    if (key == F.session->OrderKey() && descending == F.session->OrderDescending()) return;
    F.session->SetOrder(key, descending);
    F.listAgain();
}

QSize TSettingsBinding::FirstFitBox(const TSettings& settings) {
    if (!settings.Auto()) return {};
    if (const QSize kept = settings.PaneSize(); !kept.isEmpty()) return kept;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return (QSizeF(screen->availableGeometry().size()) * screen->devicePixelRatio()).toSize();
}

bool TSettingsBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == F.window) {
        switch (event->type()) {
            case QEvent::Move:
                KeepGeometry();
                break;
            case QEvent::Resize:
                KeepGeometry();
                break;
            case QEvent::WindowStateChange:
                if (!F.fullScreen()) FSettings.SetMaximized(F.window->isMaximized());
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TSettingsBinding::KeepGeometry() {
    // The place of the normal window: a maximised or full-screen one keeps the place it came from.
    if (F.window->isVisible() && !(F.window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        FSettings.SetGeometry(F.window->geometry());
}

void TSettingsBinding::KeepAll() {
    KeepGeometry();
    if (!F.fullScreen()) FSettings.SetMaximized(F.window->isMaximized());
    FSettings.SetColumns(F.columns->saveState());
    FSettings.SetLeftColumn(F.leftColumn->saveState());
    FSettings.SetPaneSize(F.pane->ViewSize());
    FSettings.SetAuto(F.pane->FitCheck->isChecked());
    FSettings.SetZoom(F.pane->ZoomSlider->value());
    const QString folder = F.selectedFolder();
    if (!folder.isEmpty()) FSettings.SetLastFolder(folder);
}

void TSettingsBinding::Restore(const std::function<bool(const QString&)>& open) {
    F.session->SetOrder(FSettings.SortKey(), FSettings.SortDescending());
    F.session->SetRawApart(FSettings.RawApart());
    F.session->SetShowUnreadable(FSettings.ShowUnreadable());
    F.session->SetFilter(FSettings.Filter());
    QWidget* window = F.window;
    const QRect rect = FSettings.Geometry();
    std::vector<TRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect a = screen->availableGeometry();
        screens.push_back({a.x(), a.y(), a.width(), a.height()});
    }
    if (UseKeptPlace({rect.x(), rect.y(), rect.width(), rect.height()}, screens)) {
        window->setGeometry(rect);
    } else if (const QScreen* screen =
                   window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        // The first start: two thirds of the screen it opens on, centred.
        const QRect a = screen->availableGeometry();
        const TSize size = FirstWindowSize({a.x(), a.y(), a.width(), a.height()});
        window->resize(size.width, size.height);
        window->move(a.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    if (FSettings.Maximized()) window->setWindowState(window->windowState() | Qt::WindowMaximized);
    F.columns->restoreState(FSettings.Columns());
    F.leftColumn->restoreState(FSettings.LeftColumn());
    F.pane->ZoomSlider->setValue(FSettings.Zoom());
    F.pane->FitCheck->setChecked(FSettings.Auto());
    const QString folder = FSettings.LastFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        open(folder);
    } else if (folder.isEmpty()) {
        // Nothing remembered: where the pictures are, as viewers open (the Pictures folder that
        // xdg-user-dirs names, else the home folder).
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        open(!pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
    }
}

}  // namespace tarvelo
